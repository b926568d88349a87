// The fallback store: one JSON object of target → value, rewritten whole
// through a temporary file so that a crash never leaves half a file. A
// damaged file is never overwritten: the next write moves it aside first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/credenciales/credenciales.h"
#include "platform/registro.h"

namespace tarvo::credenciales {

namespace {

namespace fs = std::filesystem;

Error errorArchivo(std::string_view que) {
  return Error{std::string(que) + ": " + std::strerror(errno), TipoError::General};
}

class AlmacenArchivo : public Almacen {
 public:
  explicit AlmacenArchivo(std::string ruta) : ruta_(std::move(ruta)) {}

  Resultado<std::optional<std::string>> leer(const std::string& objetivo) override {
    std::lock_guard lk(m_);
    auto todo = cargar();
    if (!todo) return fallo(todo.error());
    auto it = todo->find(objetivo);
    if (it == todo->end() || !it->is_string()) return std::optional<std::string>{};
    return std::optional<std::string>(it->get<std::string>());
  }

  Resultado<void> guardar(const std::string& objetivo, const std::string& valor) override {
    std::lock_guard lk(m_);
    auto todo = cargarParaEscribir();
    if (!todo) return fallo(todo.error());
    (*todo)[objetivo] = valor;
    return escribir(*todo);
  }

  Resultado<void> borrar(const std::string& objetivo) override {
    std::lock_guard lk(m_);
    auto todo = cargarParaEscribir();
    if (!todo) return fallo(todo.error());
    if (todo->erase(objetivo) == 0 && !apartado_) return {};
    return escribir(*todo);
  }

 private:
  // What a write starts from: the file's content, or nothing once a damaged
  // file has been moved aside (its bytes are kept there for whoever can
  // recover them).
  Resultado<nlohmann::json> cargarParaEscribir() {
    apartado_ = false;
    auto todo = cargar();
    if (todo || !danado_) return todo;
    char fecha[32];
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(fecha, sizeof fecha, "%Y%m%d-%H%M%S", &tm);
    const std::string aparte = ruta_ + ".danado-" + fecha;
    if (::rename(ruta_.c_str(), aparte.c_str()) != 0)
      return fallo(errorArchivo("no se pudo apartar el archivo de credenciales dañado"));
    logf("[Security] El archivo de credenciales dañado se apartó como {}", aparte);
    danado_ = false;
    apartado_ = true;
    return nlohmann::json::object();
  }

  Resultado<nlohmann::json> cargar() {
    std::ifstream f(ruta_, std::ios::binary);
    if (!f) {
      if (errno == ENOENT) return nlohmann::json::object();
      return fallo(errorArchivo("no se pudo leer el archivo de credenciales"));
    }
    std::stringstream s;
    s << f.rdbuf();
    auto j = nlohmann::json::parse(s.str(), nullptr, false);
    // A damaged file must not be overwritten with less than it held.
    if (j.is_discarded() || !j.is_object()) {
      if (!danado_) logf("[Security] El archivo de credenciales {} está dañado; se apartará al guardar", ruta_);
      danado_ = true;
      return fallo("el archivo de credenciales está dañado", TipoError::General);
    }
    danado_ = false;
    return j;
  }

  Resultado<void> escribir(const nlohmann::json& todo) {
    const fs::path destino(ruta_);
    const fs::path carpeta = destino.parent_path();
    std::error_code ec;
    fs::create_directories(carpeta, ec);
    if (::chmod(carpeta.c_str(), 0700) != 0) return fallo(errorArchivo("no se pudo proteger la carpeta de credenciales"));
    const std::string tmp = ruta_ + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fallo(errorArchivo("no se pudo crear el archivo de credenciales"));
    const std::string texto = todo.dump();
    bool ok = ::fchmod(fd, 0600) == 0;
    for (size_t hecho = 0; ok && hecho < texto.size();) {
      ssize_t n = ::write(fd, texto.data() + hecho, texto.size() - hecho);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) hecho += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), ruta_.c_str()) != 0) {
      Error e = errorArchivo("no se pudo escribir el archivo de credenciales");
      ::unlink(tmp.c_str());
      return fallo(e);
    }
    return {};
  }

  std::string ruta_;
  std::mutex m_;
  bool danado_ = false;    // logged once per damaged file
  bool apartado_ = false;  // this write replaces a damaged file
};

}  // namespace

std::unique_ptr<Almacen> almacenArchivo(std::string ruta) { return std::make_unique<AlmacenArchivo>(std::move(ruta)); }

}  // namespace tarvo::credenciales
