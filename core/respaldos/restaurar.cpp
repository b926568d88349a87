#include "core/respaldos/restaurar.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/base_datos/archivos_bd.h"
#include "platform/registro.h"

namespace tarvo {

namespace {

std::unexpected<Error> errorRestaurando(const Error& e) { return fallo(e.envolver("Error restaurando")); }

}  // namespace

Resultado<void> restaurarBaseDatos(App& app, const std::string& respaldo) {
  const std::string actual = app.dbPath();
  if (actual.empty()) return fallo("Ruta de DB actual vacia", TipoError::Validacion);
  if (respaldo.empty()) return fallo("Error restaurando: no se eligió ningún archivo", TipoError::Validacion);

  std::lock_guard lk(app.estado<archivos::CerrojoArchivoBD>().m);

  // Everything that can refuse the file runs before the handle is touched.
  auto cabecera = archivos::tieneCabeceraSQLite(respaldo);
  if (!cabecera) return errorRestaurando(cabecera.error());
  if (!*cabecera)
    return fallo("Error restaurando: " + respaldo + " no es una base de datos SQLite", TipoError::Validacion);

  auto tmp = archivos::crearTemporal(actual, ".restaurar");
  if (!tmp) return errorRestaurando(tmp.error());
  archivos::Temporal copia(*tmp);
  if (auto r = archivos::copiarBaseDatos(respaldo, copia.ruta()); !r) return errorRestaurando(r.error());
  // The copy is what goes in place, so the copy is what gets checked.
  if (auto r = archivos::verificarBaseDatos(copia.ruta()); !r) return errorRestaurando(r.error());

  if (auto db = app.db()) db->cerrar();
  // An old journal left beside the restored file would be replayed onto it.
  archivos::eliminarDiarios(actual);
  if (auto r = archivos::renombrar(copia.ruta(), actual); !r) {
    auto db = bd::InitDB(actual);
    if (db) {
      app.fijarDb(*db);
    } else {
      logf("[Respaldo] No se pudo reabrir la base de datos tras fallar la restauración: {}", db.error().mensaje);
    }
    return errorRestaurando(r.error());
  }
  copia.conservar();
  return {};
}

Resultado<void> RestoreDatabase(App& app, const std::string& respaldo) {
  if (auto r = restaurarBaseDatos(app, respaldo); !r) return r;
  // At once, without the shutdown hook and its closing backup: the next
  // start opens the restored file.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace tarvo
