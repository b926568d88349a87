/*
 * Turns the stored stamp into the query's lower bound and formats new stamps. Stored text is
 * trimmed, read as a UTC instant, moved back and formatted again; unreadable text yields an empty
 * result.
 */
#include "sync/bajada/marca.h"

#include <date/date.h>
#include <fmt/format.h>

#include "core/nube/destino.h"
#include "core/zona_horaria/lectura_marca.h"
#include "platform/texto.h"
#include "platform/registro.h"

namespace tarvo::sync::bajada {

namespace {

using namespace std::chrono;

constexpr std::string_view kFormaSqlite = "YYYY-MM-DD HH:MM:SS";

std::optional<date::sys_seconds> leerGuardada(std::string_view s) {
  auto m = leerMarca(s);
  if (!m) return std::nullopt;
  const date::sys_seconds medianoche{m->dia.time_since_epoch()};
  // Local time minus its offset gives UTC: 10:07:09 at -04:00 is 14:07:09.
  if (m->tipo == MarcaLeida::Tipo::ConOffset) return medianoche + m->hora - m->offset;
  // Without an offset only SQLite's own form, which is UTC.
  if (m->tipo == MarcaLeida::Tipo::SinOffset && s.size() == kFormaSqlite.size() && s[10] == ' ')
    return medianoche + m->hora;
  return std::nullopt;
}

}  // namespace

std::string marcaUTC(system_clock::time_point t) {
  // Fractions are floored, so the stamp is never later than the instant given.
  return date::format("%FT%TZ", date::floor<seconds>(t));
}

std::string formatearUltimaSync(std::string_view guardada) {
  const std::string_view s = recortarEspacios(guardada);
  if (s.empty()) return {};
  auto t = leerGuardada(s);
  if (!t) {
    logf("[SyncInward] Marca de tiempo previa '{}' irreconocible ({}). Se forzará descarga completa.", guardada,
         "no es RFC 3339 ni " + std::string(kFormaSqlite));
    return {};
  }
  // A stored "2026-03-05 14:07:09" becomes 2026-03-05T14:05:09Z before escaping.
  return nube::escaparConsulta(marcaUTC(*t - minutes(2)));
}

}  // namespace tarvo::sync::bajada
