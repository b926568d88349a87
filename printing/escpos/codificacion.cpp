#include "printing/escpos/codificacion.h"

#include <cstdint>

namespace tarvo {

namespace {

constexpr char32_t kReemplazo = 0xFFFD;

// The next character of `s` from `i`, advancing `i` past it.
char32_t siguiente(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int resto;
  char32_t cp;
  uint8_t min2 = 0x80, max2 = 0xBF;  // the second byte's range, narrower for some leads
  if (c >= 0xC2 && c <= 0xDF) {
    resto = 1, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    resto = 2, cp = c & 0x0F;
    if (c == 0xE0) min2 = 0xA0;
    if (c == 0xED) max2 = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    resto = 3, cp = c & 0x07;
    if (c == 0xF0) min2 = 0x90;
    if (c == 0xF4) max2 = 0x8F;  // nothing above U+10FFFF
  } else {
    ++i;
    return kReemplazo;
  }
  std::size_t j = i + 1;
  for (int k = 0; k < resto; ++k, ++j) {
    const uint8_t lo = k == 0 ? min2 : 0x80, hi = k == 0 ? max2 : 0xBF;
    if (j >= s.size() || b(j) < lo || b(j) > hi) {
      // The valid beginning read so far is one replacement; the byte that
      // broke it starts afresh.
      i = j;
      return kReemplazo;
    }
    cp = (cp << 6) | (b(j) & 0x3F);
  }
  i = j;
  return cp;
}

constexpr int kNada = -1;

// The byte for one character, or kNada.
int byteDe(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  switch (c) {
    case U'¡': case U'¿': return kNada;
    case U'á': case U'à': case U'â': case U'ä': return 0xA0;
    case U'é': case U'è': case U'ê': case U'ë': return 0x82;
    case U'í': case U'ì': case U'î': case U'ï': return 0xA1;
    case U'ó': case U'ò': case U'ô': case U'ö': return 0xA2;
    case U'ú': case U'ù': case U'û': case U'ü': return 0xA3;
    case U'ñ': return 0xA4;
    case U'Ñ': return 0xA5;
    case U'À': case U'Á': case U'Â': case U'Ä': return 'A';
    case U'È': case U'É': case U'Ê': case U'Ë': return 'E';
    case U'Ì': case U'Í': case U'Î': case U'Ï': return 'I';
    case U'Ò': case U'Ó': case U'Ô': case U'Ö': return 'O';
    case U'Ù': case U'Ú': case U'Û': case U'Ü': return 'U';
    case U'ª': return 'a';
    case U'«': case U'»': case U'\u201C': case U'\u201D': return '"';
    case U'\u2018': case U'\u2019': return '\'';
    case U'\u2013': case U'\u2014': return '-';
    case U'°': case U'º': return '.';
    default: return ' ';
  }
}

}  // namespace

std::string encodeESCPOS(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    if (int b = byteDe(siguiente(texto, i)); b != kNada) r.push_back(static_cast<char>(b));
  }
  return r;
}

}  // namespace tarvo
