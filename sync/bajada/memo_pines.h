#pragma once
// The PIN hashes this process made, so that a pull need not hash again the
// PIN of a user whose PIN did not change. Entries are keyed by the user id
// and a keyed digest of the PIN under a key drawn at random for the process:
// the memo never holds a PIN, and lives in memory only.
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace tarvo {
class App;
}

namespace tarvo::sync::bajada {

class MemoPines {
 public:
  MemoPines();
  ~MemoPines();
  MemoPines(const MemoPines&) = delete;
  MemoPines& operator=(const MemoPines&) = delete;

  // HMAC-SHA256 of the PIN under this memo's key.
  std::string huella(const std::string& pin) const;
  // The hash made for this user's PIN of that digest, if any.
  std::optional<std::string> buscar(const std::string& usuario, const std::string& huella) const;
  void guardar(const std::string& usuario, std::string huella, std::string hash);

 private:
  std::array<unsigned char, 32> clave_{};
  mutable std::mutex m_;
  std::unordered_map<std::string, std::pair<std::string, std::string>> porUsuario_;  // id -> (digest, hash)
};

MemoPines& memoPines(App& app);

}  // namespace tarvo::sync::bajada
