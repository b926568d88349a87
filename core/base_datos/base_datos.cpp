#include "core/base_datos/base_datos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// The file holds the PINs' hashes, which four digits make quick to find
// offline: only its owner may read it, journals included. SQLite gives a new
// journal the database file's mode, so a file made 0600 keeps them 0600.
void protegerArchivos(const std::string& ruta) {
  if (ruta.empty() || ruta == ":memory:" || ruta.starts_with("file:")) return;
  if (::chmod(ruta.c_str(), 0600) != 0 && errno == ENOENT) {
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  for (const char* diario : {"-wal", "-shm", "-journal"}) (void)::chmod((ruta + diario).c_str(), 0600);
}

}  // namespace

Resultado<std::shared_ptr<Pool>> InitDB(const std::string& ruta) {
  protegerArchivos(ruta);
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
