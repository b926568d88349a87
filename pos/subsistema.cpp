#include "pos/subsistema.h"

#include "core/servicios/servicios.h"
#include "pos/operaciones.h"
#include "pos/tasa/sincronizar_tasa.h"

namespace tarvo {

namespace {

// Settings saves and the setup run the real rate refresh.
void iniciarPos(App& app, Tareas&) { servicios(app).SincronizarTasaBCV = &pos::SincronizarTasaBCV; }

constexpr Subsistema kPos{"pos", &registrarOperacionesPos, &iniciarPos};

}  // namespace

const Subsistema& subsistemaPos() { return kPos; }

}  // namespace tarvo
