#pragma once
#include <cstddef>
#include <string>

namespace tarvo {

// `bytes` bytes from the cryptographic random source, as lower-case hex.
std::string secretoAleatorioHex(std::size_t bytes);

// `n` bytes from the cryptographic random source.
std::string bytesAleatorios(std::size_t n);

// A random (version 4) UUID as lower-case text.
std::string nuevoUUID();

}  // namespace tarvo
