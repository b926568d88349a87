/*
 * Writes the station routes of categories and products, and works out which station each active
 * product ends up on. A route is just an id stored in the row, with an empty string meaning none,
 * so the effective station is computed at reading time from product, category and principal.
 * Category route changes also launch the screen registration, after the write has succeeded;
 * product routes and the own-ticket mark do not.
 */
#include "orders/estaciones/rutas.h"

#include <algorithm>

#include "core/app/app.h"
#include "orders/pantallas/registro_pantallas.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"

namespace tarvo::orders {

namespace {

constexpr std::string_view kRutearCategoria = "UPDATE Categorias SET estacion_id = ? WHERE id = ?";
constexpr std::string_view kDesrutearCategoria =
    "UPDATE Categorias SET estacion_id = '', separa_comanda = 0 WHERE id = ?";
constexpr std::string_view kSeparaComanda = "UPDATE Categorias SET separa_comanda = ? WHERE id = ?";
constexpr std::string_view kRutearProducto = "UPDATE Productos SET estacion_id = ? WHERE id = ?";

constexpr std::string_view kPrincipal = "SELECT id FROM Estaciones_Impresion WHERE es_principal = 1 LIMIT 1";
// The LEFT JOIN keeps products whose category is missing or unknown. The text ends inside its
// WHERE clause so that the category filter and then the ordering can be appended.
constexpr std::string_view kProductos =
    "SELECT p.id, p.nombre, IFNULL(p.categoria_id, ''), IFNULL(c.nombre, 'Sin Categoría'), "
    "IFNULL(p.estacion_id, ''), IFNULL(c.estacion_id, '') FROM Productos p "
    "LEFT JOIN Categorias c ON p.categoria_id = c.id WHERE p.activo = 1";
// Keeps the alias p although it reads one table, because the appended category filter names
// p.categoria_id.
constexpr std::string_view kContarProductos = "SELECT COUNT(*) FROM Productos p WHERE p.activo = 1";
constexpr std::string_view kDeCategoria = " AND p.categoria_id = ?";
constexpr std::string_view kPorNombre = " ORDER BY p.nombre ASC";

}  // namespace

// nlohmann::json finds this overload by argument-dependent lookup, so it has to stay in the
// namespace of the struct. The keys are what readers of the JSON see, whatever the fields are
// called here.
void to_json(nlohmann::json& j, const CategoriaEstacionDTO& c) {
  j = nlohmann::json{
      {"id", c.ID}, {"nombre", c.Nombre}, {"estacion_id", c.EstacionID}, {"separa_comanda", c.SeparaComanda}};
}

void to_json(nlohmann::json& j, const ProductoEstacionDTO& p) {
  j = nlohmann::json{{"id", p.ID},
                     {"nombre", p.Nombre},
                     {"categoria_id", p.CategoriaID},
                     {"categoria_nombre", p.CategoriaNombre},
                     {"estacion_id", p.EstacionID},
                     {"estacion_efectiva_id", p.EstacionEfectivaID}};
}

Resultado<void> AsignarEstacionACategoria(App& app, const std::string& categoriaId, const std::string& estacionId) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  // Unrouting needs its own statement, as it also resets separa_comanda; the routing one leaves
  // that mark alone.
  auto r = estacionId.empty() ? (*db)->ejecutar(kDesrutearCategoria, {categoriaId})
                              : (*db)->ejecutar(kRutearCategoria, {estacionId, categoriaId});
  if (!r) return fallo(r.error());
  lanzarRegistroPantallas(app);
  return {};
}

Resultado<void> SetCategoriaSeparaComanda(App& app, const std::string& categoriaId, bool separa) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  if (auto r = (*db)->ejecutar(kSeparaComanda, {separa ? 1 : 0, categoriaId}); !r) return fallo(r.error());
  return {};
}

Resultado<void> AsignarEstacionesCategorias(App& app, const std::map<std::string, std::string>& rutas) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  auto tx = (*db)->transaccion();
  if (!tx) return fallo(tx.error());
  // The first failing update returns before confirmar(), so no route of the map is committed. The
  // screens are launched only once the whole batch is in.
  for (const auto& [categoria, estacion] : rutas)
    if (auto r = tx->ejecutar(kRutearCategoria, {estacion, categoria}); !r) return fallo(r.error());
  if (auto r = tx->confirmar(); !r) return fallo(r.error());
  lanzarRegistroPantallas(app);
  return {};
}

Resultado<void> AsignarEstacionAProducto(App& app, const std::string& productoId, const std::string& estacionId) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  if (auto r = (*db)->ejecutar(kRutearProducto, {estacionId, productoId}); !r) return fallo(r.error());
  return {};
}

Resultado<std::vector<ProductoEstacionDTO>> GetProductosParaEstaciones(App& app, const std::string& categoriaId) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  auto con = (*db)->prestar();
  if (!con) return fallo(con.error());
  const std::string principal = pos::columnaAjustes(*con, kPrincipal);

  // Blank text such as "  " selects all products. Otherwise the id is bound exactly as given, not
  // trimmed.
  const bool todas = recortarEspacios(categoriaId).empty();
  std::vector<bd::Valor> args;
  if (!todas) args.emplace_back(categoriaId);

  // Sized up front: growing a list of thousands makes it move and fault in
  // fresh pages at every doubling.
  std::string contar(kContarProductos);
  if (!todas) contar += kDeCategoria;
  // The count only sizes the list: if it fails, cuantos stays 0 and the real query still decides
  // the result.
  int64_t cuantos = 0;
  (void)con->consultarFila(contar, args, [&](const bd::Fila& f) { cuantos = f.entero(0); });
  std::vector<ProductoEstacionDTO> productos;
  productos.reserve(static_cast<std::size_t>(std::max<int64_t>(cuantos, 0)));

  std::string sql(kProductos);
  if (!todas) sql += kDeCategoria;
  sql += kPorNombre;
  auto r = con->consultar(sql, args, [&](const bd::Fila& f) {
    if (f.esNulo(0) || f.esNulo(1)) return;  // unreadable: skipped
    ProductoEstacionDTO p{f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), {}};
    std::string deCategoria = f.texto(5);
    // The product's own station wins, then its category's, then the principal. With own "" and
    // category "est_b" the result is "est_b"; with both empty it is the principal's id.
    p.EstacionEfectivaID = !p.EstacionID.empty() ? p.EstacionID : !deCategoria.empty() ? deCategoria : principal;
    productos.push_back(std::move(p));
  });
  if (!r) return fallo(r.error());
  return productos;
}

}  // namespace tarvo::orders
