#pragma once
// The till's bridge as any client sees it: POST /api/<Operacion> with the
// launch's secret. The secret changes with every start of the till.
#include <nlohmann/json.hpp>
#include <mutex>
#include <string>
#include <utility>

namespace campana {

struct Llamada {
  bool acuse = false;  // 200: the till acknowledged it
  bool sinRespuesta = false;  // no answer at all (the till was down or died)
  nlohmann::json resultado;
  std::string error;
};

class Puente {
 public:
  void fijar(std::string origen, std::string secreto);
  std::string origen();
  // Origin and secret of the same start.
  std::pair<std::string, std::string> destino();
  Llamada llamar(const std::string& operacion, const nlohmann::json& argumentos);

 private:
  std::mutex m_;
  std::string origen_, secreto_;
};

}  // namespace campana
