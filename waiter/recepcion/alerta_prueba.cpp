/*
 * Offers the page an operation that raises a payment alert directly, with no waiter's request
 * behind it, when the environment enables it.
 */
#include "waiter/recepcion/alerta_prueba.h"

#include <cstdlib>
#include <string_view>

#include "waiter/recepcion/acuse.h"

namespace tarvo::waiter {

void registrarAlertaDePrueba(puente::RegistroOperaciones& ops, App& app) {
  const char* p = std::getenv("TARVO_OPERACIONES_PRUEBA");
  if (!p || std::string_view(p) != "1") return;
  ops.agregar("EmitirAlertaPagoPrueba", [&app](std::string id, std::string mesa, std::string mesero,
                                               std::string cliente, std::string metodo) {
    // The id arrives first but is passed last; all five are strings, so the compiler would not
    // notice a swap.
    emitirAlertaPago(app, mesa, mesero, cliente, metodo, id);
  });
}

}  // namespace tarvo::waiter
