// The counter's whole surface towards the page: one line per operation.
#include "pos/operaciones.h"

namespace tarvo {

void registrarOperacionesPos(puente::RegistroOperaciones&, App&) {}

}  // namespace tarvo
