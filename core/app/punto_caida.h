#pragma once
// Only the crash tests: with the test operations on and TARVO_PRUEBA_CAIDA
// naming a point of a write that must survive a crash, the program says on
// its output that it reached it and waits there until it is killed.
// Everywhere else a no-op.
#include <string_view>

namespace tarvo {

void puntoDeCaida(std::string_view punto);

}  // namespace tarvo
