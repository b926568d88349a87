#include "waiter/enlace/interruptor.h"

#include <mutex>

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

namespace {

// Wakes that arrive while a run is on ask for one more run after it, not
// for one each: a burst of changes costs one fetch, and no thread waits on
// the intake lock while another could be taking requests in.
struct DemandaEnVivo {
  std::mutex m;
  bool enCurso = false, otraVez = false;
};

}  // namespace

void ProcesarComandasEnVivo(App& app) {
  if (!moduloMeseroActivo(app)) return;
  auto& d = app.estado<DemandaEnVivo>();
  {
    std::lock_guard l(d.m);
    if (d.enCurso) {
      d.otraVez = true;
      return;
    }
    d.enCurso = true;
  }
  const bool lanzada = app.tareas().lanzar("comandas de meseros al momento", [&app, &d](const SenalParada& parada) {
    auto& a = accionesMesero(app);
    for (;;) {
      {
        std::lock_guard l(d.m);
        d.otraVez = false;
      }
      a.recibir(app);
      a.conciliar(app, false);
      std::lock_guard l(d.m);
      if (!d.otraVez || parada.disparada()) {
        d.enCurso = false;
        return;
      }
    }
  });
  if (!lanzada) {
    std::lock_guard l(d.m);
    d.enCurso = false;
  }
}

}  // namespace tarvo::waiter
