// Step 1 in its two forms: the password grant, the administrator's profile,
// then the branches of the profile's company.
#include <fmt/format.h>

#include "core/configuracion_inicial/configuracion_inicial.h"
#include "core/nube/campos.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"

namespace tarvo::configuracion_inicial {

namespace {

using Json = nlohmann::json;

// Auth and profile answers are read up to this size only.
constexpr std::size_t kLecturaMaxima = 4096;
// Limits how much of a refused branch answer is quoted in the error text.
constexpr std::size_t kMuestraCuerpo = 2048;
constexpr std::size_t kLimiteCliente = 4u << 20;

// At most `n` bytes, never ending inside a UTF-8 sequence: the text goes
// into JSON, which refuses broken sequences.
std::string prefijo(const std::string& s, std::size_t n) {
  // Past this return s[n] is a valid index, the first byte left out. While it is a continuation
  // byte (10xxxxxx) the cut moves back: "añ" is 61 C3 B1, so with n = 2 the byte B1 moves n to 1,
  // C3 stops it, and "a" is returned.
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// An array or object longer than the limit loses its closing bracket and parses as discarded, so
// the callers' is_array() checks refuse it.
Json leer(const http::Respuesta& r) { return Json::parse(prefijo(r.cuerpo, kLecturaMaxima), nullptr, false); }

// Only the access token is required; the refresh token may be empty.
struct Grant {
  std::string acceso;
  std::string refresco;
};

// The password grant with the e-mail and password exactly as typed.
// `rechazo` and `sinToken` are the texts of the calling form.
Resultado<Grant> pedirGrant(http::Cliente& cliente, const nube::DestinoNube& d, const std::string& email,
                            const std::string& password, std::string_view rechazo, std::string_view sinToken) {
  if (!d.configurado()) return fallo(nube::errorNubeNoConfigurada());
  auto r = cliente.enviar(nube::peticionGrantPassword(d, email, password));
  if (!r) return fallo(r.error());
  // Any status other than 200 gets the caller's rejection text, a server failure included; a
  // request that got no answer keeps its own error above.
  if (r->estado != 200) return fallo(std::string(rechazo), TipoError::Autorizacion);
  Json s = leer(*r);
  Grant g{nube::campoTexto(s, "access_token"), nube::campoTexto(s, "refresh_token")};
  if (g.acceso.empty()) return fallo(std::string(sinToken), TipoError::Servidor);
  return g;
}

// `url` is the path with its query, starting with "/", and is appended to the destination's
// address. The status is left for the caller to check.
Resultado<http::Respuesta> leerConToken(http::Cliente& cliente, const nube::DestinoNube& d, const std::string& url,
                                        const std::string& token) {
  return cliente.enviar(http::Peticion{"GET", d.url + url, nube::cabecerasNube(d, token), {}});
}

}  // namespace

// The strict form: the grant gives a token, the token gives the profile, and the profile's company
// filters the branches. Each step that comes back empty ends with its own message, so a success
// has an access token and at least one branch.
Resultado<SetupResult> ObtenerSedesSetup(const nube::DestinoNube& d, const std::string& email,
                                         const std::string& password, std::chrono::milliseconds timeout) {
  http::Cliente cliente(timeout, kLimiteCliente);
  auto g = pedirGrant(cliente, d, email, password, "Credenciales inválidas o sin acceso", "Token no recibido");
  if (!g) return fallo(g.error());

  auto perfil = leerConToken(cliente, d, "/rest/v1/perfiles?limit=1&select=id,empresa_id", g->acceso);
  // A failed request and a status other than 200 both become a null value, which is no array and
  // so gets the same message. An empty array is a valid answer and means that the user has no
  // profile.
  Json perfiles = perfil && perfil->estado == 200 ? leer(*perfil) : Json();
  if (!perfiles.is_array()) return fallo("No se pudo obtener el perfil de la empresa", TipoError::Servidor);
  if (perfiles.empty()) return fallo("El usuario no tiene un perfil asociado", TipoError::NoEncontrado);
  const std::string empresa = nube::campoTexto(perfiles[0], "empresa_id");
  if (empresa.empty()) return fallo("El usuario no está asignado a ninguna empresa", TipoError::NoEncontrado);

  auto r = leerConToken(cliente, d,
                        "/rest/v1/sedes?empresa_id=eq." + nube::escaparConsulta(empresa) + "&select=id,nombre_sede",
                        g->acceso);
  if (!r) return fallo(r.error().envolver("Error de conexión obteniendo sedes"));
  if (r->estado != 200)
    return fallo(fmt::format("No se pudieron obtener las sedes. Status: {}, Body: {}", r->estado,
                             prefijo(r->cuerpo, kMuestraCuerpo)),
                 TipoError::Servidor);
  // Parsed from the whole body, not through leer(): a long list of branches may pass 4096 bytes
  // and would be cut.
  Json filas = Json::parse(r->cuerpo, nullptr, false);
  if (!filas.is_array()) return fallo("No se pudieron leer las sedes de la empresa", TipoError::Servidor);

  SetupResult res{g->acceso, g->refresco, {}};
  for (const Json& f : filas)
    if (f.is_object()) res.sedes.push_back({nube::campoTexto(f, "id"), nube::campoTexto(f, "nombre_sede")});
  // Checked after the loop, so a list whose rows are not objects also counts as having no
  // branches.
  if (res.sedes.empty()) return fallo("Tu empresa no tiene sedes registradas", TipoError::NoEncontrado);
  return res;
}

// The looser form: the same three requests, but branches are passed on as whole rows and an empty
// list is still a success.
Resultado<SetupResponse> SetupPaso1(const nube::DestinoNube& d, const std::string& email, const std::string& password,
                                    std::chrono::milliseconds timeout) {
  http::Cliente cliente(timeout, kLimiteCliente);
  auto g = pedirGrant(cliente, d, email, password, "Credenciales incorrectas o error de conexión a la nube.",
                      "No se recibió token de acceso.");
  if (!g) return fallo(g.error());

  auto perfil = leerConToken(cliente, d, "/rest/v1/perfiles?select=empresa_id", g->acceso);
  if (!perfil) return fallo(perfil.error());
  // The status is not looked at: an error answer that is a JSON object, or not JSON, fails the
  // array check and is reported as a missing profile.
  Json perfiles = leer(*perfil);
  if (!perfiles.is_array() || perfiles.empty())
    return fallo("Perfil no encontrado. Asegúrate de tener permisos.", TipoError::NoEncontrado);
  const std::string empresa = nube::campoTexto(perfiles[0], "empresa_id");

  auto r = leerConToken(cliente, d, "/rest/v1/sedes?select=*&empresa_id=eq." + nube::escaparConsulta(empresa),
                        g->acceso);
  if (!r) return fallo(r.error());
  SetupResponse res{g->acceso, g->refresco, Json::array()};
  // Whatever decodes as a list of rows is handed on as it came.
  Json filas = Json::parse(r->cuerpo, nullptr, false);
  // An answer that is not a list leaves `sedes` as the empty array set above, so the page receives
  // [] and not null.
  if (filas.is_array())
    for (Json& f : filas)
      if (f.is_object()) res.sedes.push_back(std::move(f));
  return res;
}

// The destination is taken from the App at each call, before the request is made.
Resultado<SetupResult> ObtenerSedesSetup(App& app, const std::string& email, const std::string& password) {
  return ObtenerSedesSetup(nube::destinoDe(app), email, password);
}

Resultado<SetupResponse> SetupPaso1(App& app, const std::string& email, const std::string& password) {
  return SetupPaso1(nube::destinoDe(app), email, password);
}

}  // namespace tarvo::configuracion_inicial
