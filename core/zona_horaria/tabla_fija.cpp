/*
 * Answers zone names from a small constant table, which loadEmpresaLocation asks once the database
 * lookup has found nothing; "america/bogota" finds the Bogota entry at -5 h.
 */
#include "core/zona_horaria/tabla_fija.h"

#include <array>

#include "platform/texto.h"

namespace tarvo {

namespace {

using std::chrono::hours;
using std::chrono::seconds;

struct ZonaFija {
  std::string_view nombre;
  seconds offset;
};

constexpr std::array<ZonaFija, 14> kTabla{{
    {"America/Caracas", hours(-4)},
    {"America/La_Paz", hours(-4)},
    {"America/Santiago", hours(-4)},
    {"America/Santo_Domingo", hours(-4)},
    {"America/Bogota", hours(-5)},
    {"America/Lima", hours(-5)},
    {"America/Panama", hours(-5)},
    {"America/Guayaquil", hours(-5)},
    {"America/Mexico_City", hours(-6)},
    {"America/Argentina/Buenos_Aires", hours(-3)},
    {"America/Montevideo", hours(-3)},
    {"America/Sao_Paulo", hours(-3)},
    {"Europe/Madrid", hours(1)},
    {"UTC", hours(0)},
}};

}  // namespace

std::optional<ZonaEmpresa> buscarZonaFija(std::string_view nombre) {
  // The zone gets the table's spelling, not the argument: ZonaEmpresa keeps only a view of the
  // name, and the table's literals live as long as the program.
  for (const auto& z : kTabla)
    if (igualSinMayusculas(z.nombre, nombre)) return ZonaEmpresa::fija(z.nombre, z.offset);
  return std::nullopt;
}

ZonaEmpresa zonaRespaldoVET() { return ZonaEmpresa::fija("VET", hours(-4)); }

}  // namespace tarvo
