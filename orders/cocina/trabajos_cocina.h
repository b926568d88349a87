#pragma once
// The kitchen's promise kept across a crash: a round's tickets (or a
// cancellation's) are written as a pending job in the same transaction that
// commits the lines as sent, and the job goes only when its tickets are out
// or their failure has reached the page. Pending jobs print at start-up; a
// round whose print had begun prints again as a reprint.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

enum class TipoTrabajoCocina { Ronda, Cancelacion };

struct TrabajoCocina {
  TipoTrabajoCocina tipo = TipoTrabajoCocina::Ronda;
  std::string pedidoId;
  int64_t ronda = 0;
  int copias = 0;
  std::string mesa, mesero;
  std::vector<pos::ItemCarrito> lineas;
  bool sinPantallas = false;  // a round: a waiter's; a cancellation: from a waiter
};

// Written by the caller's connection, inside its transaction.
Resultado<void> anotarTrabajoCocina(bd::Enlace& db, const TrabajoCocina& t);

// Prints every pending job, oldest first, in a task of the App; one runner
// works at a time, so a job is never printed by two.
void lanzarTrabajosCocina(App& app);
// The same, in the calling thread.
void correrTrabajosCocina(App& app);

// Only the stop test: with the test operations on and
// TARVO_PRUEBA_PAUSA_COCINA=espera, every pause of the kitchen's dispatch
// (between copies, attempts or stations) says so and lasts until the
// program stops.
void instalarPausaDePrueba(App& app);

}  // namespace tarvo::orders
