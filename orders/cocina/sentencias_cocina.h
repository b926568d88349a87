#pragma once
// The routing's catalogue read, shared with its benchmark.
#include <string_view>

namespace tarvo::orders {

// Inactive products too: a line already on an order still needs its route.
// The product a line's code names, as the last row of a scan of the table
// would: by id, non-empty id_pos or non-empty barcode, each an indexed probe.
inline constexpr std::string_view kProductoRuta =
    "SELECT IFNULL(estacion_id, ''), categoria_id FROM Productos WHERE rowid IN ("
    "SELECT rowid FROM Productos WHERE id = ?1 UNION ALL "
    "SELECT rowid FROM Productos WHERE id_pos = ?1 AND ?1 != '' UNION ALL "
    "SELECT rowid FROM Productos WHERE codigo_barras = ?1 AND ?1 != '') AND id IS NOT NULL "
    "ORDER BY rowid DESC LIMIT 1";

// Read only for lines no code found: names fold in C++, which no index serves.
inline constexpr std::string_view kNombresRuta =
    "SELECT IFNULL(nombre, ''), IFNULL(estacion_id, ''), categoria_id FROM Productos WHERE id IS NOT NULL "
    "ORDER BY rowid";

// A category may be named by its id or, in older catalogues, by its name.
inline constexpr std::string_view kCategoriasRuta =
    "SELECT id, IFNULL(nombre, ''), IFNULL(estacion_id, ''), IFNULL(separa_comanda, 0) FROM Categorias "
    "ORDER BY rowid";

}  // namespace tarvo::orders
