/*
 * Starts a background task that tries one outbox row once. The row must still be pending, not be
 * waiting for its sale, and be let through by the breaker, with a cloud configured; failing any of
 * these, the task ends silently and leaves the row alone.
 */
#include "sync/salida/pronto.h"

#include <chrono>

#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/nube/destino.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"
#include "sync/salida/cola.h"
#include "sync/salida/despacho.h"
#include "sync/salida/interruptor.h"
#include "sync/salida/redaccion.h"

namespace tarvo::sync::salida {

// app is captured by reference, so it must outlive the task; filaId is copied, as the caller's
// string may be gone by then.
void enviarFilaPronto(App& app, const std::string& filaId) {
  (void)app.tareas().lanzar("envío inmediato de la cola", [&app, filaId](const SenalParada&) {
    auto db = app.db();
    if (!db) return;
    auto fila = leerFilaPendiente(*db, filaId);
    // Covers both a failed read and no pending row.
    if (!fila || !*fila) return;
    if (cambiaUnaVenta(**fila) && esperaSuVenta(*db, **fila)) return;
    if (!cloudCircuitBreaker(app).allowRequest().first) return;
    auto cfg = GetConfig(app);
    if (!cfg) return;
    const nube::DestinoNube destino = nube::destinoNube(cfg->supabase_url, cfg->supabase_key);
    if (!destino.configurado()) return;
    std::string token = nube::recortar(GetMasterKey(app));
    if (token.empty()) token = destino.clave;
    // enviarFila may replace token, so both values are redacted from the logged error.
    const std::string antes = token;
    http::Cliente cliente(std::chrono::seconds(10));
    auto r = enviarFila(app, *db, **fila, cliente, destino.url, destino.clave, token);
    if (r) {
      logf("[SyncWorker] Item {} ({}) sincronizado exitosamente.", filaId, (*fila)->Entidad);
      return;
    }
    logf("[SyncWorker] Item {} ({}) queda en la cola: {}", filaId, (*fila)->Entidad,
         redactarTokens(r.error().mensaje, {antes, token}));
  });
}

}  // namespace tarvo::sync::salida
