// Cash closing's whole surface towards the page: one line per operation.
#include "closing/operaciones.h"

namespace tarvo {

void registrarOperacionesClosing(puente::RegistroOperaciones& ops, App& app) {
  (void)ops;
  (void)app;
}

}  // namespace tarvo
