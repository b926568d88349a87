#include "closing/subsistema.h"

#include "closing/operaciones.h"
#include "closing/reportes/impresion_z.h"
#include "core/app/tareas.h"

namespace tarvo {

namespace {

// What a stop left promised to the receipt printer prints now.
void iniciarClosing(App& app, Tareas& tareas) {
  tareas.lanzar("cierres Z por imprimir", [&app](const SenalParada&) { closing::imprimirZPendientes(app); });
}

constexpr Subsistema kClosing{"closing", &registrarOperacionesClosing, &iniciarClosing};

}  // namespace

const Subsistema& subsistemaClosing() { return kClosing; }

}  // namespace tarvo
