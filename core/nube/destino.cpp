/*
 * Normalises the cloud address and key, and escapes values for use in a query. Both escaping
 * functions share `escapar` and differ in how a blank is written.
 */
#include "core/nube/destino.h"

namespace tarvo::nube {

DestinoNube destinoNube(std::string_view supabaseUrl, std::string_view supabaseKey) {
  // Trailing slashes go because callers append paths that begin with "/".
  DestinoNube d{recortar(supabaseUrl), recortar(supabaseKey)};
  while (!d.url.empty() && d.url.back() == '/') d.url.pop_back();
  return d;
}

Error errorNubeNoConfigurada() {
  return Error{"error de red: nube no configurada (supabase_url o supabase_key vacío)", TipoError::Red};
}

namespace {

// Works byte by byte, so "ñ" in UTF-8 becomes "%C3%B1" and "a b" becomes "a%20b" or "a+b". The
// bytes are read as unsigned because a negative value would index outside `kHex`.
std::string escapar(std::string_view valor, bool blancoComoMas) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(valor.size());
  for (unsigned char c : valor) {
    if (blancoComoMas && c == ' ') {
      r.push_back('+');
      continue;
    }
    bool libre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~';
    if (libre) {
      r.push_back(static_cast<char>(c));
    } else {
      r.push_back('%');
      r.push_back(kHex[c >> 4]);
      r.push_back(kHex[c & 0xF]);
    }
  }
  return r;
}

}  // namespace

std::string escaparConsulta(std::string_view valor) { return escapar(valor, false); }

std::string escaparConsultaFormulario(std::string_view valor) { return escapar(valor, true); }

}  // namespace tarvo::nube
