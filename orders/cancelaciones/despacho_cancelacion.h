#pragma once
// The kitchen ticket "NO PREPARAR" for lines the cashier took out of an order
// already sent. Held per App so a test can watch what would be printed.
#include <functional>
#include <string>
#include <vector>

#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// Prints the cancelled lines on the stations that prepare them, one copy
// each (orders/cocina/); with `desdeMesero` set nothing goes to the kitchen
// screens.
Resultado<void> imprimirComandaCancelacionInterna(App& app, const std::string& pedidoId,
                                                  const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                                  bool desdeMesero, const std::string& mesero);

struct DespachoCancelacion {
  std::function<Resultado<void>(App&, const std::string& pedidoId, const std::vector<pos::ItemCarrito>& lineas,
                                const std::string& mesa, bool desdeMesero, const std::string& mesero)>
      imprimir = &imprimirComandaCancelacionInterna;
};

DespachoCancelacion& despachoCancelacion(App& app);

}  // namespace tarvo::orders
