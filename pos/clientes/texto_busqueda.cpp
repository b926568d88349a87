#include "pos/clientes/texto_busqueda.h"

#include <cstdint>

#include "core/texto/minusculas.h"
#include "core/texto/utf8.h"
#include "platform/texto.h"

namespace tarvo::pos {

namespace {

// The lower-case marked vowels and ñ, with the letter each folds to
// (U+00E0..U+00FC); 0 where the character stays ("å", "æ", "ç", "ð", ...).
constexpr char kPliegue[] = {
    'a', 'a', 'a', 'a', 'a', 0,   0,   0,    // à á â ã ä å æ ç
    'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // è é ê ë ì í î ï
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,    // ð ñ ò ó ô õ ö ÷
    0,   'u', 'u', 'u', 'u',                 // ø ù ú û ü
};

char32_t plegar(char32_t cp) {
  if (cp >= 0xE0 && cp <= 0xFC && kPliegue[cp - 0xE0]) return static_cast<char32_t>(kPliegue[cp - 0xE0]);
  return cp;
}

// The class each letter stands for in the pattern; null for the others.
const char* claseDe(char32_t cp) {
  static constexpr const char* kA = "[aáàäâAÁÀÄÂ]";
  static constexpr const char* kE = "[eéèëêEÉÈËÊ]";
  static constexpr const char* kI = "[iíìïîIÍÌÏÎ]";
  static constexpr const char* kN = "[nñNÑ]";
  static constexpr const char* kO = "[oóòöôOÓÒÖÔ]";
  static constexpr const char* kU = "[uúùüûUÚÙÜÛ]";
  switch (cp) {
    case U'a': case U'A': case U'À': case U'Á': case U'Â': case U'Ä': case U'à': case U'á': case U'â': case U'ä':
      return kA;
    case U'e': case U'E': case U'È': case U'É': case U'Ê': case U'Ë': case U'è': case U'é': case U'ê': case U'ë':
      return kE;
    case U'i': case U'I': case U'Ì': case U'Í': case U'Î': case U'Ï': case U'ì': case U'í': case U'î': case U'ï':
      return kI;
    case U'n': case U'N': case U'Ñ': case U'ñ':
      return kN;
    case U'o': case U'O': case U'Ò': case U'Ó': case U'Ô': case U'Ö': case U'ò': case U'ó': case U'ô': case U'ö':
      return kO;
    case U'u': case U'U': case U'Ù': case U'Ú': case U'Û': case U'Ü': case U'ù': case U'ú': case U'û': case U'ü':
      return kU;
    default:
      return nullptr;
  }
}

constexpr std::string_view kMetacaracteres = "$()*+.?[\\]^{|}";

}  // namespace

void normalizarTextoBusqueda(std::string_view texto, std::string& destino) {
  transformarUtf8(destino, recortarEspacios(texto),
                  [](std::string& out, char32_t cp) { escribirPuntoUtf8(out, plegar(minusculaPunto(cp))); });
}

std::string normalizarTextoBusqueda(std::string_view texto) {
  std::string out;
  normalizarTextoBusqueda(texto, out);
  return out;
}

std::string patronBusquedaSinAcentos(std::string_view texto) {
  std::string patron;
  transformarUtf8(patron, recortarEspacios(texto), [](std::string& out, char32_t cp) {
    if (cp < 0x80 && kMetacaracteres.find(static_cast<char>(cp)) != std::string_view::npos) {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (const char* clase = claseDe(cp)) {
      out += clase;
    } else {
      escribirPuntoUtf8(out, cp);
    }
  });
  return patron;
}

}  // namespace tarvo::pos
