#pragma once
// What the live-account calls share: the settings, the cloud's address, the
// session renewal and the escaping of values placed in their addresses.
#include <string>
#include <string_view>

#include "core/configuracion/config_local.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// The settings; zero values when they cannot be read.
ConfigLocal configuracionVivo(App& app);

nube::Renovar renovarVivo(App& app);

// A query component with a blank as "+", as the sale sender writes them:
// "Mesa 5&x" -> "Mesa+5%26x".
std::string escaparValor(std::string_view valor);

// Whether `s` begins with "mesa " in any letter case.
bool empiezaConMesa(std::string_view s);

}  // namespace tarvo::waiter
