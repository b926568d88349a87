#pragma once
// The sales history: this till's finished sales, the branch's from the
// cloud (falling back to this till's), a free-text search over both, a past
// sale's lines, and the sale's page in the back office.
#include <string>
#include <vector>

#include "platform/puente/operaciones.h"
#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// Dates are company dates "YYYY-MM-DD"; they filter only when both are
// given. Every list is a JSON array, empty when there is nothing.
// The lists come as the answer's text, written row by row.
Resultado<puente::TextoJson> ObtenerHistorialVentas(App& app, const std::string& desde, const std::string& hasta);
Resultado<puente::TextoJson> ObtenerHistorialNube(App& app, const std::string& desde, const std::string& hasta);
Resultado<puente::TextoJson> BuscarHistorialVentas(App& app, const std::string& consulta);

// Local lines first, then the cloud's; never fails.
std::vector<ItemCarrito> ObtenerDetallesNube(App& app, const std::string& id);

// Opens the back office's page of the sale in the desktop's browser. The
// address is the installation's, never one the page composed.
Resultado<void> AbrirVentaEnWeb(App& app, const std::string& id);

}  // namespace tarvo::pos
