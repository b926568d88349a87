// The synchronisation's whole surface towards the page: one line per operation.
#include "sync/operaciones.h"

namespace tarvo {

void registrarOperacionesSync(puente::RegistroOperaciones&, App&) {}

}  // namespace tarvo
