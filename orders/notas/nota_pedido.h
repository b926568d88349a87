#pragma once
// A free note on an order, kept locally and sent to the cloud sale.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// A blank id is refused: its cloud filter "id_pos=eq." would patch every
// cloud sale without an id_pos.
Resultado<void> GuardarNotaPedido(App& app, std::string pedidoId, std::string nota);

}  // namespace tarvo::orders
