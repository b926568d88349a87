#pragma once
// Stored timestamps read and rendered in the company's zone.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/zona_horaria/zona_empresa.h"

namespace tarvo {

// An instant together with the zone it is read in. Whole seconds and the
// fraction apart, so that years 0001 to 9999 fit.
struct InstanteEmpresa {
  date::sys_seconds utc;
  std::chrono::nanoseconds fraccion{0};  // [0, 1 s)
  ZonaEmpresa zona;

  std::chrono::seconds offset() const { return zona.offsetEn(utc); }
  date::local_seconds local() const { return date::local_seconds{utc.time_since_epoch() + offset()}; }
};

// RFC 3339 with whole seconds and the zone's offset, "Z" when it is zero:
// the stamp written into local records.
std::string marcaRFC3339(const InstanteEmpresa& t);

// The instant's date in its zone, YYYY-MM-DD.
std::string fechaEmpresa(const InstanteEmpresa& t);

// Offset text "±hh:mm"; UTC gives "+00:00", never "Z".
std::string formatOffsetRFC3339(const ZonaEmpresa& zona, date::sys_seconds t);

// Forms with an offset ("T" or a blank, fraction up to nine digits, Z, ±hh:mm,
// ±hhmm, a blank before ±hhmm after a blank), then the same without an offset
// and "YYYY-MM-DD hh:mm" as UTC, then a bare date as midnight in the zone.
std::optional<InstanteEmpresa> parseTimestampUTCOrEmpresa(std::string_view texto, std::string_view zona);
// The same in a zone already loaded, for loops over many stamps.
std::optional<InstanteEmpresa> parseTimestampUTCOrEmpresa(std::string_view texto, const ZonaEmpresa& zona);

// The stamp in the company zone; text that does not parse comes back trimmed.
std::string normalizarTimestampEmpresa(std::string_view texto, std::string_view zona);
std::string normalizarTimestampEmpresa(std::string_view texto, const ZonaEmpresa& zona);

// Whether the stamp's company date lies in [desde, hasta], compared as text.
// An empty bound or a stamp that does not parse counts as inside.
bool timestampEnRangoEmpresa(std::string_view texto, std::string_view desde, std::string_view hasta,
                             std::string_view zona);
bool timestampEnRangoEmpresa(std::string_view texto, std::string_view desde, std::string_view hasta,
                             const ZonaEmpresa& zona);

}  // namespace tarvo
