/*
 * Checks a file against a 64-byte detached signature. The key text is parsed first; then the file
 * is opened, mapped read-only and given whole to OpenSSL, whose Ed25519 verification takes the
 * message in one piece. Each step that fails returns an error, so success means that the signature
 * matched the mapped bytes.
 */
#include "core/actualizacion/firma.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/error_sistema.h"

namespace tarvo {

namespace {

struct LiberarClave {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Clave = std::unique_ptr<EVP_PKEY, LiberarClave>;

Resultado<Clave> leerClave(std::string_view texto) {
  if (texto.find("-----BEGIN") != std::string_view::npos) {
    // The BIO reads texto in place, without a copy, so texto must stay alive until the key is
    // parsed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(texto.data(), static_cast<int>(texto.size())),
                                                  &BIO_free);
    Clave k(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A PEM block may hold another kind of key, such as RSA, which parses well but is refused
    // here.
    if (!k || EVP_PKEY_get_id(k.get()) != EVP_PKEY_ED25519) return fallo("la clave pública no es Ed25519");
    return k;
  }
  std::string limpio;
  for (char c : texto)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') limpio.push_back(c);
  // 32 bytes make ten groups of three and two bytes over, so eleven groups of four characters: 44,
  // with exactly one '=' at the end.
  if (limpio.size() != 44) return fallo("la clave pública no es Ed25519");
  unsigned char crudo[33];
  // EVP_DecodeBlock counts padding as zero bytes, so it returns 33 for a 32-byte key and the
  // buffer needs the extra place. The tests on the last two characters confirm that just one byte
  // was padding.
  if (EVP_DecodeBlock(crudo, reinterpret_cast<const unsigned char*>(limpio.data()), 44) != 33 || limpio[43] != '=' ||
      limpio[42] == '=')
    return fallo("la clave pública no es Ed25519");
  Clave k(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, crudo, 32));
  if (!k) return fallo("la clave pública no es Ed25519");
  return k;
}

}  // namespace

Resultado<void> verificarFirmaArchivo(const std::string& ruta, std::string_view firma, std::string_view clavePublica) {
  if (clavePublica.empty()) return fallo("no hay clave pública de actualizaciones configurada");
  if (firma.size() != 64) return fallo("firma con formato inválido");
  auto clave = leerClave(clavePublica);
  if (!clave) return fallo(clave.error());

  // With O_NOFOLLOW the open fails if the last part of the path is a symbolic link.
  int fd = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fallo(std::string("no se pudo abrir el paquete: ") + textoErrno(errno));
  struct stat st {};
  // fstat asks about the opened descriptor, not the path, which could name another file by now. An
  // empty file is refused here, as mmap does not accept a length of 0.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return fallo("el paquete no es un archivo regular");
  }
  auto tam = static_cast<std::size_t>(st.st_size);
  // The mapping outlives the descriptor, which can be closed at once.
  void* datos = ::mmap(nullptr, tam, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (datos == MAP_FAILED) return fallo(std::string("no se pudo leer el paquete: ") + textoErrno(errno));

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The digest is null because Ed25519 does its own hashing. Verification can return 0 or a
  // negative value on failure, hence the comparison with 1.
  bool valida = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, clave->get()) == 1 &&
                EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(firma.data()), firma.size(),
                                 static_cast<const unsigned char*>(datos), tam) == 1;
  ::munmap(datos, tam);
  if (!valida) return fallo("la firma no corresponde a la clave del editor");
  return {};
}

}  // namespace tarvo
