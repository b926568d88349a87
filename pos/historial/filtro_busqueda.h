#pragma once
// The cloud's or-filter of a history search, built so that the searched
// text is always one operand: a value holding any of , ( ) " : \ goes in
// double quotes with \ and " escaped; any other value goes as it is.
#include <string>
#include <string_view>

namespace tarvo::pos {

std::string operandoFiltro(std::string_view valor);

// Eight, four, four, four and twelve hexadecimal digits joined by "-".
bool esUUID(std::string_view s);

// "(cliente_nombre.imatch.<patrón>,numero_orden.ilike.*F*,...)", with
// "id.eq.F" when F is a UUID. Not yet query-escaped.
std::string filtroBusquedaHistorial(std::string_view f);

}  // namespace tarvo::pos
