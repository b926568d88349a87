/*
 * Keeps a turn per entity, keyed by table and id in a map shared through the App. enSerie leaves
 * its task with the current holder, while enSerieEsperando blocks until the turn is free; both end
 * in soltar, which runs the tasks left behind before freeing the turn. A task must not call
 * enSerieEsperando for its own entity, as it would wait for itself.
 */
#include "sync/salida/en_serie.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include "core/app/app.h"
#include "platform/registro.h"

namespace tarvo::sync::salida {

namespace {

struct EntidadesEnEnvio {
  struct Turno {
    bool ocupada = false;
    std::deque<std::function<void()>> despues;
  };
  std::mutex m;
  std::condition_variable libre;
  std::map<std::pair<std::string, std::string>, Turno> turnos;
};

void correrUna(const std::function<void()>& tarea, const Entidad& e) {
  // Nothing may escape: a throw would leave the turn taken, and soltar also runs inside a
  // destructor.
  try {
    tarea();
  } catch (const std::exception& ex) {
    logf("[SyncWorker Error] Envío de {} {} interrumpido: {}", e.tabla, e.id, ex.what());
  } catch (...) {
    logf("[SyncWorker Error] Envío de {} {} interrumpido", e.tabla, e.id);
  }
}

// The holder of `e`'s turn runs what was left for after it, then lets go.
void soltar(EntidadesEnEnvio& t, const Entidad& e) {
  const auto clave = std::make_pair(e.tabla, e.id);
  for (;;) {
    std::function<void()> siguiente;
    {
      std::lock_guard l(t.m);
      auto& turno = t.turnos[clave];
      // Checked and erased under the lock enSerie appends under, so no task can be added to a turn
      // that is ending.
      if (turno.despues.empty()) {
        t.turnos.erase(clave);
        break;
      }
      siguiente = std::move(turno.despues.front());
      turno.despues.pop_front();
    }
    // Run without the mutex, so other entities go on meanwhile.
    correrUna(siguiente, e);
  }
  t.libre.notify_all();
}

}  // namespace

void enSerie(App& app, const Entidad& e, std::function<void()> tarea) {
  auto& t = app.estado<EntidadesEnEnvio>();
  {
    std::lock_guard l(t.m);
    auto& turno = t.turnos[{e.tabla, e.id}];
    if (turno.ocupada) {
      turno.despues.push_back(std::move(tarea));
      return;
    }
    turno.ocupada = true;
  }
  correrUna(tarea, e);
  soltar(t, e);
}

void enSerieEsperando(App& app, const Entidad& e, const std::function<void()>& tarea) {
  auto& t = app.estado<EntidadesEnEnvio>();
  {
    std::unique_lock l(t.m);
    const auto clave = std::make_pair(e.tabla, e.id);
    t.libre.wait(l, [&] {
      auto it = t.turnos.find(clave);
      return it == t.turnos.end() || !it->second.ocupada;
    });
    t.turnos[clave].ocupada = true;
  }
  // The caller hears of its own task's exception; the turn goes on anyway.
  struct Soltar {
    EntidadesEnEnvio& t;
    const Entidad& e;
    // Runs even when `tarea` throws.
    ~Soltar() { soltar(t, e); }
  } soltarAlSalir{t, e};
  tarea();
}

}  // namespace tarvo::sync::salida
