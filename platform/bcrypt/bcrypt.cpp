/*
 * Hashes and checks passwords through libxcrypt's reentrant call, with a fresh work area each
 * time, so concurrent calls share no state. Checking uses the stored hash as the setting, since it
 * carries the variant, cost and salt, and compares the result with it.
 */
#include "platform/bcrypt/bcrypt.h"

#include <crypt.h>

#include <memory>
#include <string>

namespace tarvo::bcrypt {

namespace {

// crypt_data is about 32 KiB: on the heap, not on a task's stack.
std::unique_ptr<crypt_data> nuevosDatos() {
  auto d = std::make_unique<crypt_data>();
  d->initialized = 0;
  return d;
}

}  // namespace

Resultado<std::string> generarHash(std::string_view clave, int costo) {
  // crypt_rn reads a C string, so a null byte would end the password early: "ab\0cd" would hash
  // like "ab".
  if (clave.find('\0') != std::string_view::npos) return fallo("clave con caracteres no válidos", TipoError::Validacion);
  char ajuste[CRYPT_GENSALT_OUTPUT_SIZE];
  // Null random bytes: libxcrypt reads the system's random source itself.
  if (!crypt_gensalt_rn("$2b$", static_cast<unsigned long>(costo), nullptr, 0, ajuste, sizeof ajuste))
    return fallo("no se pudo generar la sal de bcrypt");
  auto datos = nuevosDatos();
  const std::string texto(clave);
  const char* h = crypt_rn(texto.c_str(), ajuste, datos.get(), sizeof *datos);
  // A leading '*' marks libxcrypt's failure token, which must not be stored as a hash.
  if (!h || h[0] == '*') return fallo("no se pudo calcular el hash bcrypt");
  return std::string(h);
}

bool verificar(std::string_view clave, std::string_view hash) {
  // A full hash has 60 characters: "$2b$10$" (7), salt (22) and digest (31).
  if (!pareceHash(hash) || hash.size() < 60) return false;
  if (clave.find('\0') != std::string_view::npos || hash.find('\0') != std::string_view::npos) return false;
  auto datos = nuevosDatos();
  const std::string texto(clave), guardado(hash);
  const char* h = crypt_rn(texto.c_str(), guardado.c_str(), datos.get(), sizeof *datos);
  if (!h || h[0] == '*') return false;
  return igualesConstante(h, guardado);
}

bool pareceHash(std::string_view valor) { return valor.starts_with("$2"); }

bool igualesConstante(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // The length difference is recorded here because the zero padding below would make "a" and "a\0"
  // look equal.
  unsigned char dif = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    dif |= static_cast<unsigned char>(x ^ y);
  }
  return dif == 0;
}

}  // namespace tarvo::bcrypt
