/*
 * Writes the pulled price lists, prices, categories and products through the caller's open
 * connection, and decides which products are active at this till. A read that is absent makes its
 * writer return without touching the table. Price lists and prices are emptied and refilled;
 * categories and products are upserted by id, after which categories left out of the answer are
 * deleted and, on a complete pull, products foreign to the branch are switched off but kept.
 * `perteneceASede` is the one branch test, shared by the product upsert and by that last step.
 */
#include "sync/bajada/catalogo.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <unordered_set>

#include "core/nube/destino.h"
#include "platform/registro.h"

namespace tarvo::sync::bajada {

namespace {

constexpr const char* kBorrarListas = "DELETE FROM Listas_Precios";
constexpr const char* kGuardarLista = R"(INSERT INTO Listas_Precios
  (id, empresa_id, nombre, tipo_calculo, porcentaje_modificador, moneda, estado_activo, cantidad_minima, fecha_creacion)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT(id) DO UPDATE SET empresa_id = excluded.empresa_id, nombre = excluded.nombre,
  tipo_calculo = excluded.tipo_calculo, porcentaje_modificador = excluded.porcentaje_modificador,
  moneda = excluded.moneda, estado_activo = excluded.estado_activo, cantidad_minima = excluded.cantidad_minima,
  fecha_creacion = excluded.fecha_creacion)";

constexpr const char* kBorrarPrecios = "DELETE FROM Productos_Precios";
// The conflict key is the pair of product and list, not the id. With the table emptied first, a
// conflict comes from two rows of the same answer for one pair, and the later one replaces the
// earlier, id included.
constexpr const char* kGuardarPrecio = R"(INSERT INTO Productos_Precios
  (id, producto_id, lista_precio_id, precio, cantidad_minima, fecha_actualizacion)
VALUES (?, ?, ?, ?, ?, ?)
ON CONFLICT(producto_id, lista_precio_id) DO UPDATE SET id = excluded.id, precio = excluded.precio,
  cantidad_minima = excluded.cantidad_minima, fecha_actualizacion = excluded.fecha_actualizacion)";

// The station routing columns stay as the till set them.
constexpr const char* kGuardarCategoria =
    "INSERT INTO Categorias (id, nombre) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre";
constexpr const char* kIdsCategorias = "SELECT id FROM Categorias ORDER BY id";
constexpr const char* kBorrarCategoria = "DELETE FROM Categorias WHERE id = ?";

// Never `estacion_id`: the till's own print routing. A row the cloud sends
// unchanged is left as it is: most of a repeated pull's products are, and
// rewriting one writes the row and every index over it again.
constexpr const char* kGuardarProducto = R"(INSERT INTO Productos
  (id, id_pos, categoria_id, nombre, codigo_barras, precio_venta, costo, precio_modificable,
   aplica_listas_precios, activo, notas_preparacion, grupo_similar)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT(id) DO UPDATE SET id_pos = excluded.id_pos, categoria_id = excluded.categoria_id,
  nombre = excluded.nombre, codigo_barras = excluded.codigo_barras, precio_venta = excluded.precio_venta,
  costo = excluded.costo, precio_modificable = excluded.precio_modificable,
  aplica_listas_precios = excluded.aplica_listas_precios, activo = excluded.activo,
  notas_preparacion = excluded.notas_preparacion, grupo_similar = excluded.grupo_similar
WHERE id_pos IS NOT excluded.id_pos OR categoria_id IS NOT excluded.categoria_id OR nombre IS NOT excluded.nombre
  OR codigo_barras IS NOT excluded.codigo_barras OR precio_venta IS NOT excluded.precio_venta
  OR costo IS NOT excluded.costo OR precio_modificable IS NOT excluded.precio_modificable
  OR aplica_listas_precios IS NOT excluded.aplica_listas_precios OR activo IS NOT excluded.activo
  OR notas_preparacion IS NOT excluded.notas_preparacion OR grupo_similar IS NOT excluded.grupo_similar)";

// Reading only active rows keeps products switched off by earlier pulls out of the work and out of
// the logged count.
constexpr const char* kProductosActivos = "SELECT id FROM Productos WHERE activo = 1 ORDER BY id";
constexpr const char* kApagarProducto = "UPDATE Productos SET activo = 0 WHERE id = ?";

// A minimum below 2 is no minimum.
std::optional<double> minimo(const std::optional<double>& m) {
  // An absent minimum, 0 or 1.5 gives nullopt; 2 or 12 passes unchanged.
  if (m && *m >= 2) return m;
  return std::nullopt;
}

// Text that is blank once trimmed takes the default, so "  " as a currency becomes "USD"; other
// text is returned trimmed.
std::string recortadoODefecto(const std::string& s, const char* defecto) {
  std::string r = nube::recortar(s);
  return r.empty() ? defecto : r;
}

// An absent list and an empty one both become "[]", so the column holds a JSON array in each case
// and its readers need no null branch.
std::string notas(const std::optional<std::vector<std::string>>& n) {
  if (!n || n->empty()) return "[]";
  return nlohmann::json(*n).dump();
}

// Say the answer holds A for this branch and B for another, and the till has A, B and C active:
// `validos` is {A}, so B (wrong branch) and C (not in the answer) are switched off.
void reconciliar(bd::Enlace& tx, const std::vector<ProductoSedeNube>& deSede, const std::string& sede) {
  // Views of the answer's ids, which outlive this call: no copy per product.
  std::unordered_set<std::string_view> validos;
  validos.reserve(deSede.size());
  for (const auto& p : deSede)
    if (perteneceASede(p.sedes_ids, p.sede_id, sede)) validos.insert(p.id);
  // With no product of the answer valid here, going on would switch off the whole local catalogue,
  // so nothing is changed.
  if (validos.empty()) return;
  // The ids are copied out and updated after the query ends: the table is not modified while it is
  // being read, and no view into a row is kept past its callback.
  std::vector<std::string> apagar;
  (void)tx.consultar(kProductosActivos, {}, [&](const bd::Fila& f) {
    const std::string_view id = f.vista(0);
    if (!validos.contains(id)) apagar.emplace_back(id);
  });
  // Counts only updates that changed a row; one that fails is passed over and the loop goes on.
  int n = 0;
  for (const auto& id : apagar)
    if (auto r = tx.ejecutar(kApagarProducto, {id}); r && *r > 0) ++n;
  if (n > 0) logf("[SyncInward] Reconciliación: {} productos locales desactivados por no corresponder a esta sede o catálogo", n);
}

}  // namespace

// The list outranks the single id: with `sedes_ids` {"s1"} and `sede_id` "s2", a till on "s2" gets
// false, because a non-empty list without a match ends the search before `sede_id` is looked at.
bool perteneceASede(const std::optional<std::vector<std::string>>& sedesIds, const std::optional<std::string>& sedeId,
                    const std::string& sede) {
  if (!esSedeReal(sede)) return true;
  if (sedesIds && !sedesIds->empty()) {
    for (const auto& s : *sedesIds)
      if (nube::recortar(s) == sede) return true;
    return false;
  }
  if (sedeId) {
    std::string s = nube::recortar(*sedeId);
    if (!s.empty()) return s == sede;
  }
  return true;
}

// A product of another branch is still saved, with `activo` false, so a row that an earlier pull
// left active is switched off by the ordinary upsert.
bool productoActivo(const SupabaseProduct& p, const std::string& sede) {
  if (!p.estado_activo || p.archivado) return false;
  return perteneceASede(p.sedes_ids, p.sede_id, sede);
}

void escribirListasYPrecios(bd::Enlace& tx, const LecturasBajada& l) {
  // Without the lists the prices are skipped too, even if they were read, so new prices are never
  // stored against lists that were not refreshed.
  if (!l.listas) return;
  (void)tx.ejecutar(kBorrarListas);
  for (const auto& x : *l.listas)
    (void)tx.ejecutar(kGuardarLista, {x.id, x.empresa_id, x.nombre, recortadoODefecto(x.tipo_calculo, "MANUAL"),
                                      x.porcentaje_modificador, recortadoODefecto(x.moneda, "USD"),
                                      x.estado_activo.value_or(true), minimo(x.cantidad_minima),
                                      x.fecha_creacion.value_or(std::string())});
  // Prices need both the flag and the read. Lacking either, the function ends with the lists
  // replaced and no statement run on Productos_Precios.
  if (!l.preciosReemplazables || !l.precios) return;
  (void)tx.ejecutar(kBorrarPrecios);
  for (const auto& p : *l.precios) {
    std::string id = nube::recortar(p.id);
    // A blank id is built from the pair, "p1" and "l1" giving "p1_l1", so the same price gets the
    // same id on each pull.
    if (id.empty()) id = p.producto_id + "_" + p.lista_precio_id;
    (void)tx.ejecutar(kGuardarPrecio, {id, p.producto_id, p.lista_precio_id, p.precio, minimo(p.cantidad_minima),
                                       p.fecha_actualizacion.value_or(std::string())});
  }
}

int escribirCategorias(bd::Enlace& tx, const std::optional<std::vector<CategoriaNube>>& categorias) {
  // Absent and empty differ: an absent answer changes nothing, while an empty one is a complete
  // list of zero categories and makes every local category a candidate for deletion.
  if (!categorias) return 0;
  std::unordered_set<std::string> listadas;
  int n = 0;
  for (const auto& c : *categorias) {
    ++n;
    (void)tx.ejecutar(kGuardarCategoria, {c.id, c.nombre});
    listadas.insert(c.id);
  }
  std::vector<std::string> sobran;
  (void)tx.consultar(kIdsCategorias, {}, [&](const bd::Fila& f) {
    std::string id = f.texto(0);
    if (!listadas.contains(id)) sobran.push_back(std::move(id));
  });
  // A category that products still use is refused by the foreign key and
  // stays until a later pull finds it unused.
  for (const auto& id : sobran) (void)tx.ejecutar(kBorrarCategoria, {id});
  return n;
}

int escribirProductos(bd::Enlace& tx, const LecturasBajada& l, const std::string& sede, bool completa) {
  if (!l.productos) return 0;
  int n = 0;
  for (const auto& p : *l.productos) {
    auto r = tx.ejecutar(kGuardarProducto,
                         {p.id, p.id_pos, p.categoria_id, p.nombre, p.codigo_barras, p.precio_venta, p.costo,
                          p.precio_modificable, p.aplica_listas_precios.value_or(true), productoActivo(p, sede),
                          notas(p.notas_preparacion), nube::recortar(p.grupo_similar.value_or(std::string()))});
    // One product that fails is logged and left out of the count; the rest are still written in
    // the same transaction.
    if (!r) {
      logf("[SyncInward] Error guardando producto {} ({}): {}", p.nombre, p.id, r.error().mensaje);
      continue;
    }
    ++n;
  }
  // Runs after the upserts, so the active rows it reads already carry the `activo` values written
  // above.
  if (completa && l.productosSede && !l.productosSede->empty()) reconciliar(tx, *l.productosSede, sede);
  return n;
}

}  // namespace tarvo::sync::bajada
