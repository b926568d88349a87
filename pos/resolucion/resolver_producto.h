#pragma once
// Maps an order line's product id and name onto an active local product
// before the line is stored. Every writer of lines (sales, open accounts,
// waiters' orders) resolves through here, so all of them store the same
// answer for the same line.
#include <string>
#include <string_view>

#include "core/base_datos/pool.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

struct ProductoResuelto {
  std::string producto_id;
  std::string nombre;
  bool operator==(const ProductoResuelto&) const = default;
};

// The look-up by identifier, shared with its benchmark: one indexed probe
// per key, and the lowest rowid wins, as a scan of the table would find it,
// so a key two products share keeps its old answer.
inline constexpr std::string_view kResolverPorIdentificador =
    "SELECT id, nombre FROM ("
    "SELECT rowid AS r, id, nombre FROM Productos WHERE id = ?1 AND activo = 1 UNION ALL "
    "SELECT rowid, id, nombre FROM Productos WHERE id_pos = ?1 AND ?1 != '' AND activo = 1 UNION ALL "
    "SELECT rowid, id, nombre FROM Productos WHERE codigo_barras = ?1 AND ?1 != '' AND activo = 1"
    ") ORDER BY r LIMIT 1";

// Tries the id as local id, cloud id (id_pos) or barcode; then the exact
// name (ASCII letters in any case, as SQLite's LOWER folds them); then the
// name before "("; then the 2x1 cocktail promotion product. The given name
// is kept unless it is empty, equals the id, or matches the catalogue's
// name exactly. Never fails: a query error counts as no match.
ProductoResuelto resolverProductoLocal(bd::Enlace& c, const std::string& productoId, const std::string& nombre);
ProductoResuelto resolverProductoLocal(App& app, const std::string& productoId, const std::string& nombre);

}  // namespace tarvo::pos
