#pragma once
// The printer test of the settings screen: the drawn test page unless the
// receipt printer's type is "escpos", and the ESC/POS test page when it is
// or when the drawn page fails.
#include <ctime>
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;

// "debes seleccionar una impresora primero" for an empty name; otherwise
// the drawn page's success, or the raw sender's result.
Resultado<void> TestImpresora(App& app, const std::string& impresora);

// The ESC/POS test page for size `porcentaje` at local time `t`.
std::string paginaPruebaEscPos(long long porcentaje, const std::tm& t);

}  // namespace tarvo
