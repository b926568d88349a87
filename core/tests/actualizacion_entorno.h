#pragma once
// A publisher key made per test, signing packages the way the release
// pipeline does: a detached Ed25519 signature of 64 raw bytes.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tarvo::pruebas {

class ClaveEditor {
 public:
  ClaveEditor() : k_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
  ~ClaveEditor() { EVP_PKEY_free(k_); }
  ClaveEditor(const ClaveEditor&) = delete;
  ClaveEditor& operator=(const ClaveEditor&) = delete;

  std::string publicaBase64() const {
    unsigned char crudo[32];
    std::size_t n = sizeof crudo;
    EVP_PKEY_get_raw_public_key(k_, crudo, &n);
    unsigned char texto[64] = {};
    int largo = EVP_EncodeBlock(texto, crudo, static_cast<int>(n));
    return std::string(reinterpret_cast<char*>(texto), static_cast<std::size_t>(largo));
  }

  std::string publicaPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, k_);
    char* datos = nullptr;
    long n = BIO_get_mem_data(bio, &datos);
    std::string r(datos, static_cast<std::size_t>(n));
    BIO_free(bio);
    return r;
  }

  std::string firmar(const std::string& datos) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::string firma(64, '\0');
    std::size_t n = firma.size();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, k_);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(firma.data()), &n,
                   reinterpret_cast<const unsigned char*>(datos.data()), datos.size());
    EVP_MD_CTX_free(ctx);
    firma.resize(n);
    return firma;
  }

 private:
  EVP_PKEY* k_;
};

inline std::string leerArchivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

// Bytes that differ from one position to the next, so a shifted or
// truncated copy never passes for the original.
inline std::string paquetePrueba(std::size_t n, char semilla = 'a') {
  std::string r(n, '\0');
  for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<char>((i * 31 + static_cast<unsigned char>(semilla)) % 251);
  return r;
}

}  // namespace tarvo::pruebas
