#pragma once
// The table and waiter texts of both kitchen-ticket forms.
#include <string>
#include <string_view>

namespace tarvo {

// The table name to print, or "" when there is none worth printing
// ("Mesa: Sin asignar", "Cliente Directo", "Orden #12"...).
std::string limpiarNombreMesaComanda(std::string_view texto);

// The waiter text to print: upper-cased, or "PEDIDO EN CAJA" when no one
// in particular took the order.
std::string formatearMeseroComanda(std::string_view texto);

}  // namespace tarvo
