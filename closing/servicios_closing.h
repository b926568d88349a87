#pragma once
// What cash closing calls in the cloud sync built after it. Each App has its
// own slots; the composition root (app/) fills them, since sync/ never
// includes closing/, and until then each does the least its callers need.
#include <functional>
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

struct ServiciosClosing {
  ServiciosClosing();

  // The branch's closings brought from the cloud into Cierres_Turno; the
  // number imported or rewritten.
  std::function<Resultado<int>(App&, const std::string& sede, const std::string& token)> sincronizarCierresNubeSede;
};

ServiciosClosing& serviciosClosing(App& app);

}  // namespace tarvo::closing
