#include "sync/subsistema.h"

#include "core/servicios/servicios.h"
#include "sync/bajada/conductor.h"
#include "sync/operaciones.h"

namespace tarvo {

namespace {

// Start-up, the setup wizard and the settings save reach the pull and its
// worker through the core's slots.
void iniciarSync(App& app, Tareas&) {
  ServiciosPosteriores& s = servicios(app);
  s.StartInwardSyncWorker = [](App& a) { StartInwardSyncWorker(a); };
  s.sincronizarDesdeNubeInterno = &sincronizarDesdeNubeInterno;
}

constexpr Subsistema kSync{"sync", &registrarOperacionesSync, &iniciarSync};

}  // namespace

const Subsistema& subsistemaSync() { return kSync; }

}  // namespace tarvo
