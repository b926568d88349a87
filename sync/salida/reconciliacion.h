#pragma once
// The reconciliation of the branch's local sales with the cloud's: queued
// rows of sales the cloud holds are dropped, finished sales it lacks are
// queued again (the till's own queued document when there is a sound one,
// else one rebuilt from the local tables), open orders the cloud lists as
// sales are closed here, recent open accounts get their live copy, and the
// outbox is then emptied at once. Without the cloud's list nothing is
// rebuilt: a network failure must never duplicate a sale.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/resultado.h"
#include "sync/salida/inmediato.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

struct AjustesReconciliacion {
  std::chrono::milliseconds timeoutCliente = std::chrono::seconds(35);
  int limiteCandidatos = 2000;
  // "Now" for the 24-hour window of open accounts.
  std::function<std::chrono::system_clock::time_point()> reloj = &std::chrono::system_clock::now;
  // The session's renewal. Empty: the session's own.
  std::function<Resultado<std::string>(App&)> renovar;
  // The flush that ends the run; its renewal is this run's.
  AjustesInmediato inmediato;
};

struct ResultadoReconciliacion {
  std::string aviso;          // the notice for the page
  std::optional<Error> error;  // a failure before the cloud, or the flush's
};

ResultadoReconciliacion reconciliarVentas(App& app, AjustesReconciliacion ajustes = {});

// Bound to the page: the notice, or the flush's error wrapped with it.
Resultado<std::string> SincronizarVentasPendientes(App& app);

}  // namespace tarvo::sync::salida
