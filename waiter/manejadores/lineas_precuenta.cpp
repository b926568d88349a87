#include "waiter/manejadores/lineas_precuenta.h"

#include "core/base_datos/pool.h"
#include "platform/texto.h"
#include "pos/registros/lineas_pedido.h"

namespace tarvo::waiter {

namespace {

// pos's reader's read of a whole id: the same lines in the same order, but
// only the four columns the ticket prints (the other four were a third of
// the read on a 50-line account). What would make that reader choose
// otherwise is asked once, in the key, which is then NULL and matches no
// line: another order's id that begins with this one, or a line stored
// without an id anywhere (one look in the id's index, where that reader
// tests every line). No line at all leaves the choice to that reader.
constexpr std::string_view kLineasImprimibles =
    "SELECT d.nombre_producto, d.cantidad, d.precio_unitario, d.descuento FROM Detalles_Pedido d "
    "WHERE d.cantidad IS NOT NULL AND d.precio_unitario IS NOT NULL AND d.pedido_id = (SELECT ?1 WHERE "
    "NOT EXISTS (SELECT 1 FROM Pedidos o WHERE o.id COLLATE NOCASE >= ?1 AND o.id COLLATE NOCASE < ?2 "
    "AND substr(o.id, 1, length(?1)) = ?1 COLLATE NOCASE AND o.id <> ?1) "
    "AND NOT EXISTS (SELECT 1 FROM Detalles_Pedido n WHERE n.id IS NULL)) ORDER BY d.rowid";

}  // namespace

std::vector<pos::ItemCarrito> lineasDePrecuentaGuardadas(bd::Enlace& con, const std::string& idDado) {
  const std::string id = recortar(idDado);
  if (id.empty()) return {};
  std::string fin = id;
  fin.push_back('\xFF');  // above every text that begins with `id`
  std::vector<pos::ItemCarrito> lineas;
  lineas.reserve(64);
  bool dePos = false;
  const auto r = con.consultar(kLineasImprimibles, {id, std::move(fin)}, [&](const bd::Fila& f) {
    pos::ItemCarrito& i = lineas.emplace_back();
    i.nombre.assign(f.vista(0));
    // Without a name it is the catalogue's; with blanks at either end, trimmed.
    dePos = dePos || i.nombre.empty() || i.nombre.front() == ' ' || i.nombre.back() == ' ';
    i.cantidad = f.real(1);
    i.precio_unitario = f.real(2);
    i.descuento = f.real(3);
  });
  // Those names, the prefix and a failed read are pos's reader's.
  if (!r || lineas.empty() || dePos) return pos::leerLineasPedidoLocal(con, id);
  return lineas;
}

}  // namespace tarvo::waiter
