/*
 * Tries ever looser matches and stops at the first that finds a line, so a precise match is never
 * passed over for a promotion. The searches go through the connection received and change nothing.
 */
#include "orders/cancelaciones/localizar_linea.h"

#include <cstdio>

#include "core/texto/minusculas.h"
#include "orders/cancelaciones/sentencias_cancelar_item.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"

namespace tarvo::orders {

namespace {

// A failed query looks the same as no match, so the search moves on to the next step.
std::optional<LineaCancelable> primeraLinea(bd::Enlace& c, std::string_view sql, std::initializer_list<bd::Valor> args) {
  std::optional<LineaCancelable> l;
  (void)c.consultarFila(sql, args, [&](const bd::Fila& f) { l = LineaCancelable{f.texto(0), f.real(1), f.texto(2)}; });
  return l;
}

// Asked-for text is a value of the pattern, never part of it.
std::string escaparLike(std::string_view s) {
  // "50%_x" becomes "50\%\_x", which the ESCAPE clause of kLineaPorPrefijo reads back as plain
  // characters.
  std::string r;
  for (char c : s) {
    if (c == '\\' || c == '%' || c == '_') r += '\\';
    r += c;
  }
  return r;
}

}  // namespace

std::optional<LineaCancelable> localizarLineaCancelable(bd::Enlace& c, const BusquedaLinea& b) {
  const std::string nombre = recortar(b.nombre);
  // Product and name are each bound twice: once for the "not empty" test, once for the comparison.
  auto l = primeraLinea(c, kLineaPorProducto, {b.pedidoId, b.productoId, b.productoId, nombre, nombre});
  if (l) return l;
  const std::string pedido = recortar(b.nombrePedido);
  // "Mojito (grande)" is searched as "Mojito". A name that starts with "(" has no base, and an
  // empty prefix would match any named line.
  if (const auto p = pedido.find('('); p != std::string::npos && p > 0) {
    const std::string base = recortar(std::string_view(pedido).substr(0, p));
    if (!base.empty() && (l = primeraLinea(c, kLineaPorPrefijo, {b.pedidoId, escaparLike(base)}))) return l;
  }
  const std::string n = minusculasUnicode(pedido), id = minusculasUnicode(b.productoPedido);
  const bool pidePromo = n.find("2x1") != std::string::npos || id.find("2x1") != std::string::npos ||
                         n.find("coctel") != std::string::npos || n.find("cóctel") != std::string::npos;
  if (!pidePromo) return std::nullopt;
  const std::string promo = recortar(pos::columnaAjustes(c, kPromo2x1));
  return primeraLinea(c, kLineaPromo, {b.pedidoId, promo, promo});
}

std::string cantidadSinDecimales(double q) {
  char b[64];
  std::snprintf(b, sizeof b, "%.0f", q);
  return b;
}

}  // namespace tarvo::orders
