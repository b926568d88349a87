#pragma once
// What the kitchen ticket and the cancellation ticket say, worked out once
// for both forms (ESC/POS bytes and the drawn page): the round's banner and
// label, the size, the order number, the delivery amount and QR text, and
// every outside text already made harmless.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pos/registros/item_carrito.h"
#include "printing/comandas/item_coordinacion.h"

namespace tarvo {

// The round code the dispatch passes: n ≥ 1 round n, 0 round 1, −1 a
// reprint, −2 a copy, −(n + 2) a copy of round n.
struct RondaComanda {
  std::string banner;    // empty: no banner line
  std::string etiqueta;  // "[Ronda 3]", "[Reimpresión]"...
};
RondaComanda rondaComanda(int64_t codigo);

// The station's size, or the kitchen's when the station has none (< 1) or
// keeps the plain 100 while the kitchen has its own; < 1 as 100.
int64_t escalaComanda(int64_t estacion, int64_t cocina);

// The order id up to its first "-", upper-cased.
std::string numeroOrden(std::string_view ordenId);

// Whether a word reads as a plain decimal: an optional sign, digits with
// at most one "." and at least one digit.
std::optional<double> leerDecimalEstricto(std::string_view palabra);

// The delivery charges among the lines (the coordination lines count too):
// their price × quantity, or quantity × the first amount above 0 written in
// the name ("Envio $2.50").
double montoDelivery(const std::vector<pos::ItemCarrito>& items, const std::vector<ItemCoordinacion>& coordinacion);

// "NUM|D.DD" when the delivery amount is above 0, else the number alone.
std::string textoQrComanda(std::string_view numero, double delivery);

// "Mesero" in restaurant mode, else "Vendedor".
std::string etiquetaPersonal(std::string_view modoOperacion);

// "dd/mm/yy hh:mm AM".
std::string fechaHoraComanda(const std::tm& t);

// A comment's non-blank lines, each trimmed.
std::vector<std::string> partesComentario(std::string_view comentario);

struct LineaComanda {
  std::string cantidad;    // formatCant and "X"
  std::string nombre;      // upper-cased
  std::string comentario;  // as given, made harmless, line feeds kept
  std::vector<std::string> notas;
};

struct EntradaComanda {
  std::string estacion;  // the station's name or label
  std::string ordenId;
  std::vector<pos::ItemCarrito> items;
  std::vector<ItemCoordinacion> coordinacion;
  std::string mesa;
  std::string mesero;
  std::vector<std::string> otrasEstaciones;
  int64_t ronda = 0;
};

struct Comanda {
  std::string encabezado;  // the station upper-cased, or "DESPACHO"
  std::string mesa;        // cleaned; empty: no table block
  std::string mesero;
  std::string ordenId;  // made harmless
  std::string numero;
  std::string qr;
  RondaComanda ronda;
  std::vector<LineaComanda> lineas;
  std::vector<LineaComanda> coordinacion;  // `nombre` holds the whole " - 2X NAME [AREA]" text
  std::vector<std::string> otras;          // the non-blank names, upper-cased
};
Comanda prepararComanda(const EntradaComanda& e);

}  // namespace tarvo
