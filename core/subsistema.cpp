/*
 * Describes the core subsystem to the program: its name, the function that registers its
 * operations and the one that starts it.
 */
#include "core/subsistema.h"

#include <chrono>

#include "core/actualizacion/actualizacion.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/instalacion.h"
#include "core/operaciones.h"
#include "core/respaldos/respaldos.h"

namespace tarvo {

namespace {

// The first two results are discarded, so a failed backup or instance id does not hold up the
// later steps.
void iniciarCore(App& app, Tareas& tareas) {
  (void)BackupDatabaseAlInicio(app);
  (void)AsegurarPosInstanceID(app);
  aplicarAjustesInstalacion(app);
  using namespace std::chrono_literals;
  iniciarComprobacionActualizaciones(app, tareas, 4s, 1h);
}

constexpr Subsistema kCore{"core", &registrarOperacionesCore, &iniciarCore};

}  // namespace

const Subsistema& subsistemaCore() { return kCore; }

}  // namespace tarvo
