/*
 * Registers three operations that exercise the bridge: one returns its argument, one fails with
 * the given text, one emits an event.
 */
#include "core/diagnostico/operaciones_prueba.h"

#include <string>

namespace tarvo {

void registrarOperacionesPrueba(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("PruebaEco", [](puente::Json v) { return v; });
  ops.agregar("PruebaFallar", [](std::string texto) -> Resultado<void> { return fallo(texto); });
  ops.agregar("PruebaEmitir", [&app](std::string nombre, puente::Json datos) { app.emitir(nombre, datos); });
}

}  // namespace tarvo
