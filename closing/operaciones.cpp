// Cash closing's whole surface towards the page: one line per operation.
#include "closing/operaciones.h"

#include "closing/deudas/abonos.h"
#include "closing/deudas/comprobante_abono.h"
#include "closing/deudas/listas_deudas.h"
#include "closing/propinas/propinas.h"

namespace tarvo {

void registrarOperacionesClosing(puente::RegistroOperaciones& ops, App& app) {
  // Tips of this till or of the whole branch.
  ops.agregar("ObtenerPropinasCaja",
              [&app](std::string modo, std::string desde, std::string hasta) -> Resultado<nlohmann::json> {
                auto r = closing::ObtenerPropinasCaja(app, modo, desde, hasta);
                if (!r) return fallo(r.error());
                return nlohmann::json(closing::aJson(*r));
              });

  // Receivables and debt payments.
  ops.agregar("ObtenerClientesConDeudaSede", app, &deudas::ObtenerClientesConDeudaSede);
  ops.agregar("ObtenerDetalleDeudaClienteSede", app, &deudas::ObtenerDetalleDeudaClienteSede);
  ops.agregar("ObtenerCuentasPorCobrar", app, &deudas::ObtenerCuentasPorCobrar);
  ops.agregar("RegistrarPagoDeuda", app, &deudas::RegistrarPagoDeuda);
  ops.agregar("RegistrarAbonoGlobalSede", app, &deudas::RegistrarAbonoGlobalSede);
  ops.agregar("MarcarCuentaPagada", app, &deudas::MarcarCuentaPagada);
  ops.agregar("ImprimirComprobanteAbono", app, &deudas::ImprimirComprobanteAbono);
}

}  // namespace tarvo
