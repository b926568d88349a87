#pragma once
// How a station's texts name its screen and its kind for the cloud.
#include <string>
#include <string_view>

namespace tarvo::orders {

// What follows the first ":" of the printer text, trimmed; "" without one.
std::string pantallaDeEnvio(std::string_view impresora);

// The registration's name: the send's, or the whole printer text when it
// has no ":"; the station's name when that leaves nothing.
std::string pantallaDeRegistro(std::string_view impresora, std::string_view nombreEstacion);

// "COCINA" for the hot areas, "BARRA" for the rest.
std::string tipoEstacionNube(std::string_view nombreEstacion);

}  // namespace tarvo::orders
