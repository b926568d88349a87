#pragma once
// What the inward pull calls in parts of the system built after it: the
// cloud-sales mirror, the receivables mirror and the closings import. Held
// per App (`serviciosBajada(app)`), so each test gets fresh ones; the
// program's composition installs the real functions. Until then each slot
// does nothing and reports zero.
#include <functional>
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::bajada {

struct VentasNubeAplicadas {
  int anuladas = 0;
  int modificadas = 0;
  // False when a read failed or did not decode: the watermark must stay.
  bool leidas = true;
};

struct ServiciosBajada {
  // Sales voided, then sales changed, in the cloud since the watermark
  // (empty: the newest ones). `token` may be renewed on the way.
  std::function<VentasNubeAplicadas(App&, http::Cliente&, std::string& token, const std::string& empresaId,
                                    const std::string& sedeId, const std::string& marca)>
      reflejarVentasNube = [](App&, http::Cliente&, std::string&, const std::string&, const std::string&,
                              const std::string&) {
        return VentasNubeAplicadas{};  // replaced by the cloud-sales mirror's issue
      };
  // Full pulls only; the pull ignores both results.
  std::function<Resultado<int>(App&, const std::string& sedeId, const std::string& token)> sincronizarDeudasNubeSede =
      [](App&, const std::string&, const std::string&) -> Resultado<int> {
    return 0;  // replaced by the receivables mirror's issue
  };
  std::function<Resultado<int>(App&, const std::string& sedeId, const std::string& token)> sincronizarCierresNubeSede =
      [](App&, const std::string&, const std::string&) -> Resultado<int> {
    return 0;  // replaced by the shift-closings import's issue
  };
};

ServiciosBajada& serviciosBajada(App& app);

}  // namespace tarvo::sync::bajada
