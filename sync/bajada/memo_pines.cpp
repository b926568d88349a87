/*
 * Keeps one digest and hash pair per user id. The digest from huella is what guardar stores and
 * buscar compares, so a changed PIN misses. The mutex covers the map alone; the key is fixed after
 * construction.
 */
#include "sync/bajada/memo_pines.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "core/app/app.h"

namespace tarvo::sync::bajada {

MemoPines::MemoPines() {
  if (RAND_bytes(clave_.data(), static_cast<int>(clave_.size())) != 1)
    throw std::runtime_error("sin fuente aleatoria para la clave de la memoria de PIN");
}

// OPENSSL_cleanse is used because a plain overwrite of dying memory may be optimised away.
MemoPines::~MemoPines() { OPENSSL_cleanse(clave_.data(), clave_.size()); }

std::string MemoPines::huella(const std::string& pin) const {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), clave_.data(), static_cast<int>(clave_.size()), reinterpret_cast<const unsigned char*>(pin.data()),
       pin.size(), d, &n);
  // The digest is raw bytes and may contain zeros, so the length is passed explicitly.
  return std::string(reinterpret_cast<const char*>(d), n);
}

std::optional<std::string> MemoPines::buscar(const std::string& usuario, const std::string& huella) const {
  std::lock_guard lk(m_);
  auto it = porUsuario_.find(usuario);
  if (it == porUsuario_.end() || it->second.first != huella) return std::nullopt;
  return it->second.second;
}

void MemoPines::guardar(const std::string& usuario, std::string huella, std::string hash) {
  std::lock_guard lk(m_);
  // Replaces the user's earlier pair.
  porUsuario_[usuario] = {std::move(huella), std::move(hash)};
}

MemoPines& memoPines(App& app) { return app.estado<MemoPines>(); }

}  // namespace tarvo::sync::bajada
