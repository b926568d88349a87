// The waiter subsystem's whole surface towards the page: one line per operation.
#include "waiter/operaciones.h"

#include "waiter/enlace/codigo.h"
#include "waiter/enlace/interruptor.h"
#include "waiter/enlace/trabajador.h"
#include "waiter/recepcion/acuse.h"
#include "waiter/recepcion/alerta_prueba.h"

namespace tarvo {

void registrarOperacionesWaiter(puente::RegistroOperaciones& ops, App& app) {
  // The module switch, rest and the on-demand intake.
  // A missing or non-boolean switch is refused rather than read as "off".
  ops.agregar("ToggleModuloMesero", [&app](puente::Json on) -> Resultado<void> {
    if (!on.is_boolean())
      return fallo("indique si el módulo de meseros queda activo (verdadero o falso)", TipoError::Validacion);
    return waiter::ToggleModuloMesero(app, on.get<bool>());
  });
  ops.agregar("EstaEnReposo", app, &waiter::EstaEnReposo);
  ops.agregar("ProcesarComandasEnVivo", app, &waiter::ProcesarComandasEnVivo);
  ops.agregar("StartMeseroSyncWorker", app, &waiter::StartMeseroSyncWorker);
  // The pairing code.
  ops.agregar("GenerarCodigoTerminal", app, &waiter::GenerarCodigoTerminal);
  ops.agregar("RegenerarCodigoTerminal", app, &waiter::RegenerarCodigoTerminal);
  ops.agregar("ObtenerCodigoTerminal", app, &waiter::ObtenerCodigoTerminal);
  // Payment alerts.
  ops.agregar("ObtenerAlertasPago", app, &waiter::ObtenerAlertasPago);
  ops.agregar("DismissAlertaPago", app, &waiter::DismissAlertaPago);
  ops.agregar("GetAlertasPagoCount", app, &waiter::GetAlertasPagoCount);
  waiter::registrarAlertaDePrueba(ops, app);
}

}  // namespace tarvo
