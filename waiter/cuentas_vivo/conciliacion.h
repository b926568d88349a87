#pragma once
// Puts the cloud's live rows of the branch back in step with this till's
// open accounts of the last 24 hours: removes the rows of accounts closed
// here and posts the accounts the cloud lacks (every one on the first run
// of the process or a forced run). At most one non-forced run in 15 s.
#include <chrono>
#include <mutex>
#include <optional>

namespace tarvo {
class App;
}

namespace tarvo::waiter {

using RelojConciliacion = std::chrono::steady_clock;

// The last run of an App, tested and recorded under its own lock.
struct UltimaConciliacion {
  std::mutex m;
  std::optional<RelojConciliacion::time_point> en;
};

void reconciliarCuentasAbiertasNube(App& app, bool forzar,
                                    RelojConciliacion::time_point ahora = RelojConciliacion::now());

}  // namespace tarvo::waiter
