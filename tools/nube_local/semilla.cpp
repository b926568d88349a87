#include "tools/nube_local/semilla.h"

#include <ctime>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace tarvo::nube_local {

namespace {

std::unexpected<Error> invalida(const std::string& motivo) {
  return fallo("semilla inválida: " + motivo, TipoError::Validacion);
}

bool textoNoVacio(const Json& j, const char* campo) {
  auto it = j.find(campo);
  return it != j.end() && it->is_string() && !it->get<std::string>().empty();
}

// Printed as NOMBRE=valor lines, read back by scripts.
bool nombreDeAnuncio(const std::string& n) {
  // DEMO_PIN passes; 2PIN and demo do not.
  if (n.empty() || (n[0] >= '0' && n[0] <= '9')) return false;
  for (char c : n)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// "@hoy 10:30" or "@ayer 21:15": that time of the day the stand-in starts
// (or the day before) by the machine's calendar, which is the one the
// screens' "Hoy" uses, at the demo company's offset (Caracas, -04:00).
// "@jornada" is the company's business date as the stand-in starts (hours
// before 06:00 count to the day before), and "@jornada 10:30" that time of
// it: the date the till's closing screens open on, whatever the hour.
std::optional<std::string> fechaRelativa(const std::string& v) {
  // Both shifts are in seconds, to be added to or taken from a `time_t`.
  constexpr long kDesfaseCaracas = -4 * 3600;
  constexpr long kCambioDeDia = 6 * 3600;
  // Stays -1 unless the text starts with "@hoy " or "@ayer ", so 0 can mean today.
  int diasAtras = -1;
  bool jornada = false;
  std::string resto;
  if (v.rfind("@hoy ", 0) == 0) diasAtras = 0, resto = v.substr(5);
  else if (v.rfind("@ayer ", 0) == 0) diasAtras = 1, resto = v.substr(6);
  else if (v == "@jornada" || v.rfind("@jornada ", 0) == 0) jornada = true, resto = v.size() > 8 ? v.substr(9) : "";
  // Ordinary text ends here, and the caller keeps it as it is.
  if (diasAtras < 0 && !jornada) return std::nullopt;
  const bool conHora = !(jornada && resto.empty());
  if (conHora) {
    // The hour needs two digits: "@hoy 9:30" is not converted and stays in the row as written.
    if (resto.size() != 5 || resto[2] != ':') return std::nullopt;
    for (std::size_t i : {0u, 1u, 3u, 4u})
      if (resto[i] < '0' || resto[i] > '9') return std::nullopt;
  }
  std::time_t t = std::time(nullptr);
  std::tm dia{};
  if (jornada) {
    // At 09:00 UTC it is 05:00 in Caracas; six hours less is 23:00 of the day before, so the date
    // is yesterday's. At 10:00 UTC the result is 00:00 of the current day. `gmtime_r` then reads
    // the shifted time without adding the machine's own zone.
    const std::time_t enCaracas = t + kDesfaseCaracas - kCambioDeDia;
    gmtime_r(&enCaracas, &dia);
  } else {
    localtime_r(&t, &dia);
    // On the 1st, "@ayer" gives day 0 here, which `mktime` below turns into the last day of the
    // previous month.
    dia.tm_mday -= diasAtras;
    dia.tm_hour = 12;  // away from a daylight-saving change
    std::mktime(&dia);
  }
  char texto[40];
  if (conHora)
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%s:00-04:00", dia.tm_year + 1900, dia.tm_mon + 1, dia.tm_mday,
                  resto.c_str());
  else
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02d", dia.tm_year + 1900, dia.tm_mon + 1, dia.tm_mday);
  return std::string(texto);
}

// Works on its own copy, so the seed is left unchanged. Only a row's direct text values are
// converted; texts inside nested objects or lists stay as they are.
Json conFechasRelativas(Json filas) {
  for (auto& f : filas)
    for (auto& [k, v] : f.items())
      if (v.is_string())
        if (auto fecha = fechaRelativa(v.get<std::string>())) v = *fecha;
  return filas;
}

}  // namespace

// Every return with an error comes before the first insertion, which is what keeps a bad seed from
// being half loaded; a new check belongs above that point. The rows are checked even when
// `conFilas` is false.
Resultado<Anuncio> cargarSemilla(NubeLocal& nube, const Json& semilla, bool conFilas) {
  if (!semilla.is_object()) return invalida("se esperaba un objeto JSON");
  auto tablas = semilla.find("tablas");
  if (tablas == semilla.end() || !tablas->is_object()) return invalida("falta el objeto «tablas»");
  for (const auto& [tabla, filas] : tablas->items()) {
    if (!filas.is_array()) return invalida("la tabla «" + tabla + "» no es una lista");
    for (const auto& f : filas)
      if (!f.is_object()) return invalida("la tabla «" + tabla + "» tiene una fila que no es un objeto");
  }

  // Static so that `cuentas` can refer to it when the seed has no accounts, without copying the
  // list when it does.
  static const Json vacia = Json::array();
  const Json& cuentas = semilla.contains("cuentas") ? semilla["cuentas"] : vacia;
  if (!cuentas.is_array()) return invalida("«cuentas» no es una lista");
  for (const auto& c : cuentas)
    if (!c.is_object() || !textoNoVacio(c, "correo") || !textoNoVacio(c, "contrasena") || !textoNoVacio(c, "id"))
      return invalida("cada cuenta necesita «correo», «contrasena» e «id» de texto");

  Anuncio anuncio;
  if (auto a = semilla.find("anuncio"); a != semilla.end()) {
    if (!a->is_object()) return invalida("«anuncio» no es un objeto");
    for (const auto& [nombre, valor] : a->items()) {
      if (!nombreDeAnuncio(nombre)) return invalida("nombre de anuncio no válido: «" + nombre + "»");
      // A line break inside a value would start another line in the NOMBRE=valor output.
      if (!valor.is_string() || valor.get<std::string>().find_first_of("\r\n") != std::string::npos)
        return invalida("el anuncio «" + nombre + "» debe ser un texto de una línea");
      anuncio.emplace_back(nombre, valor.get<std::string>());
    }
  }

  if (conFilas)
    for (const auto& [tabla, filas] : tablas->items()) nube.insertar(tabla, conFechasRelativas(filas));
  // Runs with or without `conFilas`, as the accounts are not among the rows.
  for (const auto& c : cuentas) nube.agregarUsuario(c["correo"], c["contrasena"], c["id"]);
  return anuncio;
}

Resultado<Anuncio> cargarArchivoSemilla(NubeLocal& nube, const std::string& ruta, bool conFilas) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return fallo("no se pudo leer la semilla " + ruta, TipoError::NoEncontrado);
  std::ostringstream texto;
  texto << f.rdbuf();
  // The last argument turns exceptions off, so bad text, an empty file included, comes back as a
  // discarded value.
  Json semilla = Json::parse(texto.str(), nullptr, false);
  if (semilla.is_discarded()) return invalida(ruta + " no es JSON válido");
  auto r = cargarSemilla(nube, semilla, conFilas);
  // The messages of `cargarSemilla` do not say which file was read, so the path is added here.
  if (!r) return fallo(r.error().envolver(ruta));
  return r;
}

}  // namespace tarvo::nube_local
