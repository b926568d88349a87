/*
 * Turns the pulled profiles' PINs into hashes, and writes bank accounts, customers and users
 * through the caller's open connection. `calcularPines` takes no connection, so the slow hashing
 * can be done before the transaction opens; its result is matched to the profiles by position, so
 * `escribirUsuarios` must get the same list in the same order. Bank accounts are replaced as a
 * whole, customers are only upserted, and users missing from a non-empty answer keep their row but
 * lose their credentials.
 */
#include "sync/bajada/directorio.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_set>

#include "core/nube/destino.h"
#include "platform/bcrypt/bcrypt.h"
#include "platform/registro.h"

namespace tarvo::sync::bajada {

namespace {

constexpr const char* kBorrarCuentas = "DELETE FROM Cuentas_Bancarias";
constexpr const char* kGuardarCuenta = R"(INSERT INTO Cuentas_Bancarias
  (id, alias, canal, banco, cedula_rif, telefono, correo_o_identificador, titular, sede_id, activo)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT(id) DO UPDATE SET alias = excluded.alias, canal = excluded.canal, banco = excluded.banco,
  cedula_rif = excluded.cedula_rif, telefono = excluded.telefono,
  correo_o_identificador = excluded.correo_o_identificador, titular = excluded.titular,
  sede_id = excluded.sede_id, activo = excluded.activo)";

// An unchanged customer is left as it is, as a product is.
constexpr const char* kGuardarCliente = R"(INSERT INTO Clientes (id, nombre, rif_cedula, telefono, email, lista_precio_id)
VALUES (?, ?, ?, ?, ?, ?)
ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, rif_cedula = excluded.rif_cedula,
  telefono = excluded.telefono, email = excluded.email, lista_precio_id = excluded.lista_precio_id
WHERE nombre IS NOT excluded.nombre OR rif_cedula IS NOT excluded.rif_cedula OR telefono IS NOT excluded.telefono
  OR email IS NOT excluded.email OR lista_precio_id IS NOT excluded.lista_precio_id)";

constexpr const char* kGuardarUsuario = R"(INSERT INTO Usuarios (id, nombre, pin_hash, rol, sede_id)
VALUES (?, ?, ?, ?, ?)
ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, pin_hash = excluded.pin_hash,
  rol = excluded.rol, sede_id = excluded.sede_id)";
// When no hash could be made the stored PIN stays.
constexpr const char* kGuardarUsuarioSinPin = R"(INSERT INTO Usuarios (id, nombre, pin_hash, rol, sede_id)
VALUES (?, ?, NULL, ?, ?)
ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, rol = excluded.rol, sede_id = excluded.sede_id)";

// Users with neither credential are not selected, so those already retired are not updated or
// counted again on later pulls.
constexpr const char* kUsuariosConCredencial =
    "SELECT id FROM Usuarios WHERE pin_hash IS NOT NULL OR password_hash IS NOT NULL ORDER BY id";
constexpr const char* kRetirarCredenciales = "UPDATE Usuarios SET pin_hash = NULL, password_hash = NULL WHERE id = ?";

// The till's own accounts, never cloud profiles.
bool cuentaPropia(const std::string& id) {
  // The prefix includes the hyphen: "mesero-7" is the till's own, "mesero" is not.
  return id == "sistema" || id == "cajero-1" || id.starts_with("mesero-");
}

PinCalculado calcular(const PerfilNube& p, MemoPines* memo) {
  if (!p.pin_seguridad) return {};
  // An empty PIN is passed on as an empty value, without hashing or the memo.
  if (p.pin_seguridad->empty()) return {PinCalculado::Tipo::Valor, ""};
  std::string huella;
  // The memo is asked by profile id and PIN fingerprint together, so an unchanged PIN skips
  // bcrypt, which is slow by design, while a changed one misses and is hashed anew.
  if (memo) {
    huella = memo->huella(*p.pin_seguridad);
    if (auto previo = memo->buscar(p.id, huella)) return {PinCalculado::Tipo::Valor, std::move(*previo)};
  }
  auto h = bcrypt::generarHash(*p.pin_seguridad);
  if (!h) {
    logf("[SyncInward] No se pudo calcular el hash del PIN del perfil {}; se conserva el anterior.", p.id);
    return {PinCalculado::Tipo::Fallido, ""};
  }
  // Stored only after a successful hash, so a failed one is tried again on the next call.
  if (memo) memo->guardar(p.id, std::move(huella), *h);
  return {PinCalculado::Tipo::Valor, std::move(*h)};
}

void retirarInactivos(bd::Enlace& tx, const std::vector<PerfilNube>& perfiles) {
  std::unordered_set<std::string> activos;
  for (const auto& p : perfiles) activos.insert(p.id);
  std::vector<std::string> retirar;
  (void)tx.consultar(kUsuariosConCredencial, {}, [&](const bd::Fila& f) {
    std::string id = f.texto(0);
    if (!activos.contains(id) && !cuentaPropia(id)) retirar.push_back(std::move(id));
  });
  int n = 0;
  for (const auto& id : retirar)
    if (auto r = tx.ejecutar(kRetirarCredenciales, {id}); r && *r > 0) ++n;
  if (n > 0) logf("[SyncInward] PIN y contraseña retirados a {} usuarios que ya no están activos en la nube", n);
}

}  // namespace

// The result is sized beforehand and each thread writes only the slots it has claimed, so `r`
// needs no lock. `memo` is shared by all the threads, and its methods are called concurrently.
std::vector<PinCalculado> calcularPines(const std::vector<PerfilNube>& perfiles, MemoPines* memo) {
  std::vector<PinCalculado> r(perfiles.size());
  // `hardware_concurrency` may report 0, hence the floor of 1. With 8 cores and 3 profiles this
  // gives 3; with no profiles it gives 0 and the loop below ends at once.
  const std::size_t hilos =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), perfiles.size());
  std::atomic<std::size_t> siguiente{0};
  auto trabajar = [&] {
    // The atomic increment hands out each index once, so a thread that gets quick memo hits simply
    // takes more profiles.
    for (std::size_t i = siguiente++; i < perfiles.size(); i = siguiente++) r[i] = calcular(perfiles[i], memo);
  };
  {
    // The calling thread works too, so 4 threads means 3 started here. Closing this block joins
    // them, which must happen before `r` is returned.
    std::vector<std::jthread> grupo;
    for (std::size_t k = 1; k < hilos; ++k) grupo.emplace_back(trabajar);
    trabajar();
  }
  return r;
}

void escribirCuentas(bd::Enlace& tx, const std::optional<std::vector<CuentaBancariaNube>>& cuentas) {
  // An absent answer keeps the stored accounts; an empty one clears the table.
  if (!cuentas) return;
  (void)tx.ejecutar(kBorrarCuentas);
  for (const auto& c : *cuentas)
    (void)tx.ejecutar(kGuardarCuenta, {c.id, c.alias, c.canal, c.banco, c.cedula_rif, c.telefono,
                                       c.correo_o_identificador, c.titular, c.sede_id, c.activo});
}

// Customers missing from the answer are left in place; nothing here deletes them.
int escribirClientes(bd::Enlace& tx, const std::optional<std::vector<ClienteNube>>& clientes) {
  if (!clientes) return 0;
  int n = 0;
  for (const auto& c : *clientes) {
    ++n;
    (void)tx.ejecutar(kGuardarCliente, {c.id, c.nombre, c.rif_cedula, c.telefono, c.email,
                                        nube::recortar(c.lista_precio_id.value_or(std::string()))});
  }
  return n;
}

int escribirUsuarios(bd::Enlace& tx, const std::optional<std::vector<PerfilNube>>& perfiles,
                     const std::vector<PinCalculado>& pines) {
  if (!perfiles) return 0;
  int n = 0;
  for (std::size_t i = 0; i < perfiles->size(); ++i) {
    const PerfilNube& p = (*perfiles)[i];
    // A profile with no matching result counts as a failed hash, so its stored PIN is kept instead
    // of being overwritten.
    const PinCalculado pin = i < pines.size() ? pines[i] : PinCalculado{PinCalculado::Tipo::Fallido, ""};
    ++n;
    if (pin.tipo == PinCalculado::Tipo::Fallido)
      (void)tx.ejecutar(kGuardarUsuarioSinPin, {p.id, p.nombre_completo, p.rol, p.sede_id});
    else
      (void)tx.ejecutar(kGuardarUsuario, {p.id, p.nombre_completo,
                                          pin.tipo == PinCalculado::Tipo::Nulo ? bd::Valor() : bd::Valor(pin.valor),
                                          p.rol, p.sede_id});
  }
  // An empty answer would match no user and strip the credentials of every cloud account, so it
  // retires nobody.
  if (!perfiles->empty()) retirarInactivos(tx, *perfiles);
  return n;
}

}  // namespace tarvo::sync::bajada
