/*
 * Puts a write-through cache in front of another store. Readers are served from copia_, where
 * nullopt means "known to be absent", while pendientes_ holds the values the inner store refused.
 * A write or removal first retries those, then reaches the store itself. One mutex guards both
 * maps and stays held during the inner calls, so operations run one at a time.
 */
#include <map>
#include <mutex>

#include "platform/credenciales/credenciales.h"
#include "platform/registro.h"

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
    // Dropped before the retry, so that a superseded value is not written once more.
    pendientes_.erase(objetivo);
    (void)escribirPendientes();
    // The new value wins in this process whatever the store says: a renewed
    // session's old refresh token is already spent.
    copia_[objetivo] = valor;
    auto r = i_->guardar(objetivo, valor);
    if (!r) {
      pendientes_[objetivo] = valor;
      logf("[Security] No se pudo guardar la credencial {} ({}); se conserva en memoria y se reintentará", objetivo,
           r.error().mensaje);
    }
    return r;
  }

  Resultado<void> borrar(const std::string& objetivo) override {
    std::lock_guard lk(m_);
    pendientes_.erase(objetivo);
    (void)escribirPendientes();
    auto r = i_->borrar(objetivo);
    // A confirmed removal is cached as absent; after a failed one the entry is forgotten, so the
    // next read asks the store what it still holds.
    if (r) copia_[objetivo] = std::nullopt;
    else copia_.erase(objetivo);
    return r;
  }

  Resultado<void> guardarPendientes() override {
    std::lock_guard lk(m_);
    return escribirPendientes();
  }

 private:
  Resultado<void> escribirPendientes() {
    Resultado<void> primero;
    for (auto it = pendientes_.begin(); it != pendientes_.end();) {
      auto r = i_->guardar(it->first, it->second);
      if (r) {
        logf("[Security] Credencial {} guardada", it->first);
        it = pendientes_.erase(it);
        continue;
      }
      // The first error is the one reported, but the loop goes on: one refused value does not hold
      // back the rest.
      if (primero) primero = r;
      ++it;
    }
    return primero;
  }

  std::unique_ptr<Almacen> i_;
  std::mutex m_;
  std::map<std::string, std::optional<std::string>> copia_;
  std::map<std::string, std::string> pendientes_;
};

}  // namespace

std::unique_ptr<Almacen> almacenEnMemoria(std::unique_ptr<Almacen> interior) {
  return std::make_unique<EnMemoria>(std::move(interior));
}

}  // namespace tarvo::credenciales
