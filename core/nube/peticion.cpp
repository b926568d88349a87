/*
 * Builds the headers and the sign-in request for cloud calls, and sends requests that may need a
 * fresh session. `enviarRenovando` asks `debeRenovar` whether a status calls for renewal, and
 * takes a builder instead of a finished request because the token sits inside the headers.
 */
#include "core/nube/peticion.h"

#include <nlohmann/json.hpp>

namespace tarvo::nube {

bool debeRenovar(Renueva politica, int estado) {
  switch (politica) {
    case Renueva::Solo401: return estado == 401;
    case Renueva::En401y403: return estado == 401 || estado == 403;
    case Renueva::Nunca: break;
  }
  return false;
}

http::Cabeceras cabecerasNube(const DestinoNube& d, std::string_view bearer, bool cuerpoJson, std::string_view prefer) {
  http::Cabeceras c{{"apikey", d.clave}};
  if (!bearer.empty()) c.emplace_back("Authorization", "Bearer " + std::string(bearer));
  if (cuerpoJson) c.emplace_back("Content-Type", "application/json");
  if (!prefer.empty()) c.emplace_back("Prefer", std::string(prefer));
  return c;
}

http::Peticion peticionGrantPassword(const DestinoNube& d, const std::string& email, const std::string& password) {
  // The empty bearer leaves out the Authorization header. Building the body through the JSON
  // library escapes quotes and backslashes in the password.
  return {"POST", d.url + "/auth/v1/token?grant_type=password", cabecerasNube(d, {}, true),
          nlohmann::json{{"email", email}, {"password", password}}.dump()};
}

Resultado<http::Respuesta> enviarRenovando(http::Cliente& cliente,
                                           const std::function<http::Peticion(const std::string& token)>& construir,
                                           std::string& token, Renueva politica, const Renovar& renovar,
                                           const std::function<void(int estado)>& antesDeRenovar) {
  auto primera = cliente.enviar(construir(token));
  // An empty `renovar` switches renewal off, whatever the policy says.
  if (!primera || !debeRenovar(politica, primera->estado) || !renovar) return primera;
  if (antesDeRenovar) antesDeRenovar(primera->estado);
  auto nuevo = renovar();
  if (!nuevo || nuevo->empty()) return primera;
  token = *nuevo;
  // The request is built again, since the first one carries the old token. The second answer is
  // final: a 401 followed by another 401 is returned without a further renewal.
  auto segunda = cliente.enviar(construir(token));
  if (!segunda) return primera;
  return segunda;
}

}  // namespace tarvo::nube
