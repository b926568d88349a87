/*
 * Reads and writes the Usuarios table for sign-in and the manager check. The readers return rows
 * in rowid order, which decides who wins when two users share a PIN. The two upserts cache users
 * the cloud confirmed, keyed by id, and differ in what they do with missing values. A PIN still
 * stored in the clear is swapped for its hash after it has matched.
 */
#include "core/sesion/usuarios.h"

#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "platform/bcrypt/bcrypt.h"
#include "platform/registro.h"

namespace tarvo::sesion {

namespace {

// Only the stored side is normalised here, so the caller must pass the e-mail already trimmed and
// lower-cased. Among duplicates the lowest rowid wins.
constexpr std::string_view kUsuarioPorCorreo =
    "SELECT id, IFNULL(nombre, ''), IFNULL(rol, 'CAJERO'), IFNULL(email, ''), IFNULL(password_hash, '') "
    "FROM Usuarios WHERE LOWER(TRIM(email)) = ? ORDER BY rowid LIMIT 1";

// Table order is the order of the PIN checks: the first match wins.
constexpr std::string_view kUsuariosConPin =
    "SELECT id, IFNULL(nombre, ''), IFNULL(rol, 'CAJERO'), IFNULL(pin_hash, '') "
    "FROM Usuarios WHERE pin_hash IS NOT NULL AND TRIM(pin_hash) != '' ORDER BY rowid";

// Name, role and PIN come without IFNULL so that the reader can tell NULL from "" and skip those
// rows.
constexpr std::string_view kUsuariosParaGerente =
    "SELECT id, nombre, rol, IFNULL(sede_id, ''), pin_hash FROM Usuarios ORDER BY rowid";

// COALESCE keeps the stored branch or PIN when the new value is NULL: a profile without a PIN does
// not erase one cached earlier.
constexpr std::string_view kGuardarDeCorreo =
    "INSERT INTO Usuarios (id, nombre, rol, email, password_hash, sede_id, pin_hash) VALUES (?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, rol = excluded.rol, email = excluded.email, "
    "password_hash = excluded.password_hash, sede_id = COALESCE(excluded.sede_id, Usuarios.sede_id), "
    "pin_hash = COALESCE(excluded.pin_hash, Usuarios.pin_hash)";

// The e-mail and password hash are not in the update, so a PIN sign-in leaves an earlier e-mail
// sign-in usable offline.
constexpr std::string_view kGuardarDePin =
    "INSERT INTO Usuarios (id, nombre, pin_hash, rol, sede_id) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, pin_hash = excluded.pin_hash, "
    "rol = excluded.rol, sede_id = excluded.sede_id";

constexpr std::string_view kProtegerPin = "UPDATE Usuarios SET pin_hash = ? WHERE id = ? AND pin_hash = ?";

}  // namespace

// A failed query and no matching row both give nullopt, so sign-in goes on to the cloud in either
// case.
std::optional<FilaCorreoLocal> usuarioPorCorreo(bd::Pool& db, const std::string& emailNormalizado) {
  FilaCorreoLocal f;
  auto r = db.consultarFila(kUsuarioPorCorreo, {emailNormalizado}, [&](const bd::Fila& x) {
    f = {x.texto(0), x.texto(1), x.texto(2), x.texto(3), x.texto(4)};
  });
  if (!r || !*r) return std::nullopt;
  return f;
}

Resultado<std::vector<FilaPinLocal>> usuariosConPin(bd::Pool& db) {
  std::vector<FilaPinLocal> filas;
  auto r = db.consultar(kUsuariosConPin, {}, [&](const bd::Fila& x) {
    filas.push_back({x.texto(0), x.texto(1), x.texto(2), x.texto(3)});
  });
  if (!r) return fallo(r.error());
  return filas;
}

Resultado<std::vector<FilaGerente>> usuariosParaGerente(bd::Pool& db) {
  std::vector<FilaGerente> filas;
  auto r = db.consultar(kUsuariosParaGerente, {}, [&](const bd::Fila& x) {
    if (x.esNulo(1) || x.esNulo(2) || x.esNulo(4)) return;  // unreadable, or no PIN
    FilaGerente f{x.texto(0), x.texto(1), x.texto(2), x.texto(3), x.texto(4)};
    if (!f.pin_hash.empty()) filas.push_back(std::move(f));
  });
  if (!r) return fallo(r.error());
  return filas;
}

Resultado<void> guardarUsuarioDeCorreo(bd::Pool& db, const FilaCorreo& f) {
  auto r = db.ejecutar(kGuardarDeCorreo, {f.id, f.nombre, f.rol, f.email, f.password_hash, f.sede_id, f.pin_hash});
  if (!r) return fallo(r.error());
  return {};
}

Resultado<void> guardarUsuarioDePin(bd::Pool& db, const FilaPin& f) {
  auto r = db.ejecutar(kGuardarDePin, {f.id, f.nombre, f.pin_hash, f.rol, f.sede_id});
  if (!r) return fallo(r.error());
  return {};
}

// `pin` must already have matched `guardado`. The hash test trims, but the update compares the
// untrimmed text, so a row stored as " 1234 " is still found; if the row changed meanwhile, zero
// rows are updated and nothing is logged.
void protegerPinEnClaro(bd::Pool& db, const std::string& id, const std::string& guardado, const std::string& pin) {
  if (bcrypt::pareceHash(nube::recortar(guardado))) return;
  auto h = bcrypt::generarHash(pin);
  if (!h) return;
  if (auto r = db.ejecutar(kProtegerPin, {*h, id, guardado}); r && *r > 0)
    logf("[Security] PIN en texto plano del usuario {} reemplazado por su hash bcrypt", id);
}

}  // namespace tarvo::sesion
