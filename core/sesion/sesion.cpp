/*
 * Signs a cashier in by e-mail and password or by PIN, and signs out. Both ways try the local user
 * table first and go to the cloud only when nothing there matches. A user the cloud confirms is
 * written back to that table with bcrypt hashes, so a later sign-in can be answered without the
 * network. The current cashier is set through the environment's callback just before a successful
 * return, so a failed attempt leaves the previous one in place.
 */
#include "core/sesion/sesion.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/base_datos/pool.h"
#include "core/nube/lectura.h"
#include "core/sesion/pines.h"
#include "core/sesion/usuarios.h"
#include "platform/bcrypt/bcrypt.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"

namespace tarvo::sesion {

namespace {

using Json = nlohmann::json;
using nube::recortar;

// Bytes of an answer that are read or quoted in an error; longer JSON is cut mid-text and then no
// longer parses.
constexpr std::size_t kLecturaMaxima = 4096;
// Larger answers are cut to kLecturaMaxima; the cap only keeps memory bounded.
constexpr std::size_t kLimiteCliente = 1u << 20;

constexpr std::string_view kSinConexion =
    "Sin conexión con el servidor. Si ya entraste antes en este equipo verifica tu contraseña o usa tu PIN.";

// The unsigned char parameter matters: std::tolower is undefined for negative values, which the
// bytes of accented UTF-8 letters can be as plain char.
std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string recortado(const std::string& s) { return s.substr(0, kLecturaMaxima); }

// A JSON member that is a text and not blank, trimmed.
std::optional<std::string> textoNoVacio(const Json& o, const char* clave) {
  if (!o.is_object()) return std::nullopt;
  auto it = o.find(clave);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  std::string v = recortar(it->get<std::string>());
  if (v.empty()) return std::nullopt;
  return v;
}

// Turns a refused password grant into a message for the cashier. Parsing does not throw, and a
// body that is not a JSON object falls through to the generic text. The first key in the list with
// a non-blank text decides: {"msg": "Invalid login credentials"} gives the Spanish wrong-password
// message, while another text is passed on as it came.
Error errorDeGrant(const std::string& cuerpo) {
  Json j = Json::parse(cuerpo, nullptr, false);
  if (j.is_object()) {
    for (const char* clave : {"error_description", "msg", "message", "error"}) {
      auto it = j.find(clave);
      if (it == j.end() || !it->is_string() || recortar(it->get<std::string>()).empty()) continue;
      const std::string texto = it->get<std::string>();
      if (minusculas(texto).find("invalid login credentials") != std::string::npos)
        return Error{"Correo o contraseña incorrectos", TipoError::Autorizacion};
      return Error{texto, TipoError::Autorizacion};
    }
  }
  return Error{"Credenciales incorrectas o acceso denegado", TipoError::Autorizacion};
}

// Local rows may hold a blank role, which IFNULL in the queries does not catch; a role that is not
// blank is returned untrimmed.
std::string rolOCajero(const std::string& rol) { return recortar(rol).empty() ? "CAJERO" : rol; }

}  // namespace

// Local row first, then password grant, then the profile read with the token of that grant. The
// e-mail is trimmed and lower-cased because usuarioPorCorreo compares against that form; the
// password is used exactly as typed.
Resultado<UsuarioLocal> LoginCajero(const EntornoSesion& e, const std::string& emailTecleado,
                                    const std::string& password) {
  const std::string email = minusculas(recortar(emailTecleado));
  if (email.empty() || password.empty())
    return fallo("Ingrese su correo y contraseña", TipoError::Validacion);

  if (e.db) {
    // A wrong password here is not a refusal: the stored hash may be older than the cloud's
    // password, so the cloud decides. Rows without a password hash, such as those created by a PIN
    // sign-in, also go on to the cloud.
    if (auto local = usuarioPorCorreo(*e.db, email);
        local && !local->password_hash.empty() && bcrypt::verificar(password, local->password_hash)) {
      UsuarioLocal u{local->id, local->nombre, rolOCajero(local->rol)};
      e.fijarUsuario(u.id);
      return u;
    }
  }

  http::Cliente cliente(e.timeoutLogin, kLimiteCliente);
  // Starts as the "not configured" error, so a missing cloud address takes the same failure branch
  // as a request that could not be sent.
  Resultado<http::Respuesta> grant = fallo(nube::errorNubeNoConfigurada());
  if (e.destino.configurado()) grant = cliente.enviar(nube::peticionGrantPassword(e.destino, email, password));
  if (!grant) {
    if (grant.error().tipo == TipoError::Validacion)
      return fallo("Error preparando solicitud de inicio de sesión", TipoError::Validacion);
    logf("[LoginCajero] Error de red autenticando {}: {}", email, grant.error().mensaje);
    return fallo(std::string(kSinConexion), TipoError::Red);
  }
  const std::string cuerpo = recortado(grant->cuerpo);
  if (grant->estado != 200) return fallo(errorDeGrant(cuerpo));

  // With exceptions off, bad JSON yields a discarded value, which has to be ruled out before the
  // members are looked at.
  Json sesion = Json::parse(cuerpo, nullptr, false);
  if (sesion.is_discarded()) return fallo("Respuesta inválida del servidor de autenticación", TipoError::Servidor);
  if (!sesion.is_object() || !sesion.contains("user") || !sesion["user"].is_object())
    return fallo("Respuesta inválida auth (sin datos de usuario)", TipoError::Servidor);
  auto uid = textoNoVacio(sesion["user"], "id");
  if (!uid) return fallo("No se pudo identificar al usuario autenticado", TipoError::Servidor);
  auto acceso = textoNoVacio(sesion, "access_token");
  if (!acceso) return fallo("No se recibió token de acceso válido", TipoError::Servidor);

  // The grant's own token, used for this read only and then dropped.
  const std::string urlPerfil = e.destino.url + "/rest/v1/perfiles?id=eq." + nube::escaparConsulta(*uid) +
                                "&select=id,nombre_completo,rol,sede_id,pin_seguridad,estado_activo";
  auto perfil = cliente.enviar(http::Peticion{"GET", urlPerfil, nube::cabecerasNube(e.destino, *acceso), {}});
  if (!perfil) {
    if (perfil.error().tipo == TipoError::Validacion)
      return fallo("Error consultando perfil de usuario", TipoError::Validacion);
    logf("[LoginCajero] Error HTTP consultando perfil {}: {}", *uid, perfil.error().mensaje);
    return fallo("Error de conexión al verificar tu perfil de usuario", TipoError::Red);
  }
  if (perfil->estado != 200)
    return fallo(fmt::format("No se pudo obtener el perfil ({}): {}", perfil->estado, recortado(perfil->cuerpo)),
                 TipoError::Servidor);
  Json perfiles = Json::parse(recortado(perfil->cuerpo), nullptr, false);
  if (!perfiles.is_array() || perfiles.empty() || !perfiles[0].is_object())
    return fallo("Tu cuenta no tiene un perfil asignado en Tarvo", TipoError::NoEncontrado);
  const Json& p = perfiles[0];
  // Only an explicit boolean false refuses; a profile with the field absent or null goes on.
  if (auto it = p.find("estado_activo"); it != p.end() && it->is_boolean() && !it->get<bool>())
    return fallo("Tu usuario se encuentra desactivado. Contacta al administrador.", TipoError::Autorizacion);

  UsuarioLocal u{*uid, textoNoVacio(p, "nombre_completo").value_or(email),
                 textoNoVacio(p, "rol").value_or("CAJERO")};
  if (e.db) {
    auto hashClave = bcrypt::generarHash(password);
    // Stays empty when the profile has no PIN or hashing fails; the upsert then keeps the PIN
    // already stored.
    std::optional<std::string> hashPin;
    if (auto pin = textoNoVacio(p, "pin_seguridad")) {
      if (auto h = bcrypt::generarHash(*pin)) hashPin = *h;
    }
    if (hashClave) {
      FilaCorreo fila{u.id, u.nombre, u.rol, email, *hashClave, textoNoVacio(p, "sede_id"), hashPin};
      (void)guardarUsuarioDeCorreo(*e.db, fila);  // the sign-in stands without the cache
    }
  }
  e.fijarUsuario(u.id);
  return u;
}

// Finds the PIN's owner in the cloud and caches it, without touching the current cashier:
// ValidarGerentePin uses it too, and a manager's approval must not change who is at the till. No
// database, no token, a failed request and no match all give nullopt, so callers cannot tell them
// apart.
std::optional<UsuarioLocal> verificarPinOnline(const EntornoSesion& e, const std::string& pin) {
  if (!e.db || pin.empty()) return std::nullopt;
  CredencialNube cred = e.credencial ? e.credencial() : CredencialNube{};
  std::string token = recortar(cred.token);
  std::string empresa = recortar(cred.empresa_id);
  // Renewal is tried here only when no token is stored; a stored one is used as it is, and the
  // reader below gets the same renewal callback.
  if (token.empty() && e.renovar) {
    if (auto r = e.renovar()) token = recortar(*r);
  }
  if (token.empty() || !e.destino.configurado()) return std::nullopt;

  http::Cliente cliente(e.timeoutPin, kLimiteCliente);
  nube::LecturaNube lectura{e.destino.clave, e.renovar};
  // The PIN search must be limited to one company, since different companies can use the same PIN.
  // When the settings hold no company, it is taken from one profile the token can read; if that
  // gives none, the search is not made.
  if (empresa.empty()) {
    auto r = nube::getSupabase(cliente, e.destino.url + "/rest/v1/perfiles?limit=1&select=empresa_id", token, lectura);
    if (!r) return std::nullopt;
    Json filas = Json::parse(*r, nullptr, false);
    if (filas.is_array() && !filas.empty()) empresa = textoNoVacio(filas[0], "empresa_id").value_or("");
    if (empresa.empty()) return std::nullopt;
  }
  // This address carries the PIN: its errors are dropped, never logged.
  const std::string url = e.destino.url + "/rest/v1/perfiles?empresa_id=eq." + nube::escaparConsulta(empresa) +
                          "&estado_activo=is.true&pin_seguridad=eq." + nube::escaparConsulta(pin) +
                          "&select=id,nombre_completo,rol,sede_id,pin_seguridad&limit=1";
  auto r = nube::getSupabase(cliente, url, token, lectura);
  if (!r) return std::nullopt;
  Json filas = Json::parse(*r, nullptr, false);
  if (!filas.is_array() || filas.empty() || !filas[0].is_object()) return std::nullopt;
  const Json& p = filas[0];
  auto id = textoNoVacio(p, "id");
  if (!id) return std::nullopt;

  UsuarioLocal u{*id, textoNoVacio(p, "nombre_completo").value_or("Cajero"), textoNoVacio(p, "rol").value_or("CAJERO")};
  // If hashing fails the user is still returned, only not cached.
  if (auto h = bcrypt::generarHash(pin)) {
    (void)guardarUsuarioDePin(*e.db, FilaPin{u.id, u.nombre, *h, u.rol, textoNoVacio(p, "sede_id")});
  }
  return u;
}

// A failed read of the local table ends the attempt with a database error, whereas a PIN with no
// local match goes on to the cloud.
Resultado<UsuarioLocal> LoginConPin(const EntornoSesion& e, const std::string& pinTecleado) {
  const std::string pin = recortar(pinTecleado);
  if (pin.empty()) return fallo("Ingrese su PIN de acceso", TipoError::Validacion);

  if (e.db) {
    auto filas = usuariosConPin(*e.db);
    if (!filas) return fallo("Error leyendo usuarios locales", TipoError::BaseDatos);
    std::vector<std::string> guardados;
    guardados.reserve(filas->size());
    for (const auto& f : *filas) guardados.push_back(f.pin_hash);
    // `guardados` was filled in the order of `filas`, so the index found in one is valid in the
    // other; filtering only one of them would sign in the wrong user.
    if (auto i = primeraCoincidencia(pin, guardados)) {
      const FilaPinLocal& f = (*filas)[*i];
      protegerPinEnClaro(*e.db, f.id, f.pin_hash, pin);
      UsuarioLocal u{f.id, f.nombre, rolOCajero(f.rol)};
      e.fijarUsuario(u.id);
      return u;
    }
  }
  if (auto u = verificarPinOnline(e, pin)) {
    e.fijarUsuario(u->id);
    return *u;
  }
  return fallo("PIN incorrecto o no sincronizado. Intenta iniciar con tu correo la primera vez.",
               TipoError::Autorizacion);
}

// An id that is no longer the current cashier changes nothing, and the result is still a success.
Resultado<void> CerrarSesionCajero(const EntornoSesion& e, const std::string& usuarioId) {
  e.soltarUsuario(usuarioId);
  return {};
}

}  // namespace tarvo::sesion
