/*
 * Resolves the user's folders from the environment, with system fallbacks, and creates folder
 * chains one level at a time.
 */
#include "platform/carpetas.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tarvo {

namespace fs = std::filesystem;

std::optional<std::string> carpetaConfiguracionUsuario() {
  // A relative value is ignored, as the XDG specification asks, and the home folder is used
  // instead.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') return std::string(x);
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // With HOME unset or empty, the password database still knows the user's folder.
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
  }
  if (!home || !*home) return std::nullopt;
  return (fs::path(home) / ".config").string();
}

std::optional<std::string> rutaEjecutable() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) return std::nullopt;
  return p.string();
}

std::string carpetaTemporal() {
  if (const char* t = std::getenv("TMPDIR"); t && *t) return t;
  return "/tmp";
}

Resultado<void> crearCarpetas(const std::string& ruta, unsigned modo) {
  if (ruta.empty()) return fallo("carpeta vacía", TipoError::Validacion);
  fs::path acumulada;
  // For "/a/b" the parts are "/", "a" and "b", so mkdir gets "/", "/a" and "/a/b"; levels that
  // exist answer EEXIST and are passed over.
  for (const auto& parte : fs::path(ruta)) {
    acumulada /= parte;
    if (::mkdir(acumulada.c_str(), modo) == 0) continue;
    int e = errno;
    if (e != EEXIST) return fallo("mkdir " + acumulada.string() + ": " + std::strerror(e));
  }
  // EEXIST is also the answer for a plain file, so the final path is checked; stat follows links,
  // and a link to a folder is accepted.
  struct stat st {};
  if (::stat(ruta.c_str(), &st) != 0) return fallo("mkdir " + ruta + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return fallo("mkdir " + ruta + ": " + std::strerror(ENOTDIR));
  return {};
}

}  // namespace tarvo
