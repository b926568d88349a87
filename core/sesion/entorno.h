#pragma once
// What sign-in and the manager check read besides the user table: the
// settings, the credential, the session renewal and the signed-in cashier.
// The application fills it in (enlace_app.cpp); tests build their own.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/nube/destino.h"
#include "core/nube/peticion.h"

namespace tarvo {
namespace bd {
class Pool;
}

namespace sesion {

struct CredencialNube {
  std::string token;       // session token, trimmed; "" when none
  std::string empresa_id;  // row 1's empresa_id, trimmed
};

struct EntornoSesion {
  std::shared_ptr<bd::Pool> db;  // null: no database open
  nube::DestinoNube destino;
  std::function<CredencialNube()> credencial;
  std::function<std::string()> sedeTerminal;     // row 1's sede_id, "" when none
  std::function<std::string()> pinRespaldoHash;  // bcrypt hash of the fallback manager PIN, "" when none
  nube::Renovar renovar;
  // CurrentUserID: replaced whole; `soltarUsuario` empties it only while it
  // still holds that id (compare and clear in one step).
  std::function<void(std::string)> fijarUsuario;
  std::function<void(const std::string&)> soltarUsuario;
  std::chrono::milliseconds timeoutLogin{std::chrono::seconds(12)};
  std::chrono::milliseconds timeoutPin{std::chrono::seconds(8)};
};

}  // namespace sesion
}  // namespace tarvo
