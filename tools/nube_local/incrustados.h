#pragma once
// Embedded resources in `select`, for the relations the terminal reads:
// `ventas_pagos(...)` and `ventas_detalles(...)` under `ventas_facturas`
// (the payments or lines whose factura_id is the sale's id, a list), nested
// embeds inside them, and `productos(...)` under
// `ventas_detalles` (the product whose id is the line's producto_id, one
// object or null), `clientes(...)` under `ventas_facturas` (the invoice's
// customer by cliente_id, one object or null), and one object or null by
// the base row's column: `empresas(...)` under `sedes`, `cierres_caja(...)`
// under `cierres_transacciones`, `ventas_facturas(...)` under
// `ventas_pagos`. "tabla!inner(...)" drops the rows without a match, and
// conditions on "tabla.columna" choose which embedded rows match.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/nube_local/filtros.h"

namespace tarvo::nube_local {

// The rows of another table; empty when it does not exist.
using FilasDe = std::function<const std::vector<Json>&(const std::string& tabla)>;

// With no embedded column, nothing (the caller uses its rows as they are).
// Else `filas` each carrying its embedded members under the table's name,
// and `c` naming those members instead of "tabla(cols)". An embed without
// a known relation is the error the cloud answers with.
std::optional<std::vector<Json>> incrustar(const std::string& tabla, const std::vector<Json>& filas, Consulta& c,
                                           const FilasDe& filasDe, std::string& error);

}  // namespace tarvo::nube_local
