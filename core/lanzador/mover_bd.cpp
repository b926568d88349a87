#include "core/lanzador/mover_bd.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/lanzador/config_launcher.h"
#include "core/base_datos/archivos_bd.h"
#include "platform/registro.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNombreBD = "tarvo_pos.db";
constexpr const char* kNoSeMovio = "no se movió la base de datos";

}  // namespace

Resultado<std::string> moverBaseDatos(App& app, const std::string& carpeta, const std::string& archivoLanzador) {
  if (carpeta.empty()) return fallo(std::string(kNoSeMovio) + ": carpeta vacía", TipoError::Validacion);
  const std::string destino = (fs::path(carpeta) / kNombreBD).string();
  const std::string actual = app.dbPath();
  if (destino == actual) return destino;
  std::error_code ec;
  if (!actual.empty() && fs::equivalent(destino, actual, ec)) return actual;

  std::lock_guard lk(app.estado<archivos::CerrojoArchivoBD>().m);

  // Both places must be writable before the handle is closed: a launcher
  // that cannot be written would send the next start to an empty database.
  auto lanzador = LanzadorPreparado::preparar(archivoLanzador, destino);
  if (!lanzador) return fallo(lanzador.error().envolver(kNoSeMovio));

  struct stat st{};
  const bool existia = ::lstat(destino.c_str(), &st) == 0;
  if (existia && !S_ISREG(st.st_mode))
    return fallo(std::string(kNoSeMovio) + ": " + destino + " no es un archivo", TipoError::Validacion);
  std::optional<archivos::Temporal> copia;
  if (!existia) {
    archivos::limpiarTemporalesHuerfanos(destino);  // an earlier move here that was cut short
    auto tmp = archivos::crearTemporal(destino, ".mover");
    if (!tmp) return fallo(tmp.error().envolver(kNoSeMovio));
    copia.emplace(*tmp);
  }

  // Closed before the copy, so that no write can land behind it; tasks that
  // still hold the old handle get an error from it.
  if (auto viejo = app.db()) viejo->cerrar();

  bool copiado = false;
  auto deshacer = [&](const Error& e) -> std::unexpected<Error> {
    if (!existia) archivos::eliminarConDiarios(destino);
    Error err = e.envolver(kNoSeMovio);
    if (actual.empty()) return fallo(err);
    auto db = bd::InitDB(actual);
    if (db) {
      app.fijarDb(*db);
    } else {
      logf("[DB] No se pudo reabrir {}: {}", actual, db.error().mensaje);
      err.mensaje += "; tampoco se pudo reabrir la base de datos anterior: " + db.error().mensaje;
    }
    return fallo(err);
  };

  if (!existia && !actual.empty() && fs::exists(actual, ec)) {
    if (auto r = archivos::copiarBaseDatos(actual, copia->ruta()); !r) return deshacer(r.error());
    if (auto r = archivos::renombrar(copia->ruta(), destino); !r) return deshacer(r.error());
    copia->conservar();
    copiado = true;
  }

  auto nueva = bd::InitDB(destino);
  if (!nueva) return deshacer(nueva.error().envolver("error abriendo " + destino));
  if (auto r = lanzador->confirmar(); !r) {
    (*nueva)->cerrar();
    return deshacer(r.error());
  }
  app.fijarDb(*nueva);
  app.fijarDbPath(destino);
  // Last of all, once the launcher names the new file and it opened.
  if (copiado) archivos::eliminarConDiarios(actual);
  return destino;
}

Resultado<std::string> SeleccionarRutaDB(App& app) {
  Contexto* ctx = app.ctx();
  if (!ctx) return fallo("el selector de carpetas no está disponible");
  auto elegida = ctx->elegirCarpeta({.titulo = "Seleccionar Carpeta para Base de Datos"});
  if (!elegida) return fallo(elegida.error());
  if (!*elegida || (*elegida)->empty()) return std::string();
  return moverBaseDatos(app, **elegida, getLauncherConfigPath());
}

}  // namespace tarvo
