/*
 * Turns stored stamp text into an instant with its zone, and such an instant back into text.
 * Parsing hands the trimmed text to leerMarca and brings its three kinds of result to UTC;
 * rendering adds the zone's offset at that instant and splits the sum into calendar fields.
 * Normalising and the range test parse first and render after, so they work on the company's date
 * whatever offset the text carried. The overloads that take a zone name load the zone and pass on
 * to those that take a loaded one.
 */
#include "core/zona_horaria/marcas_tiempo.h"

#include <fmt/format.h>

#include <cstdlib>

#include "core/zona_horaria/lectura_marca.h"
#include "platform/texto.h"

namespace tarvo {

namespace {

using namespace std::chrono;

std::string textoOffset(seconds offset) {
  const auto s = offset.count();
  // The sign is written apart, so the divisions work on the absolute value: -12600 s becomes
  // 12600, then 3 hours and 1800 / 60 = 30 minutes, "-03:30".
  const auto a = std::llabs(s);
  return fmt::format("{}{:02}:{:02}", s < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
}

}  // namespace

std::string formatOffsetRFC3339(const ZonaEmpresa& zona, date::sys_seconds t) {
  return textoOffset(zona.offsetEn(t));
}

std::string marcaRFC3339(const InstanteEmpresa& t) {
  const auto offset = t.offset();
  // The same offset moves the clock and forms the suffix, so the two agree. 02:00 UTC at -4 h
  // becomes 22:00 of the day before, followed by "-04:00".
  const auto local = date::local_seconds{t.utc.time_since_epoch() + offset};
  const auto dia = date::floor<date::days>(local);
  const date::year_month_day ymd{dia};
  const date::hh_mm_ss hms{local - dia};
  auto texto = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                           static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hms.hours().count(),
                           hms.minutes().count(), hms.seconds().count());
  texto += offset == seconds(0) ? std::string("Z") : textoOffset(offset);
  return texto;
}

std::string fechaEmpresa(const InstanteEmpresa& t) {
  const date::year_month_day ymd{date::floor<date::days>(t.local())};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

std::optional<InstanteEmpresa> parseTimestampUTCOrEmpresa(std::string_view texto, std::string_view zona) {
  texto = recortarEspacios(texto);
  if (texto.empty()) return std::nullopt;
  return parseTimestampUTCOrEmpresa(texto, loadEmpresaLocation(zona));
}

std::optional<InstanteEmpresa> parseTimestampUTCOrEmpresa(std::string_view texto, const ZonaEmpresa& z) {
  texto = recortarEspacios(texto);
  if (texto.empty()) return std::nullopt;
  const auto leida = leerMarca(texto);
  if (!leida) return std::nullopt;
  const date::sys_seconds medianoche{leida->dia.time_since_epoch()};
  switch (leida->tipo) {
    case MarcaLeida::Tipo::ConOffset:
      // The written offset is subtracted to reach UTC: 10:00-04:00 is 10:00 - (-4 h) = 14:00 UTC.
      return InstanteEmpresa{medianoche + leida->hora - leida->offset, leida->fraccion, z};
    case MarcaLeida::Tipo::SinOffset:
      return InstanteEmpresa{medianoche + leida->hora, leida->fraccion, z};
    case MarcaLeida::Tipo::SoloFecha:
      // Only a bare date needs the zone's rules to find its instant: midnight in a zone at -4 h is
      // 04:00 UTC of the same date.
      return InstanteEmpresa{z.aUTC(date::local_seconds{leida->dia.time_since_epoch()}), {}, z};
  }
  return std::nullopt;
}

// The zone is loaded only for a stamp there is to read.
std::string normalizarTimestampEmpresa(std::string_view texto, std::string_view zona) {
  texto = recortarEspacios(texto);
  if (texto.empty()) return {};
  return normalizarTimestampEmpresa(texto, loadEmpresaLocation(zona));
}

std::string normalizarTimestampEmpresa(std::string_view texto, const ZonaEmpresa& zona) {
  texto = recortarEspacios(texto);
  if (texto.empty()) return {};
  if (auto t = parseTimestampUTCOrEmpresa(texto, zona)) return marcaRFC3339(*t);
  return std::string(texto);
}

bool timestampEnRangoEmpresa(std::string_view texto, std::string_view desde, std::string_view hasta,
                             std::string_view zona) {
  if (desde.empty() || hasta.empty() || recortarEspacios(texto).empty()) return true;
  return timestampEnRangoEmpresa(texto, desde, hasta, loadEmpresaLocation(zona));
}

bool timestampEnRangoEmpresa(std::string_view texto, std::string_view desde, std::string_view hasta,
                             const ZonaEmpresa& zona) {
  if (desde.empty() || hasta.empty()) return true;
  auto t = parseTimestampUTCOrEmpresa(texto, zona);
  if (!t) return true;
  const auto fecha = fechaEmpresa(*t);
  // Text order is date order only while the bounds are YYYY-MM-DD like fecha. A desde of
  // "2024-05-01 00:00" sorts after "2024-05-01" and would leave that day out. Both ends belong to
  // the range.
  return desde <= fecha && fecha <= hasta;
}

}  // namespace tarvo
