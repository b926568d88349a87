#include "core/actualizacion/ajustes_instalacion.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/nube/destino.h"
#include "platform/carpetas.h"

namespace tarvo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kArchivo = "tarvo_instalacion.json";
constexpr const char* kWeb = "tarvo_web_url";
constexpr const char* kClave = "tarvo_clave_actualizacion";

nlohmann::json leerArchivo(const std::string& carpetaEjecutable, const std::string& carpetaConfiguracion) {
  for (const fs::path& p : {carpetaEjecutable.empty() ? fs::path() : fs::path(carpetaEjecutable) / kArchivo,
                            carpetaConfiguracion.empty() ? fs::path()
                                                         : fs::path(carpetaConfiguracion) / "TarvoPOS" / kArchivo}) {
    if (p.empty()) continue;
    std::ifstream f(p);
    if (!f) continue;
    std::stringstream s;
    s << f.rdbuf();
    auto j = nlohmann::json::parse(s.str(), nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();  // the first file found decides
  }
  return nlohmann::json::object();
}

std::string valor(const nlohmann::json& archivo, const char* clave, const char* variable) {
  if (const char* v = std::getenv(variable); v && !nube::recortar(v).empty()) return nube::recortar(v);
  if (auto it = archivo.find(clave); it != archivo.end() && it->is_string()) return nube::recortar(it->get<std::string>());
  return {};
}

}  // namespace

AjustesActualizacion leerAjustesActualizacion(const std::string& carpetaEjecutable,
                                              const std::string& carpetaConfiguracion) {
  auto archivo = leerArchivo(carpetaEjecutable, carpetaConfiguracion);
  AjustesActualizacion a;
  a.web = valor(archivo, kWeb, "TARVO_WEB_URL");
  while (!a.web.empty() && a.web.back() == '/') a.web.pop_back();
  a.clavePublica = valor(archivo, kClave, "TARVO_CLAVE_ACTUALIZACION");
  return a;
}

AjustesActualizacion leerAjustesActualizacion() {
  std::string exe;
  if (auto e = rutaEjecutable()) exe = fs::path(*e).parent_path().string();
  return leerAjustesActualizacion(exe, carpetaConfiguracionUsuario().value_or(""));
}

}  // namespace tarvo
