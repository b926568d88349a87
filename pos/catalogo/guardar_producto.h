#pragma once
#include <string>

#include "pos/catalogo/producto_pos.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// Writes the product's id, name, barcode, price and editable flag (an
// existing product keeps its other columns, `activo` included) and queues
// it for the cloud, in one transaction: the product is never kept without
// its outbox row. An empty id makes "prod-" and a new UUID.
Resultado<std::string> GuardarProductoLocal(App& app, const ProductoPOS& p);

}  // namespace tarvo::pos
