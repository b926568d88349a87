// Cash closing's whole surface towards the page: one line per operation.
#include "closing/operaciones.h"

#include "closing/deudas/abonos.h"
#include "closing/deudas/comprobante_abono.h"
#include "closing/deudas/listas_deudas.h"
#include "closing/propinas/propinas.h"
#include "closing/reportes/informes.h"
#include "closing/resumen/detalle_cierre_local.h"

namespace tarvo {

void registrarOperacionesClosing(puente::RegistroOperaciones& ops, App& app) {

  // Tips of this till or of the whole branch.
  ops.agregar("ObtenerPropinasCaja",
              [&app](std::string modo, std::string desde, std::string hasta) -> Resultado<nlohmann::json> {
                auto r = closing::ObtenerPropinasCaja(app, modo, desde, hasta);
                if (!r) return fallo(r.error());
                return nlohmann::json(closing::aJson(*r));
              });
  // The sales summary since the last Z report, and its per-method part.
  ops.agregar("ObtenerDetalleCierre", app, &closing::ObtenerDetalleCierre);
  ops.agregar("ObtenerCierreMulticuenta", app, &closing::ObtenerCierreMulticuenta);
  ops.agregar("ObtenerResumenVentasCierre", app, &closing::ObtenerResumenVentasCierre);

  // The X reading, the Z closing, the stored Z reports and their reprint.
  ops.agregar("ImprimirReporteX", [&app](puente::Json conteo, std::string moneda) -> Resultado<void> {
    auto c = closing::leerConteoFisico(conteo);
    return c ? closing::ImprimirReporteX(app, *c, moneda) : fallo(c.error());
  });
  ops.agregar("ProcesarCierreZ", [&app](puente::Json conteo, std::string moneda) -> Resultado<void> {
    auto c = closing::leerConteoFisico(conteo);
    return c ? closing::ProcesarCierreZ(app, *c, moneda) : fallo(c.error());
  });
  ops.agregar("ObtenerHistorialCierresZ", app, &closing::ObtenerHistorialCierresZ);
  ops.agregar("ReimprimirReporteZ", app, &closing::ReimprimirReporteZ);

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
