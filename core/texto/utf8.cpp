/*
 * Decodes, encodes and cuts UTF-8 by hand. The reader accepts only well-formed sequences and
 * reports anything else as length 0, leaving the caller to decide what to do with that byte; the
 * writer trusts its code point and checks nothing.
 */
#include "core/texto/utf8.h"

namespace tarvo {

int leerPuntoUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char p = b(i);
  const int n = p < 0x80 ? 1 : (p >> 5) == 0x6 ? 2 : (p >> 4) == 0xE ? 3 : (p >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) return 0;
  // For é, C3 A9: 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
  char32_t c = n == 1 ? p : n == 2 ? (p & 0x1F) : n == 3 ? (p & 0x0F) : (p & 0x07);
  for (int k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  // Smallest code point for each length, indexed by n: C0 80 decodes to 0, below 0x80, so it is
  // refused as overlong.
  static constexpr char32_t kMinimo[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimo[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  cp = c;
  return n;
}

void escribirPuntoUtf8(std::string& r, char32_t c) {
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

std::string cortarUtf8(std::string_view s, std::size_t n) {
  if (s.size() <= n) return std::string(s);
  // s[fin] is the first byte left out: "€uro" cut at 2 backs off to 0 and gives an empty text.
  std::size_t fin = n;
  // Back off over continuation bytes (10xxxxxx) to the character's start.
  while (fin > 0 && (static_cast<unsigned char>(s[fin]) & 0xC0) == 0x80) --fin;
  return std::string(s.substr(0, fin));
}

}  // namespace tarvo
