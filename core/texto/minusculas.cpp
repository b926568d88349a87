#include "core/texto/minusculas.h"

#include <glib.h>

#include <unordered_map>

#include "core/texto/utf8.h"

namespace tarvo {

char32_t minusculaPunto(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
  return static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(c)));
}

char32_t mayusculaPunto(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
  return static_cast<char32_t>(g_unichar_toupper(static_cast<gunichar>(c)));
}

std::string minusculasUnicode(std::string_view s) {
  std::string r;
  transformarUtf8(r, s, [](std::string& d, char32_t c) { escribirPuntoUtf8(d, minusculaPunto(c)); });
  return r;
}

std::string mayusculasUnicode(std::string_view s) {
  std::string r;
  transformarUtf8(r, s, [](std::string& d, char32_t c) { escribirPuntoUtf8(d, mayusculaPunto(c)); });
  return r;
}

namespace {

// The letters beyond ASCII that fold to each lower-case letter (İ and the
// Kelvin sign fold to ASCII ones), read off the mapping once so that long
// names cost one look per letter.
const std::vector<char32_t>& mayusculasDe(char32_t c) {
  static const auto tabla = [] {
    std::unordered_map<char32_t, std::vector<char32_t>> t;
    for (char32_t m = 0x80; m < 0x20000; ++m)
      if (const char32_t l = minusculaPunto(m); l != m) t[l].push_back(m);
    return t;
  }();
  static const std::vector<char32_t> ninguna;
  auto it = tabla.find(c);
  return it == tabla.end() ? ninguna : it->second;
}

}  // namespace

std::vector<std::string> formasQuePliegan(std::string_view plegado, std::size_t maximo) {
  std::vector<std::string> r{std::string()};
  std::vector<std::string> piezas;
  for (std::size_t i = 0; i < plegado.size();) {
    char32_t c = 0;
    const int n = leerPuntoUtf8(plegado, i, c);
    piezas.assign(1, std::string(plegado.substr(i, n == 0 ? 1 : n)));
    i += n == 0 ? 1 : static_cast<std::size_t>(n);
    // An ASCII capital is lower case already in SQL: only the others count.
    if (n > 0)
      for (const char32_t m : mayusculasDe(c)) escribirPuntoUtf8(piezas.emplace_back(), m);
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
