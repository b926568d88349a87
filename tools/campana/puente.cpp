/*
 * Sends operations to the till over HTTP and sorts each reply into acknowledged, refused or
 * unanswered. Origin and secret are stored together under one mutex, and a call works on its own
 * copy of the pair.
 */
#include "puente.h"

#include "http.h"

namespace campana {

void Puente::fijar(std::string origen, std::string secreto) {
  std::lock_guard g(m_);
  origen_ = std::move(origen);
  secreto_ = std::move(secreto);
}

std::string Puente::origen() {
  std::lock_guard g(m_);
  return origen_;
}

std::pair<std::string, std::string> Puente::destino() {
  std::lock_guard g(m_);
  return {origen_, secreto_};
}

Llamada Puente::llamar(const std::string& operacion, const nlohmann::json& argumentos) {
  std::string origen, secreto;
  {
    // The lock ends before the request, which may last 120 seconds, so fijar can store a new pair
    // meanwhile.
    std::lock_guard g(m_);
    origen = origen_;
    secreto = secreto_;
  }
  const auto r = pedir("POST", origen + "/api/" + operacion,
                       {"X-Tarvo-Secreto: " + secreto, "Content-Type: application/json"}, argumentos.dump(),
                       std::chrono::seconds(120));
  Llamada l;
  l.sinRespuesta = r.estado == 0;
  l.acuse = r.estado == 200;
  if (l.acuse) l.resultado = nlohmann::json::parse(r.cuerpo, nullptr, false);
  else l.error = r.estado == 0 ? r.error : std::to_string(r.estado) + " " + r.cuerpo;
  return l;
}

}  // namespace campana
