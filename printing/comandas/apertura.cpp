/*
 * Reads an order's creation stamp with one parameterised query, has parseTimestampUTCOrEmpresa
 * interpret it, and formats the local time the way the kitchen tickets do.
 */
#include "printing/comandas/apertura.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "core/zona_horaria/reloj.h"
#include "platform/registro.h"
#include "printing/comandas/comanda.h"

namespace tarvo {

namespace {

constexpr std::string_view kFechaCreacion = "SELECT fecha_creacion FROM Pedidos WHERE id = ?";

}  // namespace

std::optional<std::string> aperturaPedido(App& app, std::string_view ordenId, std::string_view zona) {
  auto db = app.db();
  if (!db) return std::nullopt;
  std::string fecha;
  auto leida = db->consultarFila(kFechaCreacion, {ordenId}, [&](const bd::Fila& f) { fecha = f.texto(0); });
  // Only a failed read is logged; an order without a row leaves `*leida` false and ends below in
  // silence, as does an unparsable stamp.
  if (!leida) {
    logf("[Impresion] no se pudo leer la apertura del pedido: {}", leida.error().mensaje);
    return std::nullopt;
  }
  if (!*leida || fecha.empty()) return std::nullopt;
  auto t = parseTimestampUTCOrEmpresa(fecha, zona);
  if (!t) return std::nullopt;
  return fechaHoraComanda(aTm(t->local()));
}

}  // namespace tarvo
