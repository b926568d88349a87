#pragma once
#include <vector>

#include "pos/catalogo/producto_pos.h"
#include "platform/puente/operaciones.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// Every active product with its per-list prices, in the table's stored
// order. When every product is inactive, all of them are first activated
// again: a terminal whose catalogue vanished could not sell at all.
Resultado<std::vector<ProductoPOS>> ObtenerCatalogo(App& app);
// The same list as the bridge's answer text, written row by row as the
// products are read.
Resultado<puente::TextoJson> ObtenerCatalogoTexto(App& app);

}  // namespace tarvo::pos
