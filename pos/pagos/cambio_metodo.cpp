// Changing the method of one payment, or of every payment of a sale.
#include <fmt/core.h>

#include <algorithm>
#include <ctime>

#include "core/app/app.h"
#include "platform/aleatorio.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/metodos_pago/metodos_pago.h"
#include "pos/pagos/aprobacion.h"
#include "pos/pagos/correccion_pagos.h"
#include "pos/pagos/nube_correccion.h"
#include "pos/pagos/sentencias_correccion.h"

namespace tarvo::pos {

namespace {

// This audit row has always been stamped in the machine's own zone, not
// the company's.
std::string marcaMaquinaLocal() {
  const std::time_t ahora = std::time(nullptr);
  std::tm t{};
  localtime_r(&ahora, &t);
  std::string s = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                              t.tm_hour, t.tm_min, t.tm_sec);
  const long off = t.tm_gmtoff;
  if (off == 0) return s + "Z";
  const long a = off < 0 ? -off : off;
  return s + fmt::format("{}{:02}:{:02}", off < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
}

// The till's own methods, the built-in ones and the canonical cash and
// credit names; any other text is not a method.
bool metodoConocido(App& app, const std::string& metodo) {
  if (metodo == "Efectivo" || metodo == "Crédito") return true;
  const auto& incorporados = metodosIncorporados();
  if (std::find(incorporados.begin(), incorporados.end(), metodo) != incorporados.end()) return true;
  const auto propios = ObtenerMetodosPago(app);
  return propios && std::find(propios->begin(), propios->end(), metodo) != propios->end();
}

}  // namespace

Resultado<void> CambiarMetodoPagoVenta(App& app, const std::string& pedidoId, const std::string& pagoId,
                                       const std::string& metodo, const std::string& pin) {
  const std::string id = recortar(pedidoId);
  const std::string nuevo = recortar(metodo);
  if (id.empty() || nuevo.empty())
    return fallo("datos incompletos para actualizar método de pago", TipoError::Validacion);
  if (!metodoConocido(app, nuevo)) return fallo("método de pago desconocido: " + nuevo, TipoError::Validacion);
  const auto aprobador = aprobadorDeCorreccion(app, pin);
  if (!aprobador) return fallo(kPinRechazado, TipoError::Autorizacion);

  auto pool = baseDatos(app);
  if (!pool) return fallo(pool.error());
  bd::Pool& db = **pool;

  // No matching payment here means a sale of another till (or none): its
  // cloud payments are not this terminal's to rewrite.
  std::string anterior;
  auto leido = pagoId.empty()
                   ? db.consultarFila(kMetodoDePrimerPago, {id}, [&](const bd::Fila& f) { anterior = f.texto(0); })
                   : db.consultarFila(kMetodoDePago, {pagoId, id}, [&](const bd::Fila& f) { anterior = f.texto(0); });
  if (!leido) return fallo(leido.error());
  if (!*leido) return fallo("pedido no encontrado: " + id, TipoError::NoEncontrado);

  auto r =
      pagoId.empty() ? db.ejecutar(kCambiarMetodoPagos, {nuevo, id}) : db.ejecutar(kCambiarMetodoPago, {nuevo, pagoId});
  if (!r) return fallo(r.error());

  const std::string detalle = fmt::format("Venta: {} | Pago: {} -> {} | Autorizó: {}", id, anterior, nuevo, *aprobador);
  (void)db.ejecutar(kAuditarCambioMetodo, {nuevoUUID(), marcaMaquinaLocal(), *aprobador, detalle, *aprobador});

  // The substring patch only for a sale stored here.
  bool local = false;
  (void)db.consultarFila(kPedidoExiste, {id}, [&](const bd::Fila&) { local = true; });
  cambiarMetodoEnNube(app, id, pagoId, nuevo, local && idAptoParaLike(id));
  return {};
}

}  // namespace tarvo::pos
