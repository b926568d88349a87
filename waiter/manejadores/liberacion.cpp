#include "waiter/manejadores/liberacion.h"

#include "core/app/punto_caida.h"
#include "core/base_datos/pool.h"
#include "orders/liberacion/liberar_mesa.h"
#include "platform/registro.h"
#include "waiter/recepcion/acuse.h"
#include "waiter/recepcion/busqueda_cuenta.h"

namespace tarvo::waiter {

void manejarLiberacion(App& app, const ComandaRemota& c) {
  if (!asegurarColumnaManejado(app)) return;  // pending, handed over again
  auto cuenta = buscarCuentaDeComanda(app, c, ClaseSolicitud::liberacion);
  if (!cuenta) {
    marcarComandaRecibida(app, c.id);
    return;
  }
  // The handled mark commits with the release: a crash leaves the table
  // released with its mark or not at all, and a repeat releases nothing.
  bool yaManejada = false;
  auto r = orders::liberarMesaPagada(app, cuenta->id, [&](bd::Enlace& tx) -> Resultado<void> {
    auto mia = reclamarComanda(tx, c);
    if (!mia) return fallo(mia.error());
    if (!*mia) {
      yaManejada = true;
      return fallo("la solicitud ya fue atendida", TipoError::Validacion);
    }
    puntoDeCaida("liberacion-aplicada");
    return {};
  });
  if (yaManejada) {
    acusarComandaEnNube(app, c.id);
    return;
  }
  if (!r) {
    logf("[MeseroSync] Error liberando mesa {} ({}): {}", cuenta->id, mesaDeComanda(c).texto, r.error().mensaje);
    marcarComandaRecibida(app, c.id);
    return;
  }
  puntoDeCaida("liberacion-confirmada");
  acusarComandaEnNube(app, c.id);
}

}  // namespace tarvo::waiter
