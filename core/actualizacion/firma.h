#pragma once
// The detached Ed25519 signature that stands for the publisher's signature
// on a downloaded package: 64 raw bytes over the whole file.
#include <string>
#include <string_view>

#include "platform/resultado.h"

namespace tarvo {

// `clavePublica`: a PEM public key, or base64 of the raw 32-byte key.
Resultado<void> verificarFirmaArchivo(const std::string& ruta, std::string_view firma, std::string_view clavePublica);

}  // namespace tarvo
