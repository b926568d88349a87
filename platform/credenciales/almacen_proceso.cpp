#include <filesystem>

#include "platform/carpetas.h"
#include "platform/credenciales/credenciales.h"
#include "platform/registro.h"

namespace tarvo::credenciales {

namespace {

// Reads prefer the Secret Service; a value it refused lives in the file, and
// a value it took is removed from the file so no stale copy shadows it.
class ConRespaldo : public Almacen {
 public:
  ConRespaldo(std::unique_ptr<Almacen> p, std::unique_ptr<Almacen> a) : p_(std::move(p)), a_(std::move(a)) {}

  Resultado<std::optional<std::string>> leer(const std::string& objetivo) override {
    if (p_) {
      auto v = p_->leer(objetivo);
      if (v && *v) return v;
    }
    return a_->leer(objetivo);
  }

  Resultado<void> guardar(const std::string& objetivo, const std::string& valor) override {
    if (p_) {
      auto r = p_->guardar(objetivo, valor);
      if (r) {
        // An old copy in the file is shadowed by the new one; still, it should not linger.
        if (auto b = a_->borrar(objetivo); !b)
          logf("[Security] No se pudo quitar la copia anterior de {} del archivo ({})", objetivo, b.error().mensaje);
        return {};
      }
      logf("[Security] El almacén de secretos rechazó la credencial ({}); se usa el archivo protegido", r.error().mensaje);
      // A stale value there would win over the file's at the next read.
      if (auto b = p_->borrar(objetivo); !b) {
        logf("[Security] No se pudo quitar la credencial anterior del almacén de secretos ({})", b.error().mensaje);
        return fallo(b.error());
      }
    }
    return a_->guardar(objetivo, valor);
  }

  Resultado<void> borrar(const std::string& objetivo) override {
    Resultado<void> r;
    if (p_) r = p_->borrar(objetivo);
    auto ra = a_->borrar(objetivo);
    if (!ra) return ra;
    return r;
  }

 private:
  std::unique_ptr<Almacen> p_;
  std::unique_ptr<Almacen> a_;
};

std::string rutaArchivo() {
  namespace fs = std::filesystem;
  fs::path base = carpetaConfiguracionUsuario().value_or(carpetaTemporal());
  return (base / "TarvoPOS" / "credenciales.json").string();
}

}  // namespace

std::unique_ptr<Almacen> almacenConRespaldo(std::unique_ptr<Almacen> principal, std::unique_ptr<Almacen> archivo) {
  return std::make_unique<ConRespaldo>(std::move(principal), std::move(archivo));
}

std::unique_ptr<Almacen> almacenDelEquipo() {
  auto ss = almacenSecretService();
  const std::string ruta = rutaArchivo();
  if (ss) logf("[Security] Credenciales en el almacén de secretos de la sesión");
  else logf("[Security] Sin almacén de secretos: credenciales en {}", ruta);
  return almacenEnMemoria(almacenConRespaldo(std::move(ss), almacenArchivo(ruta)));
}

}  // namespace tarvo::credenciales
