/*
 * Turns a semicolon-separated text into a list of faults, each tied to a method and a path.
 * leerFallas cuts and trims the entries, and leerUna splits each into method, path, class and
 * count.
 */
#include "tools/nube_local/fallas_texto.h"

#include <charconv>

#include "platform/texto.h"

namespace tarvo::nube_local {

namespace {

// The whole text must be the number, so "5a" fails. A minus sign parses, which is why callers
// check the range.
bool entero(std::string_view s, int& n) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && p == s.data() + s.size();
}

bool leerUna(std::string_view e, FallaRuta& f) {
  const auto blanco = e.find(' ');
  // The last equals sign splits the entry, so a path may hold one: "GET /a?b=1=503" gives /a?b=1
  // and 503.
  const auto igual = e.rfind('=');
  if (blanco == std::string_view::npos || igual == std::string_view::npos || igual < blanco) return false;
  f.metodo = std::string(e.substr(0, blanco));
  f.ruta = recortar(e.substr(blanco + 1, igual - blanco - 1));
  if (f.metodo.empty() || f.ruta.empty() || f.ruta.front() != '/') return false;
  std::string_view clase = e.substr(igual + 1);
  if (auto x = clase.find('x'); x != std::string_view::npos) {
    // "503x2" leaves 2 in veces and 503 as the class.
    if (!entero(clase.substr(x + 1), f.falla.veces) || f.falla.veces <= 0) return false;
    clase = clase.substr(0, x);
  }
  if (clase == "corte") {
    f.falla.cortarConexion = true;
  } else if (clase == "tragar") {
    f.falla.tragarRespuesta = true;
  } else if (!entero(clase, f.falla.estado) || f.falla.estado < 100 || f.falla.estado > 599) {
    return false;
  } else {
    f.falla.cuerpo = R"({"message":"falla inyectada"})";
  }
  return true;
}

}  // namespace

Resultado<std::vector<FallaRuta>> leerFallas(std::string_view texto) {
  std::vector<FallaRuta> r;
  while (!texto.empty()) {
    const auto fin = texto.find(';');
    const std::string entrada = recortar(texto.substr(0, fin));
    texto = fin == std::string_view::npos ? std::string_view() : texto.substr(fin + 1);
    // Blank entries are skipped, so a trailing semicolon does no harm.
    if (entrada.empty()) continue;
    FallaRuta f;
    if (!leerUna(entrada, f)) return fallo("falla no válida: \"" + entrada + "\" (se espera METODO /ruta=CLASE[xVECES])");
    r.push_back(std::move(f));
  }
  return r;
}

}  // namespace tarvo::nube_local
