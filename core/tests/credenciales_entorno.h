/*
 * Wraps another credential store and hands calls on to it, except that a write fails while the
 * caller's flag is false.
 */
#pragma once
// A credential store that refuses every write until told to accept.
#include <memory>
#include <optional>
#include <string>

#include "platform/credenciales/credenciales.h"

namespace tarvo::pruebas {

class AlmacenQueRechaza : public credenciales::Almacen {
 public:
  AlmacenQueRechaza(bool* acepta, std::unique_ptr<Almacen> i) : acepta_(acepta), i_(std::move(i)) {}
  Resultado<std::optional<std::string>> leer(const std::string& k) override { return i_->leer(k); }
  Resultado<void> guardar(const std::string& k, const std::string& v) override {
    if (!*acepta_) return fallo("almacén no disponible");
    return i_->guardar(k, v);
  }
  Resultado<void> borrar(const std::string& k) override { return i_->borrar(k); }

 private:
  // Borrowed, and read again at each write, so the flag must outlive the store and can change
  // between writes.
  bool* acepta_;
  std::unique_ptr<Almacen> i_;
};

}  // namespace tarvo::pruebas
