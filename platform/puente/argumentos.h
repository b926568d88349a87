#pragma once
// What a call's body must be before any operation sees it, and how long an
// error text may grow on its way back.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/puente/operaciones.h"
#include "platform/resultado.h"

namespace tarvo::puente {

// Far more than any operation takes; deeper values would overflow the stack
// of whatever walks them recursively.
constexpr int kMaxAnidamiento = 64;

// The positional arguments of a call: a JSON array nested at most
// kMaxAnidamiento levels. Anything else is the error text for a 400.
Resultado<Json> leerArgumentos(std::string_view cuerpo);

// At most `max` bytes of `texto`, cut at a character boundary and marked,
// with every control byte (an argument's NUL or ESC echoed back) a blank.
std::string acotarTexto(std::string texto, std::size_t max);

}  // namespace tarvo::puente
