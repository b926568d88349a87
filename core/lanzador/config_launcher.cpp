/*
 * Keeps a small JSON file whose "db_path" says where the database lives, and picks the database
 * path from it with fallbacks. Writing takes two steps: `preparar` fills and syncs a temporary
 * file, then `confirmar` renames it to the final name. The object owns the temporary through
 * `temporal_`, and an empty `temporal_` means there is nothing left to rename or delete. The move
 * constructor, `confirmar` and the destructor rely on that one rule.
 */
#include "core/lanzador/config_launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/base_datos/archivos_bd.h"
#include "platform/carpetas.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNombre = "config_launcher.json";

// write() may take fewer bytes than asked, so the loop resumes at `hecho`: of 30 bytes with 12
// taken, the next call sends 18 from offset 12. A call interrupted by a signal is repeated. An
// empty text succeeds without a write.
Resultado<void> escribirTodo(int fd, const std::string& datos) {
  size_t hecho = 0;
  while (hecho < datos.size()) {
    ssize_t n = ::write(fd, datos.data() + hecho, datos.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fallo(std::strerror(errno));
    hecho += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

std::string getLauncherConfigPath() {
  if (auto exe = rutaEjecutable()) return (fs::path(*exe).parent_path() / kNombre).string();
  return kNombre;
}

std::string readLauncherConfig(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  if (!f) return {};
  std::stringstream ss;
  ss << f.rdbuf();
  // With exceptions turned off, malformed text gives a discarded value, which the object check
  // below turns away together with arrays and plain values.
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (!j.is_object()) return {};
  auto it = j.find("db_path");
  if (it == j.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::string elegirRutaBaseDatos() {
  // A file whose "db_path" is "" counts as no file, so the choice falls through to the folders
  // below.
  if (std::string r = readLauncherConfig(getLauncherConfigPath()); !r.empty()) return r;
  if (auto conf = carpetaConfiguracionUsuario()) {
    fs::path carpeta = fs::path(*conf) / "TarvoPOS";
    // Only the user: it holds the database and maybe the credentials. A
    // failure shows up when the database opens.
    (void)crearCarpetas(carpeta.string(), 0700);
    (void)::chmod(carpeta.c_str(), 0700);
    return (carpeta / "tarvo_pos.db").string();
  }
  if (auto exe = rutaEjecutable()) return (fs::path(*exe).parent_path() / "tarvo_pos.db").string();
  return "tarvo_pos.db";
}

Resultado<LanzadorPreparado> LanzadorPreparado::preparar(const std::string& archivo, const std::string& dbPath) {
  auto envolver = [&](const std::string& m) {
    return fallo("no se puede escribir " + archivo + ": " + m);
  };
  auto tmp = archivos::crearTemporal(archivo, ".tmp");
  if (!tmp) return fallo(tmp.error().envolver("no se puede escribir " + archivo));
  // From here `p` owns the temporary, so an early return below removes it through the destructor.
  LanzadorPreparado p(archivo, *tmp);

  // Two-space indent, no final line break.
  const std::string contenido = nlohmann::ordered_json{{"db_path", dbPath}}.dump(2);
  int fd = ::open(p.temporal_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return envolver(std::strerror(errno));
  auto r = escribirTodo(fd, contenido);
  // It names a path, nothing secret.
  if (r && ::fchmod(fd, 0644) != 0) r = fallo(std::strerror(errno));
  // Synced before `confirmar` can rename it, so that a crash does not leave the final name on
  // contents that never reached the disk. Each step runs only while `r` is good, which keeps the
  // first error and still reaches the close.
  if (r && ::fsync(fd) != 0) r = fallo(std::strerror(errno));
  ::close(fd);
  if (!r) return envolver(r.error().mensaje);
  return p;
}

LanzadorPreparado::LanzadorPreparado(LanzadorPreparado&& o) noexcept
    : archivo_(std::move(o.archivo_)), temporal_(std::move(o.temporal_)) {
  // A moved-from string may keep its text. Without the clear, the source's destructor could delete
  // the file the new object still has to rename.
  o.temporal_.clear();
}

LanzadorPreparado::~LanzadorPreparado() {
  if (!temporal_.empty()) ::unlink(temporal_.c_str());
}

Resultado<void> LanzadorPreparado::confirmar() {
  // Also the answer for an object that was moved from.
  if (temporal_.empty()) return fallo("archivo de arranque ya escrito");
  if (auto r = archivos::renombrar(temporal_, archivo_); !r) return fallo(r.error().envolver("no se puede escribir " + archivo_));
  // The temporary name is gone after the rename. When the rename fails it is kept, so the
  // destructor still cleans up.
  temporal_.clear();
  return {};
}

Resultado<void> writeLauncherConfig(const std::string& archivo, const std::string& dbPath) {
  auto p = LanzadorPreparado::preparar(archivo, dbPath);
  if (!p) return fallo(p.error());
  return p->confirmar();
}

}  // namespace tarvo
