#include "pos/servicios_pos.h"

#include "core/app/app.h"

namespace tarvo::pos {

namespace {

Error sinImpresion() {
  return Error{"la impresión no está incluida en esta versión del programa", TipoError::General};
}

}  // namespace

ServiciosPos::ServiciosPos() {
  // Until printing fills them: an empty printer name fails as the real
  // sender does; anything else says printing is missing.
  GetPrinterConfig = [](App&) -> Resultado<AjustesImpresion> { return fallo(sinImpresion()); };
  ImprimirRaw = [](App&, const std::string& impresora, std::string_view) -> Resultado<void> {
    if (impresora.empty()) return fallo("no hay impresora configurada", TipoError::Validacion);
    return fallo(sinImpresion());
  };
  ImprimirReciboRaw = [](App&, const Recibo&, const ConfigLocal&) -> Resultado<void> { return fallo(sinImpresion()); };
  ImprimirPrecuentaRaw = [](App&, const Precuenta&, const ConfigLocal&) -> Resultado<void> {
    return fallo(sinImpresion());
  };
}

ServiciosPos& serviciosPos(App& app) { return app.estado<ServiciosPos>(); }

}  // namespace tarvo::pos
