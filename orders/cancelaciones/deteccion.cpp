/*
 * Works out a cancellation by subtraction: the rows the kitchen already has are summed per
 * product, the quantities of the new save are taken off, and what stays positive goes on the
 * ticket. Lines are matched by product id alone, so a changed name or comment cancels nothing.
 */
#include "orders/cancelaciones/deteccion.h"

#include <unordered_map>

#include "orders/cancelaciones/sentencias_deteccion.h"

namespace tarvo::orders {

namespace {

// Quantities are weights too: what float sums leave over is no cancellation.
constexpr double kSobraMinima = 1e-9;

}  // namespace

CancelacionPendiente procesarCancelacionesComanda(bd::Transaccion& tx, const std::string& pedidoId,
                                                  const std::vector<pos::ItemCarrito>& lineas,
                                                  const std::string& nombre, const std::string& mesero,
                                                  const std::string& estadoAlEmpezar) {
  CancelacionPendiente c{pedidoId, {}, {}, mesero};
  if (estadoAlEmpezar == "anulado" || estadoAlEmpezar == "cobrado") return c;

  // The result is ignored: with no row read, `guardado` stays empty and the ticket takes `nombre`.
  std::string guardado;
  (void)tx.consultarFila(kNombreCuenta, {pedidoId}, [&](const bd::Fila& f) { guardado = f.texto(0); });

  std::vector<pos::ItemCarrito> enviadas;
  std::unordered_map<std::string, std::size_t> posicion;
  auto r = tx.consultar(kLineasEnviadas, {pedidoId}, [&](const bd::Fila& f) {
    const std::string producto = f.texto(0);
    // The map keeps a product's place in `enviadas`, so rows of 2 and 1 of one product become a
    // single entry of 3.
    auto [it, nuevo] = posicion.try_emplace(producto, enviadas.size());
    if (nuevo) {
      pos::ItemCarrito l;
      l.producto_id = producto;
      l.nombre = f.texto(2);
      l.comentario = "CANCELADO";
      enviadas.push_back(std::move(l));
    }
    enviadas[it->second].cantidad += f.real(1);
  });
  if (!r) return c;

  // Sent 3 and now saved as 1 + 1 leaves 1 cancelled; a raised quantity goes negative and is
  // dropped below.
  for (const auto& l : lineas)
    if (auto it = posicion.find(l.producto_id); it != posicion.end()) enviadas[it->second].cantidad -= l.cantidad;
  for (auto& l : enviadas)
    if (l.cantidad > kSobraMinima) c.lineas.push_back(std::move(l));
  if (!c.lineas.empty()) c.mesa = guardado.empty() ? nombre : guardado;
  return c;
}

}  // namespace tarvo::orders
