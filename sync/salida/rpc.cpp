/*
 * Gives the senders a call that outlives one expired session and a way to find a refusal inside a
 * successful answer. A sender makes the call, checks the status, then hands the body to
 * rechazoRpc.
 */
#include "sync/salida/rpc.h"

#include <nlohmann/json.hpp>

#include "core/nube/sesion.h"

namespace tarvo::sync::salida {

Resultado<http::Respuesta> llamarRenovando(App& app, http::Cliente& cliente, const std::string& clave,
                                           const std::function<http::Peticion(const std::string&)>& construir,
                                           std::string& token) {
  auto primera = cliente.enviar(construir(token));
  if (!primera) return primera;
  const bool renovar = primera->estado == 401 || primera->estado == 403 ||
                       primera->cuerpo.find(kMarcaSesionMuerta) != std::string::npos;
  if (!renovar) return primera;
  auto nuevo = nube::RenovarSesionSupabase(app);
  // Set before the resend, so the caller holds the last token tried even when that send fails and
  // the first answer is returned.
  token = nuevo && !nuevo->empty() ? *nuevo : clave;
  auto segunda = cliente.enviar(construir(token));
  if (!segunda) return primera;
  return segunda;
}

std::optional<std::string> rechazoRpc(const std::string& cuerpo, const char* campo) {
  auto j = nlohmann::json::parse(cuerpo, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(campo);
  // Just an explicit false is a refusal: a missing member, true or the text "false" give nullopt.
  if (it == j.end() || !it->is_boolean() || it->get<bool>()) return std::nullopt;
  auto e = j.find("error");
  if (e == j.end() || e->is_null()) return std::string("<nil>");
  return e->is_string() ? e->get<std::string>() : e->dump();
}

}  // namespace tarvo::sync::salida
