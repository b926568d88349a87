#include "waiter/subsistema.h"

#include "pos/servicios_pos.h"
#include "waiter/cuentas_vivo/espejo.h"
#include "waiter/cuentas_vivo/retiro.h"
#include "waiter/operaciones.h"

namespace tarvo {

namespace {

// The live copies of open accounts that the saves, the sale and the void start.
void iniciarWaiter(App& app, Tareas&) {
  auto& s = pos::serviciosPos(app);
  s.sincronizarCuentaAbiertaEnVivo = &waiter::sincronizarCuentaAbiertaEnVivo;
  s.eliminarCuentaAbiertaEnVivo = &waiter::eliminarCuentaAbiertaEnVivo;
}

constexpr Subsistema kWaiter{"waiter", &registrarOperacionesWaiter, &iniciarWaiter};

}  // namespace

const Subsistema& subsistemaWaiter() { return kWaiter; }

}  // namespace tarvo
