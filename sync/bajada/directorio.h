#pragma once
// The company's receiving bank accounts, customers and users, written inside
// the pull's transaction; the users' PIN hashes are made before it begins.
#include <optional>
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "sync/bajada/memo_pines.h"
#include "sync/bajada/registros.h"

namespace tarvo::sync::bajada {

// What a profile's `pin_hash` becomes.
struct PinCalculado {
  enum class Tipo { Nulo, Valor, Fallido };
  Tipo tipo = Tipo::Nulo;
  std::string valor;  // the hash, or "" for an empty PIN
};

// One per profile, in order: bcrypt at the standard cost, over at most as
// many threads as the machine has cores; NULL for a null PIN and empty text
// for an empty one. A hash that cannot be made is Fallido (and logged by
// profile id), so that profile keeps the PIN it had. With a memo, a user's
// unchanged PIN gets the hash made for it before.
std::vector<PinCalculado> calcularPines(const std::vector<PerfilNube>& perfiles, MemoPines* memo = nullptr);

void escribirCuentas(bd::Enlace& tx, const std::optional<std::vector<CuentaBancariaNube>>& cuentas);

// Returns the number of customers written.
int escribirClientes(bd::Enlace& tx, const std::optional<std::vector<ClienteNube>>& clientes);

// Returns the number of users written. With a non-empty list, users that
// are no longer active profiles (apart from the till's own accounts) lose
// their PIN and password hash; their rows stay.
int escribirUsuarios(bd::Enlace& tx, const std::optional<std::vector<PerfilNube>>& perfiles,
                     const std::vector<PinCalculado>& pines);

}  // namespace tarvo::sync::bajada
