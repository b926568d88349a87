#pragma once
// The outbox worker: after each pause it sends the due rows, oldest first, each
// through the sender the dispatch picks; it deletes the rows the cloud
// accepted and reschedules, pauses or quarantines the rest. It obeys the
// breaker and revives paused rows at start and every quarter of an hour.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/nube/destino.h"
#include "platform/http/cliente.h"
#include "sync/salida/azar.h"
#include "sync/salida/fila.h"

namespace tarvo {
class App;
namespace bd {
class Pool;
}
}  // namespace tarvo

namespace tarvo::sync::salida {

// The schedule and its sources, with the program's values by default; tests
// run the whole schedule in fake time through them.
struct AjustesTrabajador {
  std::chrono::steady_clock::duration pausa = std::chrono::seconds(10);
  std::chrono::system_clock::duration periodoRevivir = std::chrono::minutes(15);
  std::chrono::milliseconds timeoutCliente = std::chrono::seconds(30);
  std::chrono::steady_clock::duration esperaReconciliacion = std::chrono::seconds(5);
  int limiteLote = 50;
  std::function<std::chrono::system_clock::time_point()> reloj = &std::chrono::system_clock::now;
  // True when the App is stopping. Empty: the App's own sleepOrStop.
  std::function<bool(std::chrono::steady_clock::duration)> pausar;
  Azar azar;  // empty: a generator of its own
  // The background renewal after "HTTP 401" or "expired". Empty: the
  // session's renewal, as a task of the App.
  std::function<void(App&)> renovar;
};

// Per App: the worker flag and the reconciliation it starts.
struct EstadoSalida {
  std::atomic<int> trabajador{0};
  // The reconciliation of local sales; sync's start fills it.
  std::function<void(App&)> SincronizarVentasPendientes = [](App&) {};
};
EstadoSalida& estadoSalida(App& app);

// The worker's loop; one round of it alone is what the benchmarks time.
class TrabajadorSalida {
 public:
  TrabajadorSalida(App& app, nube::DestinoNube destino, AjustesTrabajador a);
  // Until the stop signal.
  void correr();
  // One batch of due rows, each sent and settled. True when it was a whole
  // batch, every row sent and accepted: the next goes without the pause.
  bool ronda(bd::Pool& db);

 private:
  // False when the batch must stop here. A row dropped after a refusal
  // joins `aceptadas`, whose removal the round commits together. A failure
  // comes classed (enviarFila): its kind decides quarantine and the breaker.
  bool resolver(bd::Pool& db, const OutboxItem& fila, const Resultado<void>& envio,
                const std::vector<std::string>& tokens, std::vector<OutboxItem>& aceptadas);

  App& app_;
  nube::DestinoNube destino_;
  AjustesTrabajador a_;
  http::Cliente cliente_;
};

// Runs in the calling task until the stop signal fires. A second start
// while one runs logs so and returns. Without an address or a key it sends
// nothing and the rows wait as they are.
void StartSyncWorker(App& app, std::string url, std::string key, AjustesTrabajador ajustes = {});

}  // namespace tarvo::sync::salida
