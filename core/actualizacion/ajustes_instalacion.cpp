/*
 * Both readers load the installation's JSON and pass it through ajustesDe, so the values are
 * shaped alike whichever one is called.
 */
#include "core/actualizacion/ajustes_instalacion.h"

#include <nlohmann/json.hpp>

#include "core/configuracion/instalacion.h"

namespace tarvo {

namespace {

AjustesActualizacion ajustesDe(const nlohmann::json& archivo) {
  AjustesActualizacion a;
  // Callers append paths such as "/novedades", so trailing slashes must go; a value of slashes
  // alone ends empty, which callers treat as not configured.
  a.web = valorInstalacion(archivo, "tarvo_web_url");
  while (!a.web.empty() && a.web.back() == '/') a.web.pop_back();
  a.clavePublica = valorInstalacion(archivo, "tarvo_clave_actualizacion");
  return a;
}

}  // namespace

AjustesActualizacion leerAjustesActualizacion(const std::string& carpetaEjecutable,
                                              const std::string& carpetaConfiguracion) {
  return ajustesDe(leerArchivoInstalacion(carpetaEjecutable, carpetaConfiguracion));
}

AjustesActualizacion leerAjustesActualizacion() { return ajustesDe(leerArchivoInstalacion()); }

}  // namespace tarvo
