#include "platform/carpetas.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarvo {

namespace fs = std::filesystem;

std::optional<std::string> carpetaConfiguracionUsuario() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') return std::string(x);
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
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

bool crearCarpetas(const std::string& ruta, unsigned modo) {
  fs::path acumulada;
  for (const auto& parte : fs::path(ruta)) {
    acumulada /= parte;
    if (::mkdir(acumulada.c_str(), modo) != 0 && errno != EEXIST) return false;
  }
  std::error_code ec;
  return fs::is_directory(ruta, ec);
}

}  // namespace tarvo
