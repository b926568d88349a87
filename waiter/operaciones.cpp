// The waiter subsystem's whole surface towards the page: one line per operation.
#include "waiter/operaciones.h"

namespace tarvo {

void registrarOperacionesWaiter(puente::RegistroOperaciones& ops, App& app) {
  (void)ops;
  (void)app;
}

}  // namespace tarvo
