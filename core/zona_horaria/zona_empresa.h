#pragma once
// The company's time zone: a zone of the system database with its full rules,
// or a fixed offset when the database does not know the name.
#include <date/tz.h>

#include <chrono>
#include <string_view>

namespace tarvo {

inline constexpr std::string_view kZonaPredeterminada = "America/Caracas";

class ZonaEmpresa {
 public:
  static ZonaEmpresa deBase(const date::time_zone* tz) { return ZonaEmpresa(tz, tz->name(), {}); }
  // `nombre` must outlive the zone: the table's names and literals do.
  static ZonaEmpresa fija(std::string_view nombre, std::chrono::seconds offset) {
    return ZonaEmpresa(nullptr, nombre, offset);
  }

  std::string_view nombre() const { return nombre_; }
  bool esFija() const { return tz_ == nullptr; }

  // Offset from UTC at that instant.
  std::chrono::seconds offsetEn(date::sys_seconds t) const;
  // A wall-clock time of the zone as an instant; a time skipped by a
  // daylight-saving change gives the instant the change happens.
  date::sys_seconds aUTC(date::local_seconds t) const;

 private:
  ZonaEmpresa(const date::time_zone* tz, std::string_view nombre, std::chrono::seconds offset)
      : tz_(tz), nombre_(nombre), fijo_(offset) {}

  const date::time_zone* tz_;
  std::string_view nombre_;
  std::chrono::seconds fijo_;
};

// Only names shaped like IANA names are looked up: the database is a folder of
// files, and a name such as "../x" or "/etc/x" must never reach it.
bool nombreZonaAceptable(std::string_view nombre);

// The zone of the system database with exactly this name, or null (no
// fallback table: the drawn pages then print the machine's local time).
const date::time_zone* zonaDeBase(std::string_view nombre);

// Database by name, then the fixed table (case ignored), then "VET" at -04:00.
// An empty name means America/Caracas. Never fails.
ZonaEmpresa loadEmpresaLocation(std::string_view nombre);

}  // namespace tarvo
