/*
 * Escapes the searched text in two layers and joins the conditions into one parenthesised
 * or-filter. The pattern layer must run before the quoting layer, since the backslashes it adds
 * have to be doubled by the quotes.
 */
#include "pos/historial/filtro_busqueda.h"

#include <cctype>

#include "pos/clientes/texto_busqueda.h"

namespace tarvo::pos {

std::string operandoFiltro(std::string_view valor) {
  if (valor.find_first_of(",()\":\\") == std::string_view::npos) return std::string(valor);
  std::string r = "\"";
  for (char c : valor) {
    if (c == '\\' || c == '"') r.push_back('\\');
    r.push_back(c);
  }
  r.push_back('"');
  return r;
}

bool esUUID(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool guion = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast keeps isxdigit defined for bytes above 127, which a signed char would pass as
    // negative.
    if (guion ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

namespace {

// "%" and "_" match only themselves inside ilike; the backslash that says
// so is then quoted by operandoFiltro.
std::string literalLike(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c == '%' || c == '_' || c == '\\') r.push_back('\\');
    r.push_back(c);
  }
  return r;
}

}  // namespace

std::string filtroBusquedaHistorial(std::string_view f) {
  // Searching 5% gives 5\% from literalLike, then *5\%* with the wildcards, and the backslash
  // makes operandoFiltro return "*5\\%*", quotes included.
  const std::string contiene = operandoFiltro("*" + literalLike(f) + "*");
  std::string filtro = "(cliente_nombre.imatch." + operandoFiltro(patronBusquedaSinAcentos(f)) +
                       ",numero_orden.ilike." + contiene + ",numero_documento.ilike." + contiene +
                       ",id_pos.ilike." + contiene;
  if (esUUID(f)) filtro += ",id.eq." + std::string(f);
  return filtro + ")";
}

}  // namespace tarvo::pos
