#pragma once
// The local user table as sign-in reads and caches it.
#include <optional>
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo::bd {
class Pool;
}

namespace tarvo::sesion {

struct FilaCorreoLocal {
  std::string id, nombre, rol, email, password_hash;
};
// The first user with this e-mail (stored trimmed, any case).
std::optional<FilaCorreoLocal> usuarioPorCorreo(bd::Pool& db, const std::string& emailNormalizado);

struct FilaPinLocal {
  std::string id, nombre, rol, pin_hash;
};
// Users with a PIN, in table order.
Resultado<std::vector<FilaPinLocal>> usuariosConPin(bd::Pool& db);

struct FilaGerente {
  std::string id, nombre, rol, sede_id, pin_hash;
};
// Every readable user with a PIN, in table order.
Resultado<std::vector<FilaGerente>> usuariosParaGerente(bd::Pool& db);

// A user the cloud confirmed by e-mail: a missing branch or PIN keeps the
// stored one.
struct FilaCorreo {
  std::string id, nombre, rol, email, password_hash;
  std::optional<std::string> sede_id, pin_hash;
};
Resultado<void> guardarUsuarioDeCorreo(bd::Pool& db, const FilaCorreo& f);

// A user the cloud confirmed by PIN: branch and PIN are replaced, NULL too.
struct FilaPin {
  std::string id, nombre, pin_hash, rol;
  std::optional<std::string> sede_id;
};
Resultado<void> guardarUsuarioDePin(bd::Pool& db, const FilaPin& f);

// After a match on a PIN kept in the clear, keep its bcrypt hash instead.
// Only while the row still holds `guardado`; failures leave the row as is.
void protegerPinEnClaro(bd::Pool& db, const std::string& id, const std::string& guardado, const std::string& pin);

}  // namespace tarvo::sesion
