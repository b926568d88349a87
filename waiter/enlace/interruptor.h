#pragma once
// The waiter-module switch and the on-demand intake (a realtime change seen
// by the page, a wake from rest).
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// Stores the switch; when on, starts the worker (which refuses a second one).
Resultado<void> ToggleModuloMesero(App& app, bool on);
bool EstaEnReposo(App& app);
// With the switch on: one intake, then a non-forced reconciliation, in a
// task; wakes that come during a run are folded into one more run after it.
void ProcesarComandasEnVivo(App& app);

}  // namespace tarvo::waiter
