/*
 * Keeps each accepted row twice: in the object's list, for the delete, and by id in a set held by
 * the app, which bajaPendiente consults. The ids leave the set only after the delete has been
 * tried, so the rows still count as pending while it runs.
 */
#include "sync/salida/bajas_ronda.h"

#include <mutex>
#include <set>

#include "core/app/app.h"
#include "sync/salida/cola.h"

namespace tarvo::sync::salida {

namespace {

struct Pendientes {
  std::mutex m;
  std::set<std::string> ids;
};

Pendientes& pendientes(App& app) { return app.estado<Pendientes>(); }

}  // namespace

BajasDeRonda::BajasDeRonda(App& app, bd::Pool& db) : app_(app), db_(db) {}

BajasDeRonda::~BajasDeRonda() { escribir(); }

void BajasDeRonda::anotar(const OutboxItem& fila) {
  {
    auto& p = pendientes(app_);
    std::lock_guard lk(p.m);
    p.ids.insert(fila.ID);
  }
  filas_.push_back(fila);
}

void BajasDeRonda::escribir(const std::vector<OutboxItem>& otras) {
  if (filas_.empty()) {
    borrarEnviadas(db_, otras);
    return;
  }
  // Emptying the list lets the object be used again and leaves the destructor nothing to repeat.
  std::vector<OutboxItem> todas = std::move(filas_);
  filas_.clear();
  // The object's own rows come first, so this count limits the release below to them and leaves
  // out `otras`.
  const std::size_t propias = todas.size();
  todas.insert(todas.end(), otras.begin(), otras.end());
  borrarEnviadas(db_, todas);
  auto& p = pendientes(app_);
  std::lock_guard lk(p.m);
  for (std::size_t i = 0; i < propias; ++i) p.ids.erase(todas[i].ID);
}

bool bajaPendiente(App& app, const std::string& id) {
  auto& p = pendientes(app);
  std::lock_guard lk(p.m);
  return p.ids.contains(id);
}

}  // namespace tarvo::sync::salida
