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
#include "core/validacion/conocidos.h"
#include "platform/texto.h"

namespace tarvo {

namespace {

// A report's currency mode; blank takes the printer setting's.
Resultado<void> validarModoMoneda(const std::string& moneda) {
  std::string m = recortar(moneda);
  for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (m.empty() || m == "usd" || m == "bs" || m == "ambos") return {};
  return fallo("moneda desconocida: " + m.substr(0, 40) + " (se espera usd, bs o ambos)", TipoError::Validacion);
}

// The X reading and the Z closing: the physical count and a known currency.
Resultado<ConteoFisico> conteoConMoneda(const puente::Json& conteo, const std::string& moneda) {
  if (auto v = validarModoMoneda(moneda); !v) return fallo(v.error());
  return closing::leerConteoFisico(conteo);
}

}  // namespace

void registrarOperacionesClosing(puente::RegistroOperaciones& ops, App& app) {

  // Tips of this till or of the whole branch.
  ops.agregar("ObtenerPropinasCaja",
              [&app](std::string modo, std::string desde, std::string hasta) -> Resultado<puente::TextoJson> {
                auto r = closing::ObtenerPropinasCaja(app, modo, desde, hasta);
                if (!r) return fallo(r.error());
                // A month of records: written straight as the answer's text.
                return puente::TextoJson{closing::textoJson(*r)};
              });
  // The sales summary since the last Z report, and its per-method part.
  ops.agregar("ObtenerDetalleCierre", app, &closing::ObtenerDetalleCierre);
  ops.agregar("ObtenerCierreMulticuenta", app, &closing::ObtenerCierreMulticuenta);
  ops.agregar("ObtenerResumenVentasCierre", app, &closing::ObtenerResumenVentasCierre);

  // The X reading, the Z closing, the stored Z reports and their reprint.
  ops.agregar(
      "ImprimirReporteX",
      [&app](puente::Json conteo, std::string moneda) -> Resultado<void> {
        auto c = conteoConMoneda(conteo, moneda);
        return c ? closing::ImprimirReporteX(app, *c, moneda) : fallo(c.error());
      },
      {"conteo", "moneda"});
  // A missing approval is the Z's own refusal, not a malformed call.
  ops.agregar(
      "ProcesarCierreZ",
      [&app](puente::Json conteo, std::string moneda, std::string aprobacion) -> Resultado<void> {
        auto c = conteoConMoneda(conteo, moneda);
        return c ? closing::ProcesarCierreZ(app, *c, moneda, aprobacion) : fallo(c.error());
      },
      {"conteo", "moneda"});
  ops.agregar("ObtenerHistorialCierresZ", app, &closing::ObtenerHistorialCierresZ);
  ops.agregar("ReimprimirReporteZ", app, &closing::ReimprimirReporteZ);

  // The shift cash count: the shift's figures, the save, its draft, the
  // closings stored here (and the cloud's refresh of them), their receipt.
  ops.agregar("ObtenerCierreMulticuentaPorFecha", app, &closing::ObtenerCierreMulticuentaPorFecha);
  ops.agregar("ObtenerClientesTurnoPorFecha", app, &closing::ObtenerClientesTurnoPorFechaTexto);
  ops.agregar("ObtenerClientesTurno", app, &closing::ObtenerClientesTurnoTexto);
  ops.registrar("GuardarCuadreDetallado", [&app](puente::Json& args) -> Resultado<puente::Json> {
    auto e = closing::leerEntradaCuadre(args);
    if (!e) return fallo(e.error());
    if (auto r = closing::GuardarCuadreDetallado(app, *e); !r) return fallo(r.error());
    return puente::Json(nullptr);
  });
  ops.agregar(
      "GuardarDraftCierreSQLite",
      [&app](std::string sede, std::string draft) -> Resultado<void> {
        if (auto v = exigirSedePropia(app, sede); !v) return v;
        return closing::GuardarDraftCierreSQLite(app, sede, draft);
      },
      {"sede", "borrador"});
  ops.agregar("ObtenerDraftCierreSQLite", app, &closing::ObtenerDraftCierreSQLite, {"sede"});
  ops.agregar("LimpiarDraftCierreSQLite", app, &closing::LimpiarDraftCierreSQLite, {"sede"});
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
  ops.agregar("ObtenerClientesConDeudaSede", app, &closing::deudas::ObtenerClientesConDeudaSede);
  ops.agregar("ObtenerDetalleDeudaClienteSede", app, &closing::deudas::ObtenerDetalleDeudaClienteSede);
  ops.agregar("ObtenerDeudasLocalesCliente", app, &closing::deudas::ObtenerDeudasLocalesCliente);
  ops.agregar("ObtenerCuentasPorCobrar", app, &closing::deudas::ObtenerCuentasPorCobrar);
  ops.agregar("RegistrarPagoDeuda", app, &closing::deudas::RegistrarPagoDeuda);
  ops.agregar("RegistrarAbonoGlobalSede", app, &closing::deudas::RegistrarAbonoGlobalSede);
  ops.agregar("MarcarCuentaPagada", app, &closing::deudas::MarcarCuentaPagada);
  ops.agregar("ImprimirComprobanteAbono", app, &closing::deudas::ImprimirComprobanteAbono);
}

}  // namespace tarvo
