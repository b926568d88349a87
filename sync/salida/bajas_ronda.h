#pragma once
// The removals of a round's accepted sales, written together at the round's
// end: one commit for the batch instead of one a sale, which was most of the
// outbox's own cost in a backlog. Until then every sender of this process
// takes those rows as gone, so none sends them again; a stop before the
// commit costs their sales one more send, which the cloud stores once (an
// upsert by the sale's id).
#include <string>
#include <vector>

#include "sync/salida/fila.h"

namespace tarvo {
class App;
namespace bd {
class Pool;
}
}  // namespace tarvo

namespace tarvo::sync::salida {

class BajasDeRonda {
 public:
  BajasDeRonda(App& app, bd::Pool& db);
  ~BajasDeRonda();  // writes what is left
  BajasDeRonda(const BajasDeRonda&) = delete;
  BajasDeRonda& operator=(const BajasDeRonda&) = delete;

  // An accepted row whose removal waits for escribir().
  void anotar(const OutboxItem& fila);
  // Removes the rows noted so far, with `otras` in the same commit (each on
  // its own if that commit fails), and lets them go. Before a row that
  // reads the queue (a change waiting for its sale), and at the round's end.
  void escribir(const std::vector<OutboxItem>& otras = {});

 private:
  App& app_;
  bd::Pool& db_;
  std::vector<OutboxItem> filas_;
};

// Whether the row was accepted and only its removal is pending.
bool bajaPendiente(App& app, const std::string& id);

}  // namespace tarvo::sync::salida
