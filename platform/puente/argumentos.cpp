#include "platform/puente/argumentos.h"

#include "platform/texto.h"

namespace tarvo::puente {

namespace {

constexpr const char* kNoEsLista = "los argumentos deben ser una lista JSON";

// Deepest nesting of arrays and objects, outside strings. Stops counting past
// the limit: the parser never sees such a body.
bool anidamientoPermitido(std::string_view s) {
  int nivel = 0;
  bool enTexto = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (enTexto) {
      if (c == '\\') ++i;
      else if (c == '"') enTexto = false;
      continue;
    }
    if (c == '"') enTexto = true;
    else if (c == '[' || c == '{') {
      if (++nivel > kMaxAnidamiento) return false;
    } else if (c == ']' || c == '}') {
      --nivel;
    }
  }
  return true;
}

}  // namespace

Resultado<Json> leerArgumentos(std::string_view cuerpo) {
  if (!anidamientoPermitido(cuerpo))
    return fallo("los argumentos anidan más de " + std::to_string(kMaxAnidamiento) + " niveles",
                 TipoError::Validacion);
  if (recortarEspacios(cuerpo).empty()) return fallo(kNoEsLista, TipoError::Validacion);
  // NaN, 1e309 and bytes that are not UTF-8 do not parse either.
  Json args = Json::parse(cuerpo, nullptr, false);
  if (args.is_discarded()) return fallo("el cuerpo no es JSON válido", TipoError::Validacion);
  if (!args.is_array()) return fallo(kNoEsLista, TipoError::Validacion);
  return args;
}

std::string acotarTexto(std::string texto, std::size_t max) {
  for (char& c : texto)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  if (texto.size() <= max) return texto;
  std::size_t corte = max;
  // Back up to the first byte of a UTF-8 sequence.
  while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;
  texto.resize(corte);
  texto += "…";
  return texto;
}

}  // namespace tarvo::puente
