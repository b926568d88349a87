#pragma once
// The cloud as the screens and the category fill reach it, read from the
// settings on every call.
#include <string>

#include "core/nube/destino.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

struct CredencialesNube {
  nube::DestinoNube destino;  // base address without trailing "/", key
  std::string bearer;         // the session token, else the key
  std::string sede;

  // Whether the screen operations may send: a real branch and a cloud.
  bool completas() const { return !sede.empty() && sede != "sede-default" && destino.configurado(); }
};

// Unreadable settings give empty credentials, which send nothing.
CredencialesNube resolverCredencialesNube(App& app);

inline constexpr const char* kSedeIncompleta = "configuración de sede incompleta en esta caja POS";

}  // namespace tarvo::orders
