#pragma once
// The manager's consent every payment correction asks for first.
#include <optional>
#include <string>

namespace tarvo {
class App;
}

namespace tarvo::pos {

inline constexpr const char* kPinRechazado = "PIN incorrecto o sin permisos de gerencia";

// The approver's name ("Cajero" when the check gives none), or nothing for
// an empty or refused PIN.
std::optional<std::string> aprobadorDeCorreccion(App& app, const std::string& pin);

}  // namespace tarvo::pos
