#pragma once
#include <memory>
#include <string>

#include "platform/resultado.h"

namespace tarvo::bd {

class Pool;

// Opens (creating when missing) the database at `ruta`.
Resultado<std::shared_ptr<Pool>> InitDB(const std::string& ruta);

}  // namespace tarvo::bd
