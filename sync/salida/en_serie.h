#pragma once
// One sender at a time per entity of a whole-state table (an open account):
// its live copy, its live removal and the outbox's rows of it go out one
// after another, so an older state never reaches the cloud after a newer
// one that was already sent.
#include <functional>

#include "sync/salida/cola.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

// Runs `tarea` now, or, while another task of `e` runs, right after it on
// that task's thread and returns at once: for a background send nobody
// waits for.
void enSerie(App& app, const Entidad& e, std::function<void()> tarea);

// Waits until no task of `e` runs, then runs `tarea` on this thread: for a
// caller that needs its outcome.
void enSerieEsperando(App& app, const Entidad& e, const std::function<void()>& tarea);

}  // namespace tarvo::sync::salida
