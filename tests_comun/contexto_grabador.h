#pragma once
// A window context that records the events sent to the page and the
// addresses opened in the browser; its choosers answer "cancelled".
#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ventana/contexto.h"

namespace tarvo::pruebas {

class ContextoGrabador : public Contexto {
 public:
  void emitir(const std::string& nombre, const nlohmann::json& datos) override {
    std::lock_guard lk(m);
    eventos.emplace_back(nombre, datos);
  }
  Resultado<std::optional<std::string>> elegirCarpeta(const OpcionesSelector&) override { return std::nullopt; }
  Resultado<std::optional<std::string>> elegirArchivo(const OpcionesSelector&) override { return std::nullopt; }
  Resultado<std::optional<std::string>> elegirArchivoGuardar(const OpcionesSelector&) override {
    return std::nullopt;
  }
  Resultado<void> abrirEnNavegador(const std::string& url) override {
    std::lock_guard lk(m);
    abiertas.push_back(url);
    return {};
  }

  std::mutex m;
  std::vector<std::pair<std::string, nlohmann::json>> eventos;
  std::vector<std::string> abiertas;
};

}  // namespace tarvo::pruebas
