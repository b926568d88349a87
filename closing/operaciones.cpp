// Cash closing's whole surface towards the page: one line per operation.
#include "closing/operaciones.h"

#include "closing/propinas/propinas.h"

namespace tarvo {

void registrarOperacionesClosing(puente::RegistroOperaciones& ops, App& app) {
  (void)ops;
  (void)app;

  // Tips of this till or of the whole branch.
  ops.agregar("ObtenerPropinasCaja",
              [&app](std::string modo, std::string desde, std::string hasta) -> Resultado<nlohmann::json> {
                auto r = closing::ObtenerPropinasCaja(app, modo, desde, hasta);
                if (!r) return fallo(r.error());
                return nlohmann::json(closing::aJson(*r));
              });
}

}  // namespace tarvo
