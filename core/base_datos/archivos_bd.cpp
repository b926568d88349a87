/*
 * Copies, checks and replaces database files, and removes the temporary files that work leaves
 * behind. A new file starts in crearTemporal, which reserves a hidden name beside the target;
 * copiarBaseDatos fills it through SQLite, verificarBaseDatos can test it, and renombrar puts it
 * over the target. Temporal deletes the file if that path is left early. The process id written
 * into each temporary name is what limpiarTemporalesHuerfanos later reads to tell abandoned files
 * from those still in use.
 */
#include "core/base_datos/archivos_bd.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/error_sistema.h"

namespace tarvo::archivos {

namespace fs = std::filesystem;

namespace {

std::string sistema(int e) { return textoErrno(e); }

// Closes the connection on every path.
struct Conexion {
  sqlite3* c = nullptr;
  ~Conexion() {
    if (c) sqlite3_close_v2(c);
  }
  // SQLite hands back a connection even when opening fails, so the reason can be read from it; the
  // pointer stays null only when memory ran out.
  std::string error() const { return c ? sqlite3_errmsg(c) : "sin memoria"; }
};

// Neither call here passes SQLITE_OPEN_CREATE in `modo`, so a missing file is an error rather than
// a new empty database.
Resultado<void> abrir(Conexion& con, const std::string& ruta, int modo) {
  if (sqlite3_open_v2(ruta.c_str(), &con.c, modo, nullptr) != SQLITE_OK)
    return fallo("no se pudo abrir " + ruta + ": " + con.error(), TipoError::BaseDatos);
  sqlite3_busy_timeout(con.c, 10000);
  return {};
}

Resultado<void> existeArchivo(const std::string& ruta) {
  struct stat st{};
  if (::stat(ruta.c_str(), &st) != 0) return fallo("no se pudo abrir " + ruta + ": " + sistema(errno));
  if (!S_ISREG(st.st_mode)) return fallo(ruta + " no es un archivo", TipoError::Validacion);
  return {};
}

}  // namespace

// An empty path means conservar() was called, and nothing is deleted.
Temporal::~Temporal() {
  if (!ruta_.empty()) eliminarConDiarios(ruta_);
}

// The name sits in the target's own folder because rename(2) cannot cross file systems. For
// "/datos/tienda.db", ".restaurar" and process 4321 the template is
// "/datos/.tienda.db.4321-XXXXXX.restaurar". The file stays on disk after the return, and the
// caller has to remove or rename it.
Resultado<std::string> crearTemporal(const std::string& destino, const std::string& sufijo) {
  fs::path d(destino);
  std::string nombre(1, '.');
  nombre += d.filename().string();
  nombre += '.';
  nombre += std::to_string(::getpid());
  nombre += "-XXXXXX";
  nombre += sufijo;
  std::string plantilla = (d.parent_path() / nombre).string();
  // mkstemps rewrites the six X's in place and needs the suffix length to find them.
  int fd = ::mkstemps(plantilla.data(), static_cast<int>(sufijo.size()));
  if (fd < 0) return fallo("no se pudo crear un archivo en " + d.parent_path().string() + ": " + sistema(errno));
  ::close(fd);
  return plantilla;
}

// Undoes crearTemporal's naming piece by piece, so the two must change together. With target
// "tienda.db", ".tienda.db.4321-Ab12Cd.restaurar-wal" loses "-wal", then the prefix and suffix,
// leaving "4321-Ab12Cd".
bool temporalDeProcesoMuerto(const std::string& nombre, const std::string& nombreDestino, const std::string& sufijo) {
  std::string_view n = nombre;
  for (std::string_view diario : {"-journal", "-wal", "-shm"})
    if (n.ends_with(diario)) n.remove_suffix(diario.size());
  const std::string prefijo = "." + nombreDestino + ".";
  if (!n.starts_with(prefijo) || !n.ends_with(sufijo)) return false;
  n = n.substr(prefijo.size(), n.size() - prefijo.size() - sufijo.size());
  // "<pid>-XXXXXX"
  const auto guion = n.find('-');
  // For "4321-Ab12Cd" the dash is at 4 and the size is 11, which is 4 + 7: the dash and six random
  // characters. At most nine digits keep the number inside pid_t's range.
  if (guion == 0 || guion == std::string_view::npos || guion > 9 || n.size() != guion + 7) return false;
  const std::string_view cifras = n.substr(0, guion);
  if (cifras.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto pid = static_cast<pid_t>(std::stol(std::string(cifras)));
  // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it is alive
  // under another user, so ESRCH alone counts as gone.
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void limpiarTemporalesHuerfanos(const std::string& destino) {
  const fs::path d(destino);
  const std::string nombre = d.filename().string();
  std::error_code ec;
  const fs::path carpeta = d.parent_path().empty() ? fs::path(".") : d.parent_path();
  // Errors go to `ec` instead of being thrown: a folder that cannot be read ends the loop quietly.
  for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (!temporalDeProcesoMuerto(n, nombre, ".restaurar") && !temporalDeProcesoMuerto(n, nombre, ".mover")) continue;
    struct stat st{};
    // lstat does not follow links, so a symbolic link or folder with a matching name is left in
    // place.
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
  }
}

Resultado<void> sincronizarArchivo(const std::string& ruta) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fallo("no se pudo abrir " + ruta + ": " + sistema(errno));
  int r = ::fsync(fd);
  // Saved at once, because close may overwrite errno before the message is built.
  int e = errno;
  ::close(fd);
  if (r != 0) return fallo("no se pudo escribir " + ruta + " al disco: " + sistema(e));
  return {};
}

void sincronizarCarpeta(const std::string& carpeta) {
  // The parent of a bare file name is empty and stands for the working folder.
  int fd = ::open(carpeta.empty() ? "." : carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Moves the one file; any -wal, -shm or -journal file keeps its old name.
Resultado<void> renombrar(const std::string& origen, const std::string& destino) {
  if (::rename(origen.c_str(), destino.c_str()) != 0)
    return fallo("no se pudo reemplazar " + destino + ": " + sistema(errno));
  sincronizarCarpeta(fs::path(destino).parent_path().string());
  return {};
}

void eliminarDiarios(const std::string& ruta) {
  for (const char* s : {"-wal", "-shm", "-journal"}) ::unlink((ruta + s).c_str());
}

void eliminarConDiarios(const std::string& ruta) {
  // The journals first: a crash in between never leaves a journal without its file.
  eliminarDiarios(ruta);
  ::unlink(ruta.c_str());
}

Resultado<bool> tieneCabeceraSQLite(const std::string& ruta) {
  if (auto r = existeArchivo(ruta); !r) return fallo(r.error());
  std::FILE* f = std::fopen(ruta.c_str(), "rb");
  if (!f) return fallo("no se pudo abrir " + ruta + ": " + sistema(errno));
  char cabecera[16] = {};
  size_t n = std::fread(cabecera, 1, sizeof cabecera, f);
  std::fclose(f);
  // The literal has 15 characters and its closing zero is the sixteenth byte compared. A shorter
  // or empty file gives false, not an error.
  return n == sizeof cabecera && std::memcmp(cabecera, "SQLite format 3", 16) == 0;
}

Resultado<void> copiarBaseDatos(const std::string& origen, const std::string& destino) {
  if (auto r = existeArchivo(origen); !r) return r;
  Conexion src, dst;
  if (auto r = abrir(src, origen, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX); !r) return r;
  if (auto r = abrir(dst, destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX); !r) return r;

  // On failure the reason is stored in the destination connection, hence dst.error().
  sqlite3_backup* b = sqlite3_backup_init(dst.c, "main", src.c, "main");
  if (!b) return fallo("no se pudo copiar la base de datos: " + dst.error(), TipoError::BaseDatos);
  int rc = SQLITE_OK;
  // Busy or locked only while a writer holds the file: retry for a while.
  for (int intento = 0; intento < 100; ++intento) {
    // -1 asks for all remaining pages in one step. The pauses add up to at most 100 x 100 ms = 10
    // s, besides the busy time-out set in abrir.
    rc = sqlite3_backup_step(b, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Must run before the connections close, and also after a failed copy, since it frees the backup
  // object.
  sqlite3_backup_finish(b);
  // Bad content in the source is reported as a validation error, apart from failures of the copy
  // itself.
  if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
    return fallo("el archivo no es una base de datos válida: " + std::string(sqlite3_errstr(rc)), TipoError::Validacion);
  if (rc != SQLITE_DONE)
    return fallo("no se pudo copiar la base de datos: " + std::string(sqlite3_errstr(rc)), TipoError::BaseDatos);

  // The pages carry the source's journal mode; a copy stands alone.
  char* err = nullptr;
  if (sqlite3_exec(dst.c, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &err) != SQLITE_OK) {
    std::string m = err ? err : dst.error();
    sqlite3_free(err);
    return fallo("no se pudo copiar la base de datos: " + m, TipoError::BaseDatos);
  }
  // Closed before the sync so that SQLite has finished with the file; the null keeps the
  // destructor from closing it twice.
  sqlite3_close_v2(dst.c);
  dst.c = nullptr;
  return sincronizarArchivo(destino);
}

Resultado<void> verificarBaseDatos(const std::string& ruta) {
  Conexion con;
  if (auto r = abrir(con, ruta, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX); !r) return r;

  std::vector<std::string> avisos;
  // Keeps the first column of each row, with NULL as empty text. Returning 0 lets sqlite3_exec go
  // on to the next row.
  auto recoger = [](void* d, int, char** v, char**) {
    static_cast<std::vector<std::string>*>(d)->push_back(v[0] ? v[0] : "");
    return 0;
  };
  char* err = nullptr;
  if (sqlite3_exec(con.c, "PRAGMA quick_check", recoger, &avisos, &err) != SQLITE_OK) {
    std::string m = err ? err : con.error();
    sqlite3_free(err);
    return fallo("el archivo no es una base de datos válida: " + m, TipoError::Validacion);
  }
  // A sound file answers with the single row "ok"; otherwise the rows describe problems, and the
  // first one goes into the message.
  if (avisos.size() != 1 || avisos[0] != "ok")
    return fallo("el archivo está dañado: " + (avisos.empty() ? std::string("sin respuesta") : avisos[0]),
                 TipoError::Validacion);

  std::vector<std::string> tablas;
  if (sqlite3_exec(con.c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'Configuracion_Local'",
                   recoger, &tablas, &err) != SQLITE_OK) {
    std::string m = err ? err : con.error();
    sqlite3_free(err);
    return fallo("el archivo no es una base de datos válida: " + m, TipoError::Validacion);
  }
  if (tablas.empty()) return fallo("el archivo no es una base de datos de Tarvo POS", TipoError::Validacion);
  return {};
}

}  // namespace tarvo::archivos
