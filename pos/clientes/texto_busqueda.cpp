#include "pos/clientes/texto_busqueda.h"

#include <glib.h>

#include <cstdint>

#include "platform/texto.h"

namespace tarvo::pos {

namespace {

// One code point read from UTF-8; `valido` is false for a byte that starts
// no well-formed sequence, which is then taken alone and copied as it is.
struct Punto {
  char32_t cp = 0;
  std::size_t largo = 1;
  bool valido = false;
};

Punto leerPunto(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return {c, 1, true};
  std::size_t n;
  char32_t cp, minimo;
  if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, minimo = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, minimo = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, minimo = 0x10000;
  } else {
    return {};
  }
  if (i + n > s.size()) return {};
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, n, true};
}

void escribirPunto(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Calls `f(out, punto)` for every code point of `s`; invalid bytes are
// copied into `out` untouched.
template <class F>
void transformarEn(std::string& out, std::string_view s, F f) {
  out.clear();
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {  // the usual case, without decoding
      f(out, static_cast<char32_t>(s[i]));
      ++i;
      continue;
    }
    Punto p = leerPunto(s, i);
    if (p.valido) {
      f(out, p.cp);
    } else {
      out += s[i];
    }
    i += p.largo;
  }
}

template <class F>
std::string transformar(std::string_view s, F f) {
  std::string out;
  transformarEn(out, s, f);
  return out;
}

char32_t minuscula(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  return static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(cp)));
}

char32_t mayuscula(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
  return static_cast<char32_t>(g_unichar_toupper(static_cast<gunichar>(cp)));
}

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
  transformarEn(destino, recortarEspacios(texto),
                [](std::string& out, char32_t cp) { escribirPunto(out, plegar(minuscula(cp))); });
}

std::string normalizarTextoBusqueda(std::string_view texto) {
  std::string out;
  normalizarTextoBusqueda(texto, out);
  return out;
}

std::string mayusculasUnicode(std::string_view texto) {
  return transformar(texto, [](std::string& out, char32_t cp) { escribirPunto(out, mayuscula(cp)); });
}

std::string patronBusquedaSinAcentos(std::string_view texto) {
  return transformar(recortarEspacios(texto), [](std::string& out, char32_t cp) {
    if (cp < 0x80 && kMetacaracteres.find(static_cast<char>(cp)) != std::string_view::npos) {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (const char* clase = claseDe(cp)) {
      out += clase;
    } else {
      escribirPunto(out, cp);
    }
  });
}

}  // namespace tarvo::pos
