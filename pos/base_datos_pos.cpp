/*
 * Checks once for a null pool, so callers such as ObtenerListasPrecios only forward the error.
 */
#include "pos/base_datos_pos.h"

#include "core/app/app.h"

namespace tarvo::pos {

Resultado<std::shared_ptr<bd::Pool>> baseDatos(App& app) {
  auto db = app.db();
  if (!db) return fallo("la base de datos no está abierta", TipoError::Cerrado);
  return db;
}

}  // namespace tarvo::pos
