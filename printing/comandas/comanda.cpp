/*
 * Turns raw order data into the finished texts that the ESC/POS and drawn tickets share.
 * prepararComanda is the centre: it cleans the order id, derives the number from it and the QR
 * text from the number, and builds the lines through lineaDe. The delivery amount is worked out
 * from the items as given, before cleaning, with montoDeLinea run on each order and coordination
 * line. Nothing here keeps state between calls.
 */
#include "printing/comandas/comanda.h"

#include <fmt/format.h>

#include <charconv>

#include "core/texto/minusculas.h"
#include "platform/texto.h"
#include "printing/comandas/textos_comanda.h"
#include "printing/escpos/formatos.h"
#include "printing/escpos/limpieza.h"

namespace tarvo {

namespace {

bool tieneAlguna(std::string_view s, std::initializer_list<std::string_view> partes) {
  for (auto p : partes)
    if (s.find(p) != std::string_view::npos) return true;
  return false;
}

bool esBlancoComanda(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The first word of the name that reads as an amount above 0, else 0.
double montoEnNombre(std::string_view nombre) {
  // Blanks split the words, then "$" is stripped from both ends of each: "Envio $2.50" fails on
  // "Envio" and gives 2.5 from the second word. A word made only of "$" is skipped.
  std::size_t i = 0;
  while (i < nombre.size()) {
    while (i < nombre.size() && esBlancoComanda(nombre[i])) ++i;
    const std::size_t ini = i;
    while (i < nombre.size() && !esBlancoComanda(nombre[i])) ++i;
    if (i == ini) break;
    std::string_view w = nombre.substr(ini, i - ini);
    const auto a = w.find_first_not_of("$ ");
    if (a == std::string_view::npos) continue;
    w = w.substr(a, w.find_last_not_of("$ ") - a + 1);
    if (auto x = leerDecimalEstricto(w); x && *x > 0) return *x;
  }
  return 0;
}

// A line counts as delivery when a keyword occurs anywhere in its lower-cased name or category.
// The price wins when its total is above 0; two units of "Envio $2.50" priced at 0 give 2 × 2.5 =
// 5.
double montoDeLinea(const pos::ItemCarrito& it) {
  const std::string nombre = minusculasUnicode(it.nombre);
  const std::string categoria = minusculasUnicode(it.categoria_nombre);
  if (!tieneAlguna(nombre, {"delivery", "despacho", "flete", "envio", "envío", "transporte"}) &&
      !tieneAlguna(categoria, {"delivery", "despacho", "flete"}))
    return 0;
  if (const double total = it.precio_unitario * it.cantidad; total > 0) return total;
  return it.cantidad * montoEnNombre(it.nombre);
}

std::string limpio(std::string_view s) { return limpiarTextoTicket(s); }

LineaComanda lineaDe(const pos::ItemCarrito& it) {
  LineaComanda l;
  l.cantidad = formatCant(it.cantidad) + "X";
  l.nombre = mayusculasUnicode(limpio(it.nombre));
  // The flag keeps the line feeds, which partesComentario needs to split the cleaned comment into
  // notes.
  l.comentario = limpiarTextoTicket(it.comentario, true);
  l.notas = partesComentario(l.comentario);
  return l;
}

}  // namespace

RondaComanda rondaComanda(int64_t codigo) {
  if (codigo == -1) return {"*** REIMPRESIÓN ***", "[Reimpresión]"};
  if (codigo == -2) return {"*** COPIA ***", "[Copia]"};
  // Code −5 gives n = −(−5 + 2) = 3, a copy of round 3.
  if (codigo < -2) {
    const int64_t n = -(codigo + 2);  // never overflows, even for the least code
    return {fmt::format("-- RONDA {} (COPIA) --", n), fmt::format("[Ronda {} - Copia]", n)};
  }
  return {"", fmt::format("[Ronda {}]", codigo < 1 ? 1 : codigo)};
}

int64_t escalaComanda(int64_t estacion, int64_t cocina) {
  int64_t e = estacion;
  // A station at 100 under a kitchen at 130 prints at 130; a station at 120 keeps its 120.
  if (e < 1 || (e == 100 && cocina > 0 && cocina != 100)) e = cocina;
  return e < 1 ? 100 : e;
}

std::string numeroOrden(std::string_view ordenId) {
  return mayusculasUnicode(ordenId.substr(0, ordenId.find('-')));
}

std::optional<double> leerDecimalEstricto(std::string_view w) {
  std::string_view cuerpo = w;
  if (!cuerpo.empty() && (cuerpo.front() == '+' || cuerpo.front() == '-')) cuerpo.remove_prefix(1);
  int digitos = 0, puntos = 0;
  for (char c : cuerpo) {
    if (c >= '0' && c <= '9') {
      ++digitos;
    } else if (c == '.') {
      ++puntos;
    } else {
      return std::nullopt;
    }
  }
  // An empty word has no digits and leaves here, so `w.front()` below has a character to read.
  if (digitos == 0 || puntos > 1) return std::nullopt;
  // from_chars takes no "+" and reads in the "C" form whatever the locale.
  const std::string_view numero = w.front() == '+' ? w.substr(1) : w;
  double x = 0;
  const auto r = std::from_chars(numero.data(), numero.data() + numero.size(), x, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != numero.data() + numero.size()) return std::nullopt;
  return x;
}

double montoDelivery(const std::vector<pos::ItemCarrito>& items, const std::vector<ItemCoordinacion>& coordinacion) {
  double total = 0;
  for (const auto& it : items) total += montoDeLinea(it);
  for (const auto& c : coordinacion) total += montoDeLinea(c.Item);
  return total;
}

std::string textoQrComanda(std::string_view numero, double delivery) {
  if (!(delivery > 0)) return std::string(numero);
  // Room for the largest finite double, 309 digits before the point and two after, so the
  // conversion cannot run out of buffer. An amount of 2.5 is written "2.50".
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, delivery, std::chars_format::fixed, 2);
  return fmt::format("{}|{}", numero, std::string_view(buf, r.ptr - buf));
}

std::string etiquetaPersonal(std::string_view modoOperacion) {
  return minusculasUnicode(recortarEspacios(modoOperacion)) == "restaurante" ? "Mesero" : "Vendedor";
}

std::string fechaHoraComanda(const std::tm& t) {
  // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 01 PM.
  const int h = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  return fmt::format("{:02d}/{:02d}/{:02d} {:02d}:{:02d} {}", t.tm_mday, t.tm_mon + 1, (t.tm_year + 1900) % 100, h,
                     t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
}

std::vector<std::string> partesComentario(std::string_view comentario) {
  std::vector<std::string> r;
  while (true) {
    const auto fin = comentario.find('\n');
    if (auto parte = recortarEspacios(comentario.substr(0, fin)); !parte.empty()) r.emplace_back(parte);
    // Must come before remove_prefix: npos + 1 wraps to 0, which would remove nothing and loop for
    // ever.
    if (fin == std::string_view::npos) break;
    comentario.remove_prefix(fin + 1);
  }
  return r;
}

Comanda prepararComanda(const EntradaComanda& e) {
  Comanda c;
  const std::string estacion = recortar(limpio(e.estacion));
  // Tested after cleaning and trimming, so a name that ends up blank also falls back to
  // "DESPACHO".
  c.encabezado = estacion.empty() ? "DESPACHO" : mayusculasUnicode(estacion);
  c.mesa = limpiarNombreMesaComanda(limpio(e.mesa));
  c.mesero = formatearMeseroComanda(limpio(e.mesero));
  c.ordenId = limpio(e.ordenId);
  c.numero = numeroOrden(c.ordenId);
  c.qr = textoQrComanda(c.numero, montoDelivery(e.items, e.coordinacion));
  c.ronda = rondaComanda(e.ronda);
  c.lineas.reserve(e.items.size());
  for (const auto& it : e.items) c.lineas.push_back(lineaDe(it));
  for (const auto& co : e.coordinacion) {
    LineaComanda l = lineaDe(co.Item);
    const std::string area = recortar(limpio(co.AreaEtiqueta));
    l.nombre =
        fmt::format(" - {} {}{}", l.cantidad, l.nombre, area.empty() ? "" : " [" + mayusculasUnicode(area) + "]");
    c.coordinacion.push_back(std::move(l));
  }
  for (const auto& o : e.otrasEstaciones)
    if (auto n = recortar(limpio(o)); !n.empty()) c.otras.push_back(mayusculasUnicode(n));
  return c;
}

}  // namespace tarvo
