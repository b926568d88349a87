#include <map>
#include <mutex>

#include "platform/credenciales/credenciales.h"

namespace tarvo::credenciales {

namespace {

class EnMemoria : public Almacen {
 public:
  explicit EnMemoria(std::unique_ptr<Almacen> i) : i_(std::move(i)) {}

  Resultado<std::optional<std::string>> leer(const std::string& objetivo) override {
    std::lock_guard lk(m_);
    if (auto it = copia_.find(objetivo); it != copia_.end()) return it->second;
    auto v = i_->leer(objetivo);
    if (v) copia_[objetivo] = *v;  // an unreadable store is asked again next time
    return v;
  }

  Resultado<void> guardar(const std::string& objetivo, const std::string& valor) override {
    std::lock_guard lk(m_);
    auto r = i_->guardar(objetivo, valor);
    if (r) copia_[objetivo] = valor;
    else copia_.erase(objetivo);
    return r;
  }

  Resultado<void> borrar(const std::string& objetivo) override {
    std::lock_guard lk(m_);
    auto r = i_->borrar(objetivo);
    if (r) copia_[objetivo] = std::nullopt;
    else copia_.erase(objetivo);
    return r;
  }

 private:
  std::unique_ptr<Almacen> i_;
  std::mutex m_;
  std::map<std::string, std::optional<std::string>> copia_;
};

}  // namespace

std::unique_ptr<Almacen> almacenEnMemoria(std::unique_ptr<Almacen> interior) {
  return std::make_unique<EnMemoria>(std::move(interior));
}

}  // namespace tarvo::credenciales
