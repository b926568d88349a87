#include "closing/servicios_closing.h"

#include "core/app/app.h"

namespace tarvo::closing {

ServiciosClosing::ServiciosClosing()
    // Placeholder until sync's closings import is installed: nothing is asked.
    : sincronizarCierresNubeSede([](App&, const std::string&, const std::string&) -> Resultado<int> { return 0; }) {}

ServiciosClosing& serviciosClosing(App& app) { return app.estado<ServiciosClosing>(); }

}  // namespace tarvo::closing
