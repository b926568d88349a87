#include "sync/subsistema.h"

#include "core/servicios/servicios.h"
#include "pos/servicios_pos.h"
#include "sync/bajada/conductor.h"
#include "sync/bajada/servicios_bajada.h"
#include "sync/bajada/ventas_nube.h"
#include "sync/cierres/envio_cuadre.h"
#include "sync/cierres/importar_cierres.h"
#include "sync/operaciones.h"
#include "sync/salida/despacho.h"
#include "sync/salida/interruptor.h"
#include "sync/salida/pronto.h"
#include "sync/salida/reconciliacion.h"
#include "sync/salida/trabajador.h"

namespace tarvo {

namespace {

// Start-up, the setup wizard and the settings save reach the pull, its
// worker and the outbox worker through the core's slots; the lower
// subsystems' optional cloud reads ask the breaker through pos's slot.
void iniciarSync(App& app, Tareas&) {
  ServiciosPosteriores& s = servicios(app);
  s.StartSyncWorker = [](App& a, std::string url, std::string key) {
    sync::salida::StartSyncWorker(a, std::move(url), std::move(key));
  };
  pos::serviciosPos(app).allowRequest = [&app] { return sync::salida::cloudCircuitBreaker(app).allowRequest().first; };
  s.StartInwardSyncWorker = [](App& a) { sync::bajada::StartInwardSyncWorker(a); };
  s.sincronizarDesdeNubeInterno = &sync::bajada::sincronizarDesdeNubeInterno;
  // A full pull brings the branch's shift closings.
  sync::bajada::serviciosBajada(app).sincronizarCierresNubeSede = &sync::cierres::sincronizarCierresNubeSede;
  sync::bajada::serviciosBajada(app).reflejarVentasNube = &sync::bajada::reflejarVentasNube;
  // The worker's runs drop the notice: only the page shows one.
  sync::salida::estadoSalida(app).SincronizarVentasPendientes = [](App& a) {
    (void)sync::salida::reconciliarVentas(a);
  };
  // A writer's row the cloud should see at once (a payment correction).
  pos::serviciosPos(app).enviarDeCola = &sync::salida::enviarFilaPronto;
  // The outbox's shift closings (rule 1).
  sync::salida::emisoresSalida(app).cuadre = [](App& a, const sync::salida::OutboxItem& f, const nlohmann::json&,
                                                http::Cliente& c, const std::string& url, const std::string& clave,
                                                std::string& token) {
    return sync::cierres::enviarCuadreRPC(a, c, url, clave, token, f.Payload);
  };
}

constexpr Subsistema kSync{"sync", &registrarOperacionesSync, &iniciarSync};

}  // namespace

const Subsistema& subsistemaSync() { return kSync; }

}  // namespace tarvo
