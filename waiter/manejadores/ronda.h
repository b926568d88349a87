#pragma once
// A waiter's order as the next kitchen round of the table's open account,
// or the first round of a new one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "waiter/recepcion/busqueda_cuenta.h"
#include "waiter/recepcion/comanda_remota.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// The waiter's note without its markers, and the kitchen copies they ask
// for (0: the stations' own).
struct NotaRonda {
  std::string nota;
  int copias = 0;
};
NotaRonda leerNotaRonda(std::string_view comentario, std::string_view referencia);

// Saves the round (which prints it and queues the cloud copy), links the
// request to the account and acknowledges it. False when the save failed:
// the request is left pending and is handled again in full.
bool manejarRonda(App& app, const ComandaRemota& c, const std::vector<ItemComandaExterna>& items,
                  const std::optional<CuentaEncontrada>& cuenta);

}  // namespace tarvo::waiter
