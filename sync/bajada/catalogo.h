#pragma once
// The company's catalogue written inside the pull's transaction: price
// lists and their prices (replaced as a whole), categories (upserted, the
// unlisted ones removed when nothing uses them) and products (upserted,
// active or not for this branch).
#include <optional>
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "sync/bajada/lecturas.h"
#include "sync/bajada/registros.h"

namespace tarvo::sync::bajada {

// Whether a product with this branch data belongs to `sede`: its
// `sedes_ids` when it has any, else its `sede_id` when not blank, else
// every branch. Any product belongs to a till that is not on a real branch.
bool perteneceASede(const std::optional<std::vector<std::string>>& sedesIds, const std::optional<std::string>& sedeId,
                    const std::string& sede);

// `activo` of a pulled product at this till.
bool productoActivo(const SupabaseProduct& p, const std::string& sede);

void escribirListasYPrecios(bd::Enlace& tx, const LecturasBajada& l);

// Returns the number of categories written.
int escribirCategorias(bd::Enlace& tx, const std::optional<std::vector<CategoriaNube>>& categorias);

// Returns the number of products saved. On a full pull with a non-empty branch-products read,
// then switches off local products that do not belong to this branch.
int escribirProductos(bd::Enlace& tx, const LecturasBajada& l, const std::string& sede, bool completa);

}  // namespace tarvo::sync::bajada
