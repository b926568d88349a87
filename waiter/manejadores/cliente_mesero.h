#pragma once
// The customer a waiter typed: "Name - CI/NIT: document - Tel: phone", and
// the local customer a document names.
#include <string>
#include <string_view>

namespace tarvo {
class App;
}

namespace tarvo::waiter {

struct ClienteMesero {
  std::string nombre, documento, telefono;
};

// Every piece trimmed; all empty for an empty text.
ClienteMesero leerClienteMesero(std::string_view clienteNombre);

// With 4 or more digits, the customer stored with those digits bare or
// behind "V-", "J-", "E-" or "P-" (dots and blanks ignored); with fewer, the
// one stored with that exact text, case ignored. "" when none.
std::string buscarClientePorCedulaExacta(App& app, std::string_view documento);

}  // namespace tarvo::waiter
