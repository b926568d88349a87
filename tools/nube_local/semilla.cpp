#include "tools/nube_local/semilla.h"

#include <fstream>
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
  if (n.empty() || (n[0] >= '0' && n[0] <= '9')) return false;
  for (char c : n)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

Resultado<Anuncio> cargarSemilla(NubeLocal& nube, const Json& semilla) {
  if (!semilla.is_object()) return invalida("se esperaba un objeto JSON");
  auto tablas = semilla.find("tablas");
  if (tablas == semilla.end() || !tablas->is_object()) return invalida("falta el objeto «tablas»");
  for (const auto& [tabla, filas] : tablas->items()) {
    if (!filas.is_array()) return invalida("la tabla «" + tabla + "» no es una lista");
    for (const auto& f : filas)
      if (!f.is_object()) return invalida("la tabla «" + tabla + "» tiene una fila que no es un objeto");
  }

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
      if (!valor.is_string() || valor.get<std::string>().find_first_of("\r\n") != std::string::npos)
        return invalida("el anuncio «" + nombre + "» debe ser un texto de una línea");
      anuncio.emplace_back(nombre, valor.get<std::string>());
    }
  }

  for (const auto& [tabla, filas] : tablas->items()) nube.insertar(tabla, filas);
  for (const auto& c : cuentas) nube.agregarUsuario(c["correo"], c["contrasena"], c["id"]);
  return anuncio;
}

Resultado<Anuncio> cargarArchivoSemilla(NubeLocal& nube, const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return fallo("no se pudo leer la semilla " + ruta, TipoError::NoEncontrado);
  std::ostringstream texto;
  texto << f.rdbuf();
  Json semilla = Json::parse(texto.str(), nullptr, false);
  if (semilla.is_discarded()) return invalida(ruta + " no es JSON válido");
  auto r = cargarSemilla(nube, semilla);
  if (!r) return fallo(r.error().envolver(ruta));
  return r;
}

}  // namespace tarvo::nube_local
