// Sign-in and the manager check wired to the application.
#include <mutex>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/nube/sesion.h"
#include "core/sesion/gerente.h"
#include "core/sesion/sesion.h"

namespace tarvo::sesion {

namespace {

// IFNULL turns a NULL column into "", the value columnaFila1 also gives for a missing row, so
// readers have a single "none" to test for.
constexpr std::string_view kSedeTerminal = "SELECT IFNULL(sede_id, '') FROM Configuracion_Local WHERE id = 1";
constexpr std::string_view kEmpresa = "SELECT IFNULL(empresa_id, '') FROM Configuracion_Local WHERE id = 1";
// An installation setting; a database without the column has no fallback PIN.
constexpr std::string_view kPinRespaldo =
    "SELECT IFNULL(pin_gerente_respaldo, '') FROM Configuracion_Local WHERE id = 1";

// Sign-in sets the cashier and sign-out compares and clears it: one lock
// makes the pair a single step.
struct CerrojoCajero {
  std::mutex m;
};

// The text starts as "" and changes only when a row is read, so no open database, a failed query
// and a missing row 1 all come back as "".
std::string columnaFila1(const std::shared_ptr<bd::Pool>& db, std::string_view sql) {
  std::string v;
  if (db) (void)db->consultarFila(sql, {}, [&](const bd::Fila& f) { v = f.texto(0); });
  return v;
}

}  // namespace

// The lambdas hold `app` by reference, so the result must not outlive it. The pool is taken once
// and shared, which keeps it alive and the same for every step of one sign-in; the credential,
// branch and fallback PIN are read afresh at each call.
EntornoSesion entornoDe(App& app) {
  EntornoSesion e;
  e.db = app.db();
  e.destino = nube::destinoDe(app);
  auto db = e.db;
  e.credencial = [&app, db] {
    CredencialNube c;
    if (auto cfg = GetConfig(app)) c.token = nube::recortar(cfg->master_key);
    c.empresa_id = nube::recortar(columnaFila1(db, kEmpresa));
    return c;
  };
  e.sedeTerminal = [db] { return columnaFila1(db, kSedeTerminal); };
  e.pinRespaldoHash = [db] { return columnaFila1(db, kPinRespaldo); };
  e.renovar = [&app] { return nube::RenovarSesionSupabase(app); };
  e.fijarUsuario = [&app](std::string id) {
    std::lock_guard lk(app.estado<CerrojoCajero>().m);
    app.fijarCurrentUserID(std::move(id));
  };
  // With the lock held across compare and clear, a late sign-out of user A cannot wipe user B:
  // once B is set, the ids differ and nothing is cleared.
  e.soltarUsuario = [&app](const std::string& id) {
    std::lock_guard lk(app.estado<CerrojoCajero>().m);
    if (app.CurrentUserID() == id) app.fijarCurrentUserID({});
  };
  return e;
}

Resultado<UsuarioLocal> LoginCajero(App& app, const std::string& email, const std::string& password) {
  return LoginCajero(entornoDe(app), email, password);
}
Resultado<UsuarioLocal> LoginConPin(App& app, const std::string& pin) { return LoginConPin(entornoDe(app), pin); }
Resultado<void> CerrarSesionCajero(App& app, const std::string& usuarioId) {
  return CerrarSesionCajero(entornoDe(app), usuarioId);
}

AprobacionPin ValidarGerentePin(App& app, const std::string& pin) { return ValidarGerentePin(entornoDe(app), pin); }
// A refused PIN is a successful result holding false, not an error.
Resultado<bool> VerificarPin(App& app, const std::string& pin) { return ValidarGerentePin(app, pin).aprobado; }

AprobacionPin ValidarAprobacionGerente(App& app, const std::string& aprobacion) {
  // Without ":::" find gives npos and substr keeps the whole text; "1234:::descuento" gives
  // "1234".
  return ValidarGerentePin(app, aprobacion.substr(0, aprobacion.find(":::")));
}

Resultado<void> DesvincularTerminal(App& app, const std::string& aprobacion) {
  if (!ValidarAprobacionGerente(app, aprobacion).aprobado)
    return fallo("Se requiere la aprobación de un gerente para desvincular el terminal", TipoError::Autorizacion);
  return desvincularTerminal(app);
}

}  // namespace tarvo::sesion
