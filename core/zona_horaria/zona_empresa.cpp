#include "core/zona_horaria/zona_empresa.h"

#include <algorithm>
#include <stdexcept>

#include "core/zona_horaria/tabla_fija.h"
#include "platform/texto.h"

namespace tarvo {

std::chrono::seconds ZonaEmpresa::offsetEn(date::sys_seconds t) const {
  if (!tz_) return fijo_;
  return tz_->get_info(t).offset;
}

date::sys_seconds ZonaEmpresa::aUTC(date::local_seconds t) const {
  if (!tz_) return date::sys_seconds{t.time_since_epoch() - fijo_};
  return tz_->to_sys(t, date::choose::earliest);
}

bool nombreZonaAceptable(std::string_view nombre) {
  // ^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$, written out: it runs on every stamp.
  if (nombre.empty()) return false;
  bool segmentoVacio = true;
  for (char c : nombre) {
    if (c == '/') {
      if (segmentoVacio) return false;
      segmentoVacio = true;
      continue;
    }
    bool valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '+' || c == '-';
    if (!valido) return false;
    segmentoVacio = false;
  }
  return !segmentoVacio;
}

// The database's own lookup throws for an unknown name; names that fall
// through to the fixed table would pay for it on every stamp.
const date::time_zone* zonaDeBase(std::string_view nombre) {
  if (!nombreZonaAceptable(nombre)) return nullptr;
  try {
    const auto& zonas = date::get_tzdb().zones;  // sorted by name
    auto it = std::lower_bound(zonas.begin(), zonas.end(), nombre,
                               [](const date::time_zone& z, std::string_view n) { return z.name() < n; });
    return (it != zonas.end() && it->name() == nombre) ? &*it : nullptr;
  } catch (const std::exception&) {
    // No zone database on this machine.
    return nullptr;
  }
}

ZonaEmpresa loadEmpresaLocation(std::string_view nombre) {
  nombre = recortarEspacios(nombre);
  if (nombre.empty()) nombre = kZonaPredeterminada;
  if (const auto* tz = zonaDeBase(nombre)) return ZonaEmpresa::deBase(tz);
  if (auto fija = buscarZonaFija(nombre)) return *fija;
  return zonaRespaldoVET();
}

}  // namespace tarvo
