#include "pos/registros/lineas_pedido.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/texto.h"

namespace tarvo::pos {

namespace {

// The prefix is compared as text, never as a pattern, so an id holding "%"
// or "_" never reaches another order's lines. It folds ASCII case as LIKE
// does, but a LIKE on a bound pattern makes SQLite plan the statement anew
// at every call; the range keeps the NOCASE index on Pedidos(id) in use.
// Columns come bare: a NULL already reads as "", 0 or 0.0, and the stored
// name is trimmed here, since SQLite's trim() and nullif() copied every
// line's name twice; only a blank name asks the catalogue (kNombreCatalogo).
#define TARVO_LINEAS_PEDIDO                                                                                   \
  "SELECT d.id, d.producto_id, d.nombre_producto, d.cantidad, d.precio_unitario, d.descuento, d.impreso_cocina, " \
  "d.notas FROM Detalles_Pedido d "                                                                           \
  "WHERE d.id IS NOT NULL AND d.cantidad IS NOT NULL AND d.precio_unitario IS NOT NULL AND "

constexpr std::string_view kLineasPedido = TARVO_LINEAS_PEDIDO R"((d.pedido_id = ?1
   OR d.pedido_id IN (SELECT o.id FROM Pedidos o WHERE o.id = ?1
        OR (o.id COLLATE NOCASE >= ?1 AND o.id COLLATE NOCASE < ?2
            AND substr(o.id, 1, length(?1)) = ?1 COLLATE NOCASE)))
ORDER BY d.rowid)";

// The usual case, a whole id that no other order's id begins with: the
// index on pedido_id gives its lines once and in order, without the
// prefix's second pass over the same lines and its sort. The check that no
// other id begins with it runs once, in the same statement; no row means
// either no lines or such an id, and then the prefix read decides.
constexpr std::string_view kLineasDelId = TARVO_LINEAS_PEDIDO R"(d.pedido_id = ?1 AND NOT EXISTS (
  SELECT 1 FROM Pedidos o WHERE o.id COLLATE NOCASE >= ?1 AND o.id COLLATE NOCASE < ?2
    AND substr(o.id, 1, length(?1)) = ?1 COLLATE NOCASE AND o.id <> ?1)
ORDER BY d.rowid)";

#undef TARVO_LINEAS_PEDIDO

// A line stored without a name: the catalogue's by id, else that of a
// product whose id_pos or barcode is the line's product id, else the
// product id.
constexpr std::string_view kNombreCatalogo =
    "SELECT COALESCE((SELECT NULLIF(TRIM(IFNULL(p.nombre, '')), '') FROM Productos p WHERE p.id = ?1), "
    "(SELECT p.nombre FROM Productos p WHERE (IFNULL(p.id_pos, '') != '' AND p.id_pos = ?1) "
    "OR (IFNULL(p.codigo_barras, '') != '' AND p.codigo_barras = ?1) ORDER BY p.rowid LIMIT 1), ?1)";

// As SQLite's trim() with no characters given: spaces only, both ends.
std::string_view sinEspaciosSql(std::string_view s) {
  const auto ini = s.find_first_not_of(' ');
  if (ini == std::string_view::npos) return {};
  return s.substr(ini, s.find_last_not_of(' ') - ini + 1);
}

// Above every text that begins with `id`: no byte of UTF-8 text is 0xFF.
std::string finDelPrefijo(std::string_view id) {
  std::string fin(id);
  fin.push_back('\xFF');
  return fin;
}

}  // namespace

std::vector<ItemCarrito> leerLineasPedidoLocal(App& app, const std::string& id) {
  auto db = app.db();
  if (!db) return {};
  // One lease for both reads.
  auto con = db->prestar();
  if (!con) return {};
  return leerLineasPedidoLocal(*con, id);
}

std::vector<ItemCarrito> leerLineasPedidoLocal(bd::Enlace& con, const std::string& idDado) {
  const std::string id = recortar(idDado);
  std::vector<ItemCarrito> lineas;
  if (id.empty()) return lineas;
  const std::string fin = finDelPrefijo(id);
  // Room for all but the longest accounts, so the lines are not moved as
  // they come; each is built in place.
  lineas.reserve(64);
  bool sinNombre = false;
  const auto leer = [&](const bd::Fila& f) {
    ItemCarrito& i = lineas.emplace_back();
    i.id.assign(f.vista(0));
    i.producto_id.assign(f.vista(1));
    i.nombre.assign(sinEspaciosSql(f.vista(2)));
    sinNombre = sinNombre || i.nombre.empty();
    i.cantidad = f.real(3);
    i.precio_unitario = f.real(4);
    i.descuento = f.real(5);
    i.ronda = f.entero(6);
    i.impreso_cocina = i.ronda > 0;
    i.comentario.assign(f.vista(7));
  };
  if (auto r = con.consultar(kLineasDelId, {id, fin}, leer); !r) return {};
  if (lineas.empty() && !con.consultar(kLineasPedido, {id, fin}, leer)) return {};
  if (!sinNombre) return lineas;
  for (auto& i : lineas) {
    if (!i.nombre.empty()) continue;
    if (!con.consultarFila(kNombreCatalogo, {i.producto_id}, [&](const bd::Fila& f) { i.nombre = f.texto(0); }))
      return {};
  }
  return lineas;
}

}  // namespace tarvo::pos
