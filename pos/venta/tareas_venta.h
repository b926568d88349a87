#pragma once
// What a finished sale starts after its commit, on the App's tasks, without
// waiting for it.
#include <string>
#include <vector>

#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// Removes the closed account's live cloud copy.
void quitarCuentaEnVivo(App& app, const std::string& pedidoId, const std::string& nombre);

// The lines that never reached the kitchen: printed as one round when a
// kitchen printer or a physical station exists, then marked sent whatever
// printed, then always sent to the kitchen screens.
void enviarACocina(App& app, const std::string& pedidoId, std::vector<ItemCarrito> lineas, const std::string& mesa,
                   const std::string& mesero);

// The same three steps on the caller's task.
void despacharCocina(App& app, const std::string& pedidoId, const std::vector<ItemCarrito>& lineas,
                     const std::string& mesa, const std::string& mesero);

}  // namespace tarvo::pos
