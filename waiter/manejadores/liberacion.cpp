#include "waiter/manejadores/liberacion.h"

#include "orders/liberacion/liberar_mesa.h"
#include "platform/registro.h"
#include "waiter/recepcion/acuse.h"
#include "waiter/recepcion/busqueda_cuenta.h"

namespace tarvo::waiter {

void manejarLiberacion(App& app, const ComandaRemota& c) {
  if (auto cuenta = buscarCuentaDeComanda(app, c, ClaseSolicitud::liberacion)) {
    if (auto r = orders::LiberarMesaPagada(app, cuenta->id); !r)
      logf("[MeseroSync] Error liberando mesa {} ({}): {}", cuenta->id, mesaDeComanda(c).texto, r.error().mensaje);
  }
  marcarComandaRecibida(app, c.id);
}

}  // namespace tarvo::waiter
