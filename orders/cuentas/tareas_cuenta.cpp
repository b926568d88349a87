#include "core/app/app.h"
#include "orders/cocina/trabajos_cocina.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "pos/servicios_pos.h"

namespace tarvo::orders {

void lanzarTareasCuenta(App& app, TareasCuenta t) {
  // The cancellation ticket and the new round were written as pending
  // kitchen jobs by the save itself.
  if (!t.cancelacion.lineas.empty() || !t.ronda.empty()) lanzarTrabajosCocina(app);
  lanzarEspejoCuenta(app, std::move(t.pedidoId));
}

void lanzarEspejoCuenta(App& app, std::string pedidoId) {
  app.tareas().lanzar("cuenta abierta en vivo", [&app, id = std::move(pedidoId)](const SenalParada&) {
    pos::serviciosPos(app).sincronizarCuentaAbiertaEnVivo(app, id);
  });
}

}  // namespace tarvo::orders
