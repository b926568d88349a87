/*
 * Decides which browser origins may read the answers and writes the matching headers.
 * respuestaPrevia answers OPTIONS itself and uses conOrigen for the origin headers, which other
 * answers can take from it directly.
 */
#include "tools/nube_local/cors.h"

namespace tarvo::nube_local {

namespace {

constexpr const char* kMetodos = "GET, POST, PATCH, DELETE";
constexpr const char* kCabeceras =
    "apikey, authorization, content-type, prefer, range, range-unit, x-client-info, accept-profile, content-profile";

bool origenLocal(const std::string& o) {
  for (const char* base : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    const std::string b = base;
    if (o == b || (o.rfind(b + ":", 0) == 0 && o.size() > b.size() + 1 &&
                   o.find_first_not_of("0123456789", b.size() + 1) == std::string::npos))
      return true;
  }
  return false;
}

}  // namespace

void conOrigen(const Solicitud& s, Salida& r) {
  const std::string origen = s.cabecera("Origin");
  if (!origenLocal(origen)) return;
  r.cabeceras.emplace_back("Access-Control-Allow-Origin", origen);
  r.cabeceras.emplace_back("Vary", "Origin");
  r.cabeceras.emplace_back("Access-Control-Expose-Headers", "content-range");
}

std::optional<Salida> respuestaPrevia(const Solicitud& s) {
  if (s.metodo != "OPTIONS") return std::nullopt;
  // Another origin also gets this 204, but without Allow-Origin, so the browser blocks its
  // request.
  Salida r{.estado = 204, .tipo = ""};
  conOrigen(s, r);
  r.cabeceras.emplace_back("Access-Control-Allow-Methods", kMetodos);
  r.cabeceras.emplace_back("Access-Control-Allow-Headers", kCabeceras);
  r.cabeceras.emplace_back("Access-Control-Max-Age", "600");
  return r;
}

}  // namespace tarvo::nube_local
