// Changing the method of one payment, or of every payment of a sale.
#include <fmt/core.h>

#include <algorithm>
#include <ctime>

#include "core/app/app.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/aleatorio.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/metodos_pago/metodos_pago.h"
#include "pos/pagos/aprobacion.h"
#include "pos/pagos/correccion_pagos.h"
#include "pos/pagos/nube_correccion.h"
#include "pos/pagos/sentencias_correccion.h"
#include "pos/servicios_pos.h"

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

  auto tx = db.transaccion();
  if (!tx) return fallo(tx.error());
  auto r = pagoId.empty() ? tx->ejecutar(kCambiarMetodoPagos, {nuevo, id})
                          : tx->ejecutar(kCambiarMetodoPago, {nuevo, pagoId});
  if (!r) return fallo(r.error());

  const std::string detalle = fmt::format("Venta: {} | Pago: {} -> {} | Autorizó: {}", id, anterior, nuevo, *aprobador);
  if (auto a = tx->ejecutar(kAuditarCambioMetodo, {nuevoUUID(), marcaMaquinaLocal(), *aprobador, detalle, *aprobador});
      !a)
    return fallo(a.error());

  // The cloud learns the sale's payments as they now stand, through the
  // outbox like every other correction: only the method moved, so each keeps
  // its amount, date and bank data.
  nlohmann::json cifras = nlohmann::json::object();
  if (auto f = tx->consultarFila(kCifrasPedido, {id},
                                 [&](const bd::Fila& f) {
                                   cifras = {{"estado_pago", f.real(1) > 0.005 ? 2 : 1},
                                             {"propina", f.real(0)},
                                             {"saldo_pendiente", f.real(1)}};
                                 });
      !f)
    return fallo(f.error());
  else if (!*f)
    return fallo("pedido no encontrado: " + id, TipoError::NoEncontrado);
  std::vector<PagoNube> pagos;
  if (auto p = tx->consultar(kPagosAntes, {id},
                             [&](const bd::Fila& f) {
                               pagos.push_back({f.texto(2), f.texto(0), f.real(1),
                                                DatosBancoPago{f.texto(3), f.texto(4), f.texto(5), f.logico(6)},
                                                f.texto(7)});
                             });
      !p)
    return fallo(p.error());
  const auto filaId = encolarPagosVenta(*tx, id, std::move(cifras), pagos, ahoraEmpresaRFC3339(app));
  if (!filaId) return fallo(filaId.error());
  if (auto c = tx->confirmar(); !c) return fallo(c.error());

  serviciosPos(app).enviarDeCola(app, *filaId);
  return {};
}

}  // namespace tarvo::pos
