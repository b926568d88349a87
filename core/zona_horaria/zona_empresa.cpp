#include "core/zona_horaria/zona_empresa.h"

#include <stdexcept>

#include "core/zona_horaria/tabla_fija.h"
#include "core/zona_horaria/texto.h"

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

namespace {

const date::time_zone* buscarEnBase(std::string_view nombre) {
  if (!nombreZonaAceptable(nombre)) return nullptr;
  try {
    return date::locate_zone(nombre);
  } catch (const std::exception&) {
    // Unknown name, or no zone database on this machine.
    return nullptr;
  }
}

}  // namespace

ZonaEmpresa loadEmpresaLocation(std::string_view nombre) {
  nombre = recortarEspacios(nombre);
  if (nombre.empty()) nombre = kZonaPredeterminada;
  if (const auto* tz = buscarEnBase(nombre)) return ZonaEmpresa::deBase(tz);
  if (auto fija = buscarZonaFija(nombre)) return *fija;
  return zonaRespaldoVET();
}

}  // namespace tarvo
