#pragma once
// One sale receipt or pre-bill as both layouts take it, and the pieces of
// text they share.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "pos/registros/item_carrito.h"

namespace tarvo {

struct DatosTicket {
  std::string pedido_id;
  std::vector<pos::ItemCarrito> lineas;
  double total = 0;  // dollars
  double tasa = 0;   // bolívares per dollar
  std::string cliente, documento, telefono, mesero, cajero;
  std::string solicitante;  // pre-bill only: who asked for it, trimmed
  double propina = 0;       // receipt only
  std::vector<pos::Pago> pagos;
  bool precuenta = false;
  std::string comprobante;  // receipt only: a voucher's title (see pos::Recibo)
};

// The order id before its first "-", upper-cased and made harmless.
std::string numeroOrdenTicket(std::string_view pedidoId);
// The number a receipt prints: a voucher's document whole, else the order's.
std::string numeroReciboTicket(const DatosTicket& d);

// What the payments leave owed of the total and tip; 0 under a cent.
double saldoPendienteTicket(const DatosTicket& d);

// Outside text upper-cased after the control bytes are gone.
std::string mayusculasTicket(std::string_view texto);

// "dd/mm/yyyy hh:mm AM", 12-hour clock.
std::string fechaHoraTicket(const std::tm& t);

// Whether two names are the same person's, letter case aside.
bool mismaPersona(std::string_view a, std::string_view b);

// Gross, discount and net of a line. The discount stays within
// [0, max(gross, 0)], so a refund line keeps its negative gross as its amount.
struct ImportesLinea {
  double bruto = 0;
  double descuento = 0;
  double neto = 0;
};
ImportesLinea importesLinea(const pos::ItemCarrito& i);

// The company's name, else the branch's.
std::string nombreEmpresaTicket(std::string_view empresa, std::string_view local);

}  // namespace tarvo
