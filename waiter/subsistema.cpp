#include "waiter/subsistema.h"

#include "core/reposo/modo_reposo.h"
#include "core/servicios/servicios.h"
#include "pos/servicios_pos.h"
#include "waiter/cuentas_vivo/espejo.h"
#include "waiter/cuentas_vivo/retiro.h"
#include "waiter/enlace/codigo.h"
#include "waiter/enlace/interruptor.h"
#include "waiter/enlace/trabajador.h"
#include "waiter/manejadores/alerta.h"
#include "waiter/manejadores/cancelacion.h"
#include "waiter/manejadores/liberacion.h"
#include "waiter/manejadores/precuenta.h"
#include "waiter/manejadores/ronda.h"
#include "waiter/operaciones.h"
#include "waiter/recepcion/intake.h"

namespace tarvo {

namespace {

// The live copies that the saves, the sale and the void start; the waiter
// worker and the pairing code that start-up, setup and the settings save use;
// the intake that waking from rest runs, and the handlers of its requests.
void iniciarWaiter(App& app, Tareas&) {
  auto& s = pos::serviciosPos(app);
  s.sincronizarCuentaAbiertaEnVivo = &waiter::sincronizarCuentaAbiertaEnVivo;
  s.eliminarCuentaAbiertaEnVivo = &waiter::eliminarCuentaAbiertaEnVivo;
  auto& c = servicios(app);
  c.StartMeseroSyncWorker = &waiter::StartMeseroSyncWorker;
  c.ObtenerCodigoTerminal = &waiter::ObtenerCodigoTerminal;
  c.GenerarCodigoTerminal = &waiter::GenerarCodigoTerminal;
  c.subirCodigoTerminalNube = [](App& a, std::string codigo) { waiter::subirCodigoTerminalNube(a, codigo); };
  fijarAlDespertarReposo(app, [&app] { waiter::ProcesarComandasEnVivo(app); });
  waiter::manejadoresComanda(app).ronda = &waiter::manejarRonda;
  waiter::manejadoresComanda(app).cancelacion = &waiter::manejarCancelacion;
  waiter::manejadoresComanda(app).alerta = &waiter::manejarAlertaPago;
  waiter::manejadoresComanda(app).liberacion = &waiter::manejarLiberacion;
  waiter::manejadoresComanda(app).precuenta = &waiter::manejarPrecuenta;
}

constexpr Subsistema kWaiter{"waiter", &registrarOperacionesWaiter, &iniciarWaiter};

}  // namespace

const Subsistema& subsistemaWaiter() { return kWaiter; }

}  // namespace tarvo
