/*
 * Reads the installation values and turns them into the two base addresses, with both overloads
 * sharing the same steps.
 */
#include "pos/tasa/fuentes_tasa.h"

#include <nlohmann/json.hpp>

#include "core/configuracion/instalacion.h"

namespace tarvo::pos {

namespace {

// Callers append paths that begin with "/", so a slash left here would be doubled. A value made
// only of slashes ends up empty.
std::string base(const nlohmann::json& archivo, const char* clave) {
  std::string v = valorInstalacion(archivo, clave);
  while (!v.empty() && v.back() == '/') v.pop_back();
  return v;
}

FuentesTasa fuentesDe(const nlohmann::json& archivo) {
  return {base(archivo, "tasa_fuente_a_url"), base(archivo, "tasa_fuente_c_url")};
}

}  // namespace

FuentesTasa leerFuentesTasa(const std::string& carpetaEjecutable, const std::string& carpetaConfiguracion) {
  return fuentesDe(leerArchivoInstalacion(carpetaEjecutable, carpetaConfiguracion));
}

FuentesTasa leerFuentesTasa() { return fuentesDe(leerArchivoInstalacion()); }

}  // namespace tarvo::pos
