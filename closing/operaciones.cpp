// Cash closing's whole surface towards the page: one line per operation.
#include "closing/operaciones.h"

#include "closing/borradores/borrador_cierre.h"
#include "closing/cuadre/datos_turno.h"
#include "closing/cuadre/guardar_cuadre.h"
#include "closing/cuadre/ticket_turno.h"
#include "closing/deudas/abonos.h"
#include "closing/historial/historial_turnos.h"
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

  // The shift cash count: the shift's figures, the save, its draft, the
  // closings stored here (and the cloud's refresh of them), their receipt.
  ops.agregar("ObtenerCierreMulticuentaPorFecha", app, &closing::ObtenerCierreMulticuentaPorFecha);
  ops.agregar("ObtenerClientesTurnoPorFecha", app, &closing::ObtenerClientesTurnoPorFecha);
  ops.agregar("ObtenerClientesTurno", app, &closing::ObtenerClientesTurno);
  ops.registrar("GuardarCuadreDetallado", [&app](puente::Json& args) -> Resultado<puente::Json> {
    auto e = closing::leerEntradaCuadre(args);
    if (!e) return fallo(e.error());
    if (auto r = closing::GuardarCuadreDetallado(app, *e); !r) return fallo(r.error());
    return puente::Json(nullptr);
  });
  ops.agregar("GuardarDraftCierreSQLite", app, &closing::GuardarDraftCierreSQLite);
  ops.agregar("ObtenerDraftCierreSQLite", app, &closing::ObtenerDraftCierreSQLite);
  ops.agregar("LimpiarDraftCierreSQLite", app, &closing::LimpiarDraftCierreSQLite);
  ops.agregar("ObtenerHistorialCierresTurno", [&app]() -> Resultado<puente::Json> {
    auto lista = closing::ObtenerHistorialCierresTurno(app);
    if (!lista) return fallo(lista.error());
    puente::Json j = puente::Json::array();
    for (const auto& h : *lista) j.push_back(puente::Json(closing::aJson(h)));
    return j;
  });
  ops.agregar("SincronizarCierresTurnoNube", app, &closing::SincronizarCierresTurnoNube);
  ops.agregar("ImprimirTicketCierreTurno", app, &closing::ImprimirTicketCierreTurno);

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
