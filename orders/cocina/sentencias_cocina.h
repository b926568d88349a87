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

// Lines no code found: the names whose ASCII-folded, trimmed form is one the
// line's name may come from (served by idx_productos_nombre_ruta); C++ folds
// the few rows found to decide.
inline constexpr std::string_view kNombreRuta =
    "SELECT IFNULL(nombre, ''), IFNULL(estacion_id, ''), categoria_id, rowid FROM Productos "
    "WHERE lower(trim(nombre, char(32, 9, 10, 13, 11, 12))) = ? AND id IS NOT NULL";

// The same when a name has too many forms to probe: every name, folded in C++.
inline constexpr std::string_view kNombresRuta =
    "SELECT IFNULL(nombre, ''), IFNULL(estacion_id, ''), categoria_id FROM Productos WHERE id IS NOT NULL "
    "ORDER BY rowid";

// A category may be named by its id or, in older catalogues, by its name.
inline constexpr std::string_view kCategoriasRuta =
    "SELECT id, IFNULL(nombre, ''), IFNULL(estacion_id, ''), IFNULL(separa_comanda, 0) FROM Categorias "
    "ORDER BY rowid";

}  // namespace tarvo::orders
