#include "waiter/enlace/interruptor.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/reposo/modo_reposo.h"
#include "waiter/enlace/trabajador.h"

namespace tarvo::waiter {

Resultado<void> ToggleModuloMesero(App& app, bool on) {
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  if (auto r = db->ejecutar("UPDATE Configuracion_Local SET modulo_mesero_activo = ? WHERE id = 1", {on}); !r)
    return fallo(r.error());
  if (on) app.tareas().lanzar("arranque del trabajador de meseros", [&app](const SenalParada&) {
    StartMeseroSyncWorker(app);
  });
  return {};
}

bool EstaEnReposo(App& app) { return modoReposo(app); }

void ProcesarComandasEnVivo(App& app) {
  if (!moduloMeseroActivo(app)) return;
  app.tareas().lanzar("comandas de meseros al momento", [&app](const SenalParada&) {
    auto& a = accionesMesero(app);
    a.recibir(app);
    a.conciliar(app, false);
  });
}

}  // namespace tarvo::waiter
