/*
 * Draws random bytes from OpenSSL and UUIDs from libuuid; the two byte functions throw when the
 * generator fails, so no caller takes a buffer's initial zeros for random data.
 */
#include "platform/aleatorio.h"

#include <openssl/rand.h>
#include <uuid/uuid.h>

#include <stdexcept>
#include <vector>

namespace tarvo {

std::string secretoAleatorioHex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1)
    throw std::runtime_error("fuente aleatoria no disponible");
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : buf) {
    // High nibble first: 0x3F becomes "3f", so n bytes give 2n characters.
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 0xF]);
  }
  return out;
}

std::string bytesAleatorios(std::size_t n) {
  std::string buf(n, '\0');
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(buf.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("fuente aleatoria no disponible");
  return buf;
}

std::string nuevoUUID() {
  uuid_t u;
  uuid_generate_random(u);
  // 36 characters of text plus the terminating null that libuuid writes.
  char texto[37];
  uuid_unparse_lower(u, texto);
  return texto;
}

}  // namespace tarvo
