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

// The environment, TARVO_WEB_URL and TARVO_CLAVE_ACTUALIZACION.
// The installation file of the settings joins here once it exists.
AjustesActualizacion leerAjustesActualizacion();

}  // namespace tarvo
