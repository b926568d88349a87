#pragma once
// Placeholder until the settings row lands: only what start-up reads.
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;

struct ConfigLocal {
  std::string master_key;
  std::string supabase_url;
  std::string supabase_key;
  bool modulo_mesero_activo = false;
};

Resultado<ConfigLocal> GetConfig(App& app);
Resultado<std::string> AsegurarPosInstanceID(App& app);

}  // namespace tarvo
