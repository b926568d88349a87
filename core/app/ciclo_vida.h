#pragma once
// The window shell's three hooks and the tasks start-up leaves running.
#include <chrono>
#include <functional>
#include <string>

#include "core/app/app.h"

namespace tarvo {

void startup(App& app, Contexto& ctx);
bool beforeClose(App& app);

struct OpcionesApagado {
  std::function<void(App&)> respaldoAlCerrar;          // the closing backup
  std::chrono::steady_clock::duration limite = std::chrono::seconds(3);
};
void shutdown(App& app, OpcionesApagado opciones = {});

// Where the database lives: the launcher file's path, else the user
// configuration folder, else beside the executable, else the working folder.
std::string elegirRutaBaseDatos();

// Checks for updates after `primera`, then every `periodo`, emitting
// update_available when one exists. Not tied to the stop signal.
void iniciarTareaActualizaciones(App& app, std::chrono::steady_clock::duration primera,
                                 std::chrono::steady_clock::duration periodo);

}  // namespace tarvo
