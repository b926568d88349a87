// The inward worker: a pull at start, whatever the rest mode, then one every
// pause while the till is awake. It never stops on an outcome; it only logs it.
#include "core/app/app.h"
#include "core/reposo/modo_reposo.h"
#include "platform/registro.h"
#include "sync/bajada/conductor.h"

namespace tarvo::sync::bajada {

namespace {

void anotar(const Resultado<std::string>& r, const char* siError, const char* siBien) {
  if (r)
    logf("{}{}", siBien, *r);
  else
    logf("{}{}", siError, r.error().mensaje);
}

}  // namespace

void StartInwardSyncWorker(App& app, std::chrono::steady_clock::duration pausa) {
  std::atomic<int>& bandera = estadoEntrada(app).trabajador;
  int libre = 0;
  if (!bandera.compare_exchange_strong(libre, 1)) {
    logf("[InwardSync] Worker ya está en ejecución. Omitiendo arranque duplicado.");
    return;
  }
  // Cleared however the loop ends, an exception included.
  struct Liberar {
    std::atomic<int>& b;
    ~Liberar() { b.store(0); }
  } liberar{bandera};

  anotar(sincronizarDesdeNubeInterno(app, false), "[InwardSync] Error en sync inicial: ",
         "[InwardSync] Sync inicial completado: ");
  while (!app.sleepOrStop(pausa)) {
    if (modoReposo(app) || app.tareas().senal().disparada()) continue;
    anotar(sincronizarDesdeNubeInterno(app, false), "[InwardSync] Error en ciclo: ", "[InwardSync] Ciclo completado: ");
  }
  logf("[InwardSync] Deteniendo worker por cierre de aplicación.");
}

}  // namespace tarvo::sync::bajada
