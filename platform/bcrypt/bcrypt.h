#pragma once
// bcrypt over libxcrypt: new hashes are "$2b$" at cost 10; hashes made
// elsewhere ("$2a$", "$2b$", "$2y$") verify too. About 55 ms per call at
// cost 10, so callers keep checks off hot paths.
#include <string>
#include <string_view>

#include "platform/resultado.h"

namespace tarvo::bcrypt {

inline constexpr int kCosto = 10;

Resultado<std::string> generarHash(std::string_view clave, int costo = kCosto);

// False for a wrong password and for anything that is not a usable hash.
bool verificar(std::string_view clave, std::string_view hash);

// The "$2" prefix that tells a bcrypt hash from a value kept in the clear.
bool pareceHash(std::string_view valor);

// Equality whose time depends only on the lengths, not on where the texts
// differ: for PINs and hashes.
bool igualesConstante(std::string_view a, std::string_view b);

}  // namespace tarvo::bcrypt
