#pragma once
// The window shell's three hooks: start-up, before closing and shutdown.
#include <chrono>
#include <functional>

#include "core/app/app.h"

namespace tarvo {

// Opens the database (exits with code 1 when it cannot), starts every
// subsystem, then the cloud workers of a linked terminal.
void startup(App& app, Contexto& ctx);
bool beforeClose(App& app);

struct OpcionesApagado {
  std::function<void(App&)> respaldoAlCerrar;          // the closing backup
  std::chrono::steady_clock::duration limite = std::chrono::seconds(3);
  // Then how long the other tasks get to end after the stop signal.
  std::chrono::milliseconds limiteTareas{500};
};
void shutdown(App& app, OpcionesApagado opciones = {});

}  // namespace tarvo
