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

// Whether the till prints kitchen rounds at all: a kitchen printer or a
// physical station.
bool imprimeCocina(App& app);

// The lines that never reached the kitchen, on a till that prints kitchen
// rounds: printed as one round, then marked sent whatever printed, then
// sent to the kitchen screens.
void enviarACocina(App& app, const std::string& pedidoId, std::vector<ItemCarrito> lineas, const std::string& mesa,
                   const std::string& mesero);

// Only the last step, for lines a till without kitchen printing stored
// already marked sent.
void enviarAPantallasCocina(App& app, const std::string& pedidoId, std::vector<ItemCarrito> lineas,
                            const std::string& mesa, const std::string& mesero);

// The same steps on the caller's task.
void despacharCocina(App& app, const std::string& pedidoId, const std::vector<ItemCarrito>& lineas,
                     const std::string& mesa, const std::string& mesero);

}  // namespace tarvo::pos
