#pragma once
// The routing's catalogue read, shared with its benchmark.
#include <string_view>

namespace tarvo::orders {

// Inactive products too: a line already on an order still needs its route.
// A category may be named by its id or, in older catalogues, by its name.
// Both keys sit in one column so that the join is a single equality SQLite
// indexes on the fly; an OR of the two would compare every product with
// every category.
inline constexpr std::string_view kRutasCatalogo =
    "SELECT p.id, IFNULL(p.id_pos, ''), IFNULL(p.codigo_barras, ''), IFNULL(p.nombre, ''), "
    "IFNULL(p.estacion_id, ''), IFNULL(c.estacion_id, ''), IFNULL(c.id, ''), IFNULL(c.nombre, ''), "
    "IFNULL(c.separa_comanda, 0) FROM Productos p LEFT JOIN "
    "(SELECT id AS clave, id, nombre, estacion_id, separa_comanda FROM Categorias UNION ALL "
    "SELECT nombre, id, nombre, estacion_id, separa_comanda FROM Categorias WHERE nombre != '') c "
    "ON c.clave = p.categoria_id";

}  // namespace tarvo::orders
