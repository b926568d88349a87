#pragma once
// What the installation pins for self-update: the makers' web application
// (two manifest sources and the news page) and the publisher's Ed25519
// public key that every downloaded package must be signed with.
#include <string>

namespace tarvo {

struct AjustesActualizacion {
  std::string web;           // base address, trimmed, without trailing "/"
  std::string clavePublica;  // PEM or base64 of the raw 32-byte key; "" when none
};

// The keys "tarvo_web_url" and "tarvo_clave_actualizacion" of the
// installation file, read as every installation setting is (instalacion.h).
AjustesActualizacion leerAjustesActualizacion(const std::string& carpetaEjecutable,
                                              const std::string& carpetaConfiguracion);
AjustesActualizacion leerAjustesActualizacion();

}  // namespace tarvo
