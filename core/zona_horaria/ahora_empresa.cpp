#include "core/zona_horaria/ahora_empresa.h"

#include "core/app/app.h"
#include "core/zona_horaria/texto.h"

namespace tarvo {

std::string nombreZonaOPredeterminada(std::string_view nombre) {
  nombre = recortarEspacios(nombre);
  return std::string(nombre.empty() ? kZonaPredeterminada : nombre);
}

std::string zonaHorariaConfig(App& app) {
  if (!app.db()) return std::string(kZonaPredeterminada);
  // Reads the settings' zona_horaria once the settings row exists.
  return nombreZonaOPredeterminada("");
}

InstanteEmpresa enZonaEmpresa(std::chrono::system_clock::time_point ahora, std::string_view zona) {
  const auto s = date::floor<std::chrono::seconds>(ahora);
  return InstanteEmpresa{s, ahora - s, loadEmpresaLocation(zona)};
}

InstanteEmpresa ahoraEmpresa(App& app) {
  return enZonaEmpresa(std::chrono::system_clock::now(), zonaHorariaConfig(app));
}

std::string ahoraEmpresaRFC3339(App& app) { return marcaRFC3339(ahoraEmpresa(app)); }

}  // namespace tarvo
