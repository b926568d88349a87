#pragma once
// A cloud answer's members read leniently: the cloud writes null for an
// empty column and an old row may miss a newer one, so a missing member, a
// null or a value of another type reads as the empty value, never as an
// error. (The page's payloads are read strictly, by LectorJson.)
#include <nlohmann/json.hpp>

#include <string>

namespace tarvo::nube {

// The member, or null when it is missing or `o` is not an object.
const nlohmann::json& campo(const nlohmann::json& o, const char* clave);

// A text member, else "".
std::string campoTexto(const nlohmann::json& o, const char* clave);

// A number member, else `siNo`.
double campoNumero(const nlohmann::json& o, const char* clave, double siNo = 0);

// Any value as text: a text as it is, null as "", anything else as its JSON
// (a number id reads as "42").
std::string comoTexto(const nlohmann::json& v);

// A member as text, as comoTexto reads it; "" when missing.
std::string campoComoTexto(const nlohmann::json& o, const char* clave);

}  // namespace tarvo::nube
