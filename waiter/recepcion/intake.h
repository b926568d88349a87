#pragma once
// One run of the intake of waiters' requests: fetch what the cloud holds for
// this till's code, file each in Comandas_Externas, hand it to the handler of
// its kind and acknowledge it. Runs one at a time per App.
#include <functional>
#include <mutex>
#include <vector>

#include "waiter/recepcion/comanda_remota.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// One handler per kind of request. Each acknowledges the request once its
// effects are stored; a round returns whether it was filed into an account.
struct ManejadoresComanda {
  ManejadoresComanda();
  std::function<bool(App&, const ComandaRemota&, const std::vector<ItemComandaExterna>&)> ronda;
  std::function<void(App&, const ComandaRemota&, const std::vector<ItemComandaExterna>&)> cancelacion;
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
