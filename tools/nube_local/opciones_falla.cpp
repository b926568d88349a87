#include "tools/nube_local/opciones_falla.h"

#include <cctype>
#include <charconv>

namespace tarvo::nube_local {

namespace {

std::string_view recortar(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool entero(std::string_view s, int& n) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The whole text must be used up, so "12a" fails, and so does a number too big for an int. `n`
  // may already be written when this returns false.
  return ec == std::errc() && p == s.data() + s.size();
}

bool soloMayusculas(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

}  // namespace

Resultado<FallaDeRuta> leerFalla(std::string_view entrada) {
  const std::string_view e = recortar(entrada);
  auto mal = [&](const char* por) {
    return fallo("falla no válida \"" + std::string(e) + "\": " + por +
                 " (se espera \"METODO /ruta=CLASE[xVECES]\", CLASE un estado HTTP, corte, tragar o reusada)");
  };
  // The last "=" and the first blank are the cuts, so a path may itself hold "=". "POST
  // /rest/v1/sedes=503x2" gives POST, /rest/v1/sedes and "503x2".
  const auto igual = e.rfind('=');
  const auto blanco = e.find(' ');
  if (igual == std::string_view::npos || blanco == std::string_view::npos || blanco > igual)
    return mal("falta el método, la ruta o la clase");
  FallaDeRuta f;
  f.metodo = std::string(e.substr(0, blanco));
  f.ruta = std::string(recortar(e.substr(blanco + 1, igual - blanco - 1)));
  if (!soloMayusculas(f.metodo)) return mal("el método va en mayúsculas");
  if (f.ruta.empty() || f.ruta.front() != '/' || f.ruta.find(' ') != std::string::npos)
    return mal("la ruta empieza por /");
  std::string_view clase = e.substr(igual + 1);
  // With no "x" the count stays at -1, until removed. "503x2" sets it to 2 and leaves "503" as the
  // class; a lone leading "x" is not a count and ends as an unknown class.
  if (auto x = clase.rfind('x'); x != std::string_view::npos && x > 0) {
    if (!entero(clase.substr(x + 1), f.falla.veces) || f.falla.veces < 1) return mal("VECES es un entero positivo");
    clase = clase.substr(0, x);
  }
  int estado = 0;
  if (clase == "corte") {
    f.falla.cortarConexion = true;
  } else if (clase == "tragar") {
    f.falla.tragarRespuesta = true;
  } else if (clase == "reusada") {
    f.falla.tragarRespuesta = true;
    f.falla.soloReusada = true;
  } else if (entero(clase, estado) && estado >= 100 && estado <= 599) {
    f.falla.estado = estado;
    f.falla.cuerpo = R"({"message":"falla inyectada"})";
  } else {
    return mal("clase desconocida");
  }
  return f;
}

Resultado<std::vector<FallaDeRuta>> leerFallasEntorno(std::string_view valor) {
  std::vector<FallaDeRuta> r;
  while (!valor.empty()) {
    const auto pc = valor.find(';');
    const std::string_view e = recortar(valor.substr(0, pc));
    valor = pc == std::string_view::npos ? std::string_view() : valor.substr(pc + 1);
    if (e.empty()) continue;
    auto f = leerFalla(e);
    if (!f) return fallo(f.error());
    r.push_back(std::move(*f));
  }
  return r;
}

}  // namespace tarvo::nube_local
