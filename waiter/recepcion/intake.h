#pragma once
// One run of the intake of waiters' requests: fetch what the cloud holds for
// this till's code, file each in Comandas_Externas, hand it to the handler of
// its kind and acknowledge it. Runs one at a time per App.
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "waiter/recepcion/busqueda_cuenta.h"
#include "waiter/recepcion/comanda_remota.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// One handler per kind of request. Each acknowledges the request once its
// effects are stored; a round returns whether it was filed into an account.
// Rounds and cancellations get the open account the intake found (none when
// no account matched); the other kinds look theirs up with their own windows.
// Slots, filled by waiter's start, only because the intake's tests and benches put recorders in them.
struct ManejadoresComanda {
  using Lineas = std::vector<ItemComandaExterna>;
  using Cuenta = std::optional<CuentaEncontrada>;
  ManejadoresComanda();
  std::function<bool(App&, const ComandaRemota&, const Lineas&, const Cuenta&)> ronda;
  std::function<void(App&, const ComandaRemota&, const Lineas&, const Cuenta&)> cancelacion;
  std::function<void(App&, const ComandaRemota&)> alerta;
  std::function<void(App&, const ComandaRemota&)> liberacion;
  std::function<void(App&, const ComandaRemota&)> precuenta;
};

ManejadoresComanda& manejadoresComanda(App& app);

// Held for a whole run, acknowledgements included; nothing the handlers
// start in the background takes it.
struct CerrojoIntake {
  std::mutex m;
};

void procesarComandasPendientes(App& app);

}  // namespace tarvo::waiter
