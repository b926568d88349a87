#include "core/servicios/servicios.h"

#include <atomic>
#include <chrono>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/registro.h"

namespace tarvo {

namespace {

using namespace std::chrono_literals;

constexpr const char* kCodigoGuardado = "SELECT IFNULL(codigo_terminal, '') FROM Configuracion_Local WHERE id = 1";

// Whether the placeholder loops of an App are running.
struct BuclesPorDefecto {
  std::atomic<bool> salida{false}, entrada{false};
};

// A worker loop that only waits for the stop signal, once per App.
void bucleUnico(App& app, std::atomic<bool>& activo, std::chrono::seconds pausa, const char* duplicado) {
  bool esperado = false;
  if (!activo.compare_exchange_strong(esperado, true)) {
    logf("{}", duplicado);
    return;
  }
  while (!app.sleepOrStop(pausa)) {
  }
  activo.store(false);
}

}  // namespace

ServiciosPosteriores::ServiciosPosteriores() {
  // Placeholder until the outbox worker lands.
  StartSyncWorker = [](App& app, std::string, std::string) {
    bucleUnico(app, app.estado<BuclesPorDefecto>().salida, 10s,
               "[SyncWorker] Worker ya está en ejecución, ignorando llamada duplicada.");
  };
  // The program's sync fills this and the pull below from its start-up; the
  // placeholders serve the core's own tests.
  StartInwardSyncWorker = [](App& app) {
    bucleUnico(app, app.estado<BuclesPorDefecto>().entrada, 300s,
               "[InwardSync] Worker ya está en ejecución. Omitiendo arranque duplicado.");
  };
  // Placeholder until the waiter link lands.
  StartMeseroSyncWorker = [](App&) {};
  sincronizarDesdeNubeInterno = [](App&, bool) -> Resultado<std::string> {
    return std::string("No hay Credenciales configuradas");
  };
  SincronizarTasaBCV = [](App&) {};
  ObtenerCodigoTerminal = [](App& app) -> Resultado<std::string> {
    auto db = app.db();
    if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
    std::string codigo;
    if (auto r = db->consultarFila(kCodigoGuardado, {}, [&](const bd::Fila& f) { codigo = f.texto(0); }); !r)
      return fallo(r.error());
    if (!codigo.empty()) return codigo;
    // Whatever fills the generator later is the one called.
    const auto generar = servicios(app).GenerarCodigoTerminal;
    return generar ? generar(app) : Resultado<std::string>(std::string());
  };
  GenerarCodigoTerminal = [](App&) -> Resultado<std::string> { return std::string(); };
  subirCodigoTerminalNube = [](App&, std::string) {};
}

ServiciosPosteriores& servicios(App& app) { return app.estado<ServiciosPosteriores>(); }

void iniciarTrabajadoresNube(App& app, const ArranqueNube& que) {
  // A copy: the workers keep running whatever fills the slots later.
  const ServiciosPosteriores s = servicios(app);
  auto& tareas = app.tareas();
  if (que.salida && s.StartSyncWorker) {
    tareas.lanzar("salida a la nube", [&app, f = s.StartSyncWorker, url = que.url, clave = que.clave](
                                          const SenalParada&) { f(app, url, clave); });
  }
  if (que.puesta) {
    if (s.SincronizarTasaBCV) s.SincronizarTasaBCV(app);
    if (s.sincronizarDesdeNubeInterno) (void)s.sincronizarDesdeNubeInterno(app, false);
  }
  if (s.StartInwardSyncWorker)
    tareas.lanzar("entrada desde la nube", [&app, f = s.StartInwardSyncWorker](const SenalParada&) { f(app); });
  if (que.mesero && s.StartMeseroSyncWorker)
    tareas.lanzar("enlace de meseros", [&app, f = s.StartMeseroSyncWorker](const SenalParada&) { f(app); });
  if (que.codigo && s.GenerarCodigoTerminal) {
    tareas.lanzar("código de terminal",
                  [&app, generar = s.GenerarCodigoTerminal, subir = s.subirCodigoTerminalNube](const SenalParada&) {
                    auto codigo = generar(app);
                    if (codigo && !codigo->empty() && subir) subir(app, *codigo);
                  });
  }
}

}  // namespace tarvo
