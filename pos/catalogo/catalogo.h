#pragma once
#include <vector>

#include "pos/catalogo/producto_pos.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// Every active product with its per-list prices, in the table's stored
// order. When every product is inactive, all of them are first activated
// again: a terminal whose catalogue vanished could not sell at all.
Resultado<std::vector<ProductoPOS>> ObtenerCatalogo(App& app);

}  // namespace tarvo::pos
