#include "core/actualizacion/ajustes_instalacion.h"

#include <cstdlib>

#include "core/nube/destino.h"

namespace tarvo {

namespace {

std::string variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v ? nube::recortar(v) : std::string();
}

}  // namespace

AjustesActualizacion leerAjustesActualizacion() {
  AjustesActualizacion a;
  a.web = variable("TARVO_WEB_URL");
  while (!a.web.empty() && a.web.back() == '/') a.web.pop_back();
  a.clavePublica = variable("TARVO_CLAVE_ACTUALIZACION");
  return a;
}

}  // namespace tarvo
