/*
 * Holds the fixed table of subsystems, core first and waiter last, and walks it in that order to
 * register their operations, skipping a subsystem whose register hook is null.
 */
#include "app/subsistemas.h"

#include "core/subsistema.h"
#include "pos/subsistema.h"
#include "printing/subsistema.h"
#include "orders/subsistema.h"
#include "closing/subsistema.h"
#include "sync/subsistema.h"
#include "waiter/subsistema.h"

namespace tarvo {

std::span<const Subsistema> subsistemas() {
  // Static because the returned span points into it.
  static const Subsistema lista[] = {
      subsistemaCore(),
      subsistemaPos(),
      subsistemaPrinting(),
      subsistemaOrders(),
      subsistemaClosing(),
      subsistemaSync(),
      subsistemaWaiter(),
  };
  return lista;
}

void registrarOperaciones(puente::RegistroOperaciones& ops, App& app) {
  for (const auto& s : subsistemas())
    if (s.registrar) s.registrar(ops, app);
}

}  // namespace tarvo
