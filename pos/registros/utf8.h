#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo::pos {

// At most `n` bytes of `s`, never ending inside a multi-byte character:
// document numbers are cut by bytes and must stay valid UTF-8.
inline std::string cortarUtf8(std::string_view s, std::size_t n) {
  if (s.size() <= n) return std::string(s);
  std::size_t fin = n;
  // Back off over continuation bytes (10xxxxxx) to the character's start.
  while (fin > 0 && (static_cast<unsigned char>(s[fin]) & 0xC0) == 0x80) --fin;
  return std::string(s.substr(0, fin));
}

}  // namespace tarvo::pos
