#include "pos/registros/lineas_pedido.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/texto.h"

namespace tarvo::pos {

namespace {

// The prefix match escapes LIKE's wildcards, so an id holding "%" or "_"
// never reaches another order's lines.
constexpr std::string_view kLineasPedido = R"(SELECT d.id, d.producto_id,
  COALESCE(NULLIF(TRIM(IFNULL(d.nombre_producto, '')), ''),
           (SELECT NULLIF(TRIM(IFNULL(p.nombre, '')), '') FROM Productos p WHERE p.id = d.producto_id),
           (SELECT p.nombre FROM Productos p
             WHERE (IFNULL(p.id_pos, '') != '' AND p.id_pos = d.producto_id)
                OR (IFNULL(p.codigo_barras, '') != '' AND p.codigo_barras = d.producto_id)
             ORDER BY p.rowid LIMIT 1),
           d.producto_id),
  d.cantidad, d.precio_unitario, IFNULL(d.descuento, 0), IFNULL(d.impreso_cocina, 0), IFNULL(d.notas, '')
FROM Detalles_Pedido d
WHERE d.pedido_id = ?1
   OR d.pedido_id IN (SELECT o.id FROM Pedidos o WHERE o.id = ?1 OR o.id LIKE ?2 ESCAPE '\')
ORDER BY d.rowid)";

std::string patronPrefijo(std::string_view id) {
  std::string p;
  p.reserve(id.size() + 1);
  for (char c : id) {
    if (c == '%' || c == '_' || c == '\\') p.push_back('\\');
    p.push_back(c);
  }
  p.push_back('%');
  return p;
}

}  // namespace

std::vector<ItemCarrito> leerLineasPedidoLocal(App& app, const std::string& idDado) {
  const std::string id = recortar(idDado);
  std::vector<ItemCarrito> lineas;
  auto db = app.db();
  if (id.empty() || !db) return lineas;
  auto r = db->consultar(kLineasPedido, {id, patronPrefijo(id)}, [&](const bd::Fila& f) {
    if (f.esNulo(0) || f.esNulo(3) || f.esNulo(4)) return;
    ItemCarrito i;
    i.id = f.texto(0);
    i.producto_id = f.texto(1);
    i.nombre = f.texto(2);
    i.cantidad = f.real(3);
    i.precio_unitario = f.real(4);
    i.descuento = f.real(5);
    i.ronda = f.entero(6);
    i.impreso_cocina = i.ronda > 0;
    i.comentario = f.texto(7);
    lineas.push_back(std::move(i));
  });
  if (!r) return {};
  return lineas;
}

}  // namespace tarvo::pos
