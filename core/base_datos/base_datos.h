#pragma once
#include <memory>
#include <string>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"

namespace tarvo::bd {

// Opens (creating when missing) the database at `ruta`, brings it to the
// current schema, seeds and repairs it, and returns the shared handle.
// Fails only when the file cannot be opened ("error abriendo db: ...") or a
// base table cannot be created ("error creando tabla: ...\nQuery: ...").
Resultado<std::shared_ptr<Pool>> InitDB(const std::string& ruta);

}  // namespace tarvo::bd
