#pragma once
// What the back end may ask of the window shell once it has started: events
// to the page, the file and folder choosers, and the default browser.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {

struct FiltroArchivo {
  std::string nombre;                  // "Base de datos SQLite"
  std::vector<std::string> patrones;   // {"*.db", "*.sqlite"}
};

struct OpcionesSelector {
  std::string titulo;
  std::string carpetaInicial;
  std::string nombreInicial;
  std::vector<FiltroArchivo> filtros;
};

class Contexto {
 public:
  virtual ~Contexto() = default;

  // Thread-safe; payload is any JSON value.
  virtual void emitir(const std::string& nombre, const nlohmann::json& datos) = 0;

  // Run on the shell's own thread; the caller waits. None when cancelled.
  virtual Resultado<std::optional<std::string>> elegirCarpeta(const OpcionesSelector& o) = 0;
  virtual Resultado<std::optional<std::string>> elegirArchivo(const OpcionesSelector& o) = 0;
  virtual Resultado<std::optional<std::string>> elegirArchivoGuardar(const OpcionesSelector& o) = 0;

  virtual Resultado<void> abrirEnNavegador(const std::string& url) = 0;
};

}  // namespace tarvo
