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
#define TARVO_LINEAS_PEDIDO                                                                                 \
  "SELECT d.id, d.producto_id, COALESCE(NULLIF(TRIM(IFNULL(d.nombre_producto, '')), ''), "                  \
  "(SELECT NULLIF(TRIM(IFNULL(p.nombre, '')), '') FROM Productos p WHERE p.id = d.producto_id), "           \
  "(SELECT p.nombre FROM Productos p WHERE (IFNULL(p.id_pos, '') != '' AND p.id_pos = d.producto_id) "      \
  "OR (IFNULL(p.codigo_barras, '') != '' AND p.codigo_barras = d.producto_id) ORDER BY p.rowid LIMIT 1), " \
  "d.producto_id), d.cantidad, d.precio_unitario, IFNULL(d.descuento, 0), IFNULL(d.impreso_cocina, 0), "   \
  "IFNULL(d.notas, '') FROM Detalles_Pedido d "                                                           \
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
  const auto leer = [&](const bd::Fila& f) {
    ItemCarrito& i = lineas.emplace_back();
    i.id = f.texto(0);
    i.producto_id = f.texto(1);
    i.nombre = f.texto(2);
    i.cantidad = f.real(3);
    i.precio_unitario = f.real(4);
    i.descuento = f.real(5);
    i.ronda = f.entero(6);
    i.impreso_cocina = i.ronda > 0;
    i.comentario = f.texto(7);
  };
  if (auto r = con.consultar(kLineasDelId, {id, fin}, leer); !r) return {};
  if (!lineas.empty()) return lineas;
  if (auto r = con.consultar(kLineasPedido, {id, fin}, leer); !r) return {};
  return lineas;
}

}  // namespace tarvo::pos
