#pragma once
// UTF-8 read and written one code point at a time (the one decoder every
// text fold of the back end goes through), and cut without splitting one.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// Length of the well-formed sequence at `s[i]`, with its code point in `cp`;
// 0 when the byte there starts none (overlong, surrogate, cut short).
int leerPuntoUtf8(std::string_view s, std::size_t i, char32_t& cp);

void escribirPuntoUtf8(std::string& destino, char32_t cp);

// At most `n` bytes of `s`, never ending inside a multi-byte character:
// document numbers are cut by bytes and must stay valid UTF-8.
std::string cortarUtf8(std::string_view s, std::size_t n);

// Calls `f(destino, cp)` for every code point of `s`; a byte that starts no
// well-formed sequence is copied into `destino` as it is.
template <class F>
void transformarUtf8(std::string& destino, std::string_view s, F f) {
  destino.clear();
  destino.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {  // the usual case, without decoding
      f(destino, static_cast<char32_t>(s[i]));
      ++i;
      continue;
    }
    char32_t cp = 0;
    const int n = leerPuntoUtf8(s, i, cp);
    if (n == 0) {
      destino += s[i++];
      continue;
    }
    f(destino, cp);
    i += static_cast<std::size_t>(n);
  }
}

}  // namespace tarvo
