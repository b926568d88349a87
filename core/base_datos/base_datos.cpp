#include "core/base_datos/base_datos.h"

#include "core/base_datos/dsn.h"
#include "core/base_datos/esquema.h"
#include "core/base_datos/migraciones.h"

namespace tarvo::bd {

namespace {

// Nobody else has the handle yet: one connection does every step.
Resultado<void> prepararEsquema(Pool& pool) {
  auto con = pool.prestar();
  if (!con) return fallo(con.error().envolver("error abriendo db"));
  if (auto r = createTables(*con); !r) return r;
  ejecutarMigraciones(*con);
  return {};
}

}  // namespace

Resultado<std::shared_ptr<Pool>> InitDB(const std::string& ruta) {
  // Opening runs the connection's pragmas (a failure there is only logged).
  auto pool = Pool::abrir(buildSQLiteDSN(ruta), LimitesPool{8, 4});
  if (!pool) return fallo(pool.error().envolver("error abriendo db"));
  if (auto r = prepararEsquema(**pool); !r) {
    (*pool)->cerrar();  // nobody can use a handle that failed to open
    return fallo(r.error());
  }
  return pool;
}

}  // namespace tarvo::bd
