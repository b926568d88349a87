#include "core/texto/minusculas.h"

#include <cstdint>

namespace tarvo {

namespace {

char32_t minuscula(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;  // À..Þ, but not ×
  if (c == 0x130) return U'i';
  if (c >= 0x100 && c <= 0x137) return c % 2 == 0 ? c + 1 : c;
  if (c >= 0x139 && c <= 0x148) return c % 2 == 1 ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c % 2 == 0 ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return c % 2 == 1 ? c + 1 : c;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  return c;
}

// Length of the valid sequence at `s[i]` with its code point, or 0.
int leer(std::string_view s, std::size_t i, char32_t& c) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char p = b(i);
  int n = p < 0x80 ? 1 : (p >> 5) == 0x6 ? 2 : (p >> 4) == 0xE ? 3 : (p >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  c = n == 1 ? p : n == 2 ? (p & 0x1F) : n == 3 ? (p & 0x0F) : (p & 0x07);
  for (int k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  static constexpr char32_t kMinimo[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimo[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

void escribir(std::string& r, char32_t c) {
  if (c < 0x80) {
    r.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    r.push_back(static_cast<char>(0xC0 | (c >> 6)));
    r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    r.push_back(static_cast<char>(0xE0 | (c >> 12)));
    r.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    r.push_back(static_cast<char>(0xF0 | (c >> 18)));
    r.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    r.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string minusculasUnicode(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = 0;
    int n = leer(s, i, c);
    if (n == 0) {
      r.push_back(s[i++]);
      continue;
    }
    escribir(r, minuscula(c));
    i += n;
  }
  return r;
}

namespace {

// The capitals (beyond ASCII) that fold to each lower-case letter, read off
// the table once so that long names cost one look per letter.
const std::vector<char32_t>& mayusculasDe(char32_t c) {
  static const auto tabla = [] {
    std::vector<std::vector<char32_t>> t(0x460);  // past the highest lower-case letter
    for (char32_t m = 0xC0; m < 0x430; ++m)
      if (const char32_t l = minuscula(m); l != m && l < t.size()) t[l].push_back(m);
    return t;
  }();
  static const std::vector<char32_t> ninguna;
  return c < tabla.size() ? tabla[c] : ninguna;
}

}  // namespace

std::vector<std::string> formasQuePliegan(std::string_view plegado, std::size_t maximo) {
  std::vector<std::string> r{std::string()};
  std::vector<std::string> piezas;
  for (std::size_t i = 0; i < plegado.size();) {
    char32_t c = 0;
    const int n = leer(plegado, i, c);
    piezas.assign(1, std::string(plegado.substr(i, n == 0 ? 1 : n)));
    i += n == 0 ? 1 : n;
    // The capitals that fold to it; an ASCII one is lower case already in SQL,
    // and of the others only İ folds to an ASCII letter.
    if (n == 1 && c == U'i') escribir(piezas.emplace_back(), 0x130);
    if (n > 1)
      for (const char32_t m : mayusculasDe(c)) escribir(piezas.emplace_back(), m);
    if (r.size() * piezas.size() > maximo) return {};
    if (piezas.size() == 1) {
      // Most letters have one form: grow every text in place.
      for (auto& a : r) a += piezas[0];
      continue;
    }
    std::vector<std::string> siguientes;
    siguientes.reserve(r.size() * piezas.size());
    for (const auto& a : r)
      for (const auto& p : piezas) siguientes.push_back(a + p);
    r = std::move(siguientes);
  }
  return r;
}

}  // namespace tarvo
