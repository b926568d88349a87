/*
 * Reads the local tables for the reconciliation: queued sale rows, candidate orders, and the
 * lines, payments and debt of one order. Two further tests tell whether a payload mentions an
 * order or is its own document. The readers take columns by position, so a SELECT and the lambda
 * that reads it must change together.
 */
#include "sync/salida/ventas_locales.h"

#include <nlohmann/json.hpp>

namespace tarvo::sync::salida {

namespace {

constexpr const char* kVentasEnCola =
    "SELECT id, IFNULL(payload_json, ''), IFNULL(estado, ''), IFNULL(creado_en, '') FROM Sync_Outbox "
    "WHERE entidad = 'ventas_facturas' ORDER BY creado_en, id";
constexpr const char* kVentasEnColaDe =
    "SELECT id, IFNULL(payload_json, ''), IFNULL(estado, ''), IFNULL(creado_en, '') FROM Sync_Outbox "
    "WHERE entidad = 'ventas_facturas' AND instr(payload_json, ?) > 0 ORDER BY creado_en, id";
// The parentheses make the void exclusion apply to all three ways of qualifying. A NULL estado
// fails the <> test, so that order is left out; a NULL saldo_pendiente does not qualify as zero,
// though it is read as 0. Dates that datetime() cannot read sort last, so the limit cuts them
// first.
constexpr const char* kCandidatos =
    "SELECT p.id, IFNULL(p.sede_id, ''), IFNULL(p.usuario_id, ''), IFNULL(u.nombre, ''), IFNULL(p.cliente_id, ''), "
    "IFNULL(p.nombre_eventual, ''), IFNULL(p.mesa_identificador, ''), IFNULL(p.mesero_nombre, ''), "
    "IFNULL(p.cliente_cedula, ''), IFNULL(p.cliente_telefono, ''), IFNULL(p.fecha_cierre, ''), "
    "IFNULL(p.fecha_creacion, ''), IFNULL(p.estado_mesa, ''), IFNULL(p.total, 0), IFNULL(p.tasa_bcv, 0), "
    "IFNULL(p.descuento, 0), IFNULL(p.propina, 0), IFNULL(p.saldo_pendiente, 0) "
    "FROM Pedidos p LEFT JOIN Usuarios u ON u.id = p.usuario_id "
    "WHERE (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA' OR p.saldo_pendiente = 0) "
    "AND p.estado <> 'anulado' "
    "ORDER BY datetime(p.fecha_creacion) DESC, p.fecha_creacion DESC, p.id LIMIT ?";
constexpr const char* kLineas =
    "SELECT IFNULL(producto_id, ''), IFNULL(nombre_producto, ''), IFNULL(cantidad, 1), IFNULL(precio_unitario, 0) "
    "FROM Detalles_Pedido WHERE pedido_id = ? ORDER BY rowid";
// IFNULL on origen keeps payments without an origin: NULL <> 'abono_local' is not true in SQL and
// would drop them.
constexpr const char* kPagos =
    "SELECT IFNULL(id, ''), IFNULL(tipo_pago, 'EFECTIVO'), IFNULL(monto, 0), IFNULL(referencia, ''), "
    "IFNULL(cuenta_receptora_alias, ''), IFNULL(comprobante_url, ''), IFNULL(verificado, 0) "
    "FROM Pagos_Pedido WHERE pedido_id = ? AND IFNULL(origen, '') <> 'abono_local' ORDER BY rowid";
// The same id is bound to both placeholders.
constexpr const char* kAdeudado =
    "SELECT IFNULL(monto_adeudado, 0) FROM Cuentas_Por_Cobrar "
    "WHERE estado = 'pendiente' AND (pedido_id = ? OR factura_nube_id = ?) ORDER BY rowid LIMIT 1";

}  // namespace

std::vector<VentaEnCola> ventasEnCola(bd::Enlace& c) {
  std::vector<VentaEnCola> r;
  (void)c.consultar(kVentasEnCola, {}, [&](const bd::Fila& f) {
    r.push_back(VentaEnCola{f.texto(0), f.texto(1), f.texto(2), f.texto(3)});
  });
  return r;
}

std::vector<VentaEnCola> ventasEnColaDe(bd::Enlace& c, const std::string& pedido) {
  std::vector<VentaEnCola> r;
  (void)c.consultar(kVentasEnColaDe, {nlohmann::json(pedido).dump()}, [&](const bd::Fila& f) {
    r.push_back(VentaEnCola{f.texto(0), f.texto(1), f.texto(2), f.texto(3)});
  });
  return r;
}

Resultado<std::vector<PedidoLocal>> pedidosCandidatos(bd::Enlace& c, int limite) {
  std::vector<PedidoLocal> r;
  auto q = c.consultar(kCandidatos, {limite}, [&](const bd::Fila& f) {
    PedidoLocal p;
    p.id = f.texto(0);
    p.sedeID = f.texto(1);
    p.usuarioID = f.texto(2);
    p.usuarioNombre = f.texto(3);
    p.clienteID = f.texto(4);
    p.nombreEventual = f.texto(5);
    p.mesaIdentificador = f.texto(6);
    p.meseroNombre = f.texto(7);
    p.clienteCedula = f.texto(8);
    p.clienteTelefono = f.texto(9);
    p.fechaCierre = f.texto(10);
    p.fechaCreacion = f.texto(11);
    p.estadoMesa = f.texto(12);
    p.total = f.real(13);
    p.tasaBCV = f.real(14);
    p.descuento = f.real(15);
    p.propina = f.real(16);
    p.saldoPendiente = f.real(17);
    r.push_back(std::move(p));
  });
  // The error is passed on, so the caller can tell a failed read from a branch with no candidates.
  if (!q) return fallo(q.error());
  return r;
}

std::vector<LineaLocal> lineasDe(bd::Enlace& c, const std::string& pedido) {
  std::vector<LineaLocal> r;
  auto q = c.consultar(kLineas, {pedido}, [&](const bd::Fila& f) {
    r.push_back(LineaLocal{f.texto(0), f.texto(1), f.real(2), f.real(3)});
  });
  // Drops lines read before a failure, so that part of an order never passes for the whole.
  if (!q) r.clear();
  return r;
}

std::vector<PagoLocal> pagosDe(bd::Enlace& c, const std::string& pedido) {
  std::vector<PagoLocal> r;
  auto q = c.consultar(kPagos, {pedido}, [&](const bd::Fila& f) {
    // The amount, column 2, is passed after texts 3 to 5, so this list does not follow the
    // SELECT's order. A verificado other than 1 reads as false.
    r.push_back(PagoLocal{f.texto(0), f.texto(1), f.texto(3), f.texto(4), f.texto(5), f.real(2), f.entero(6) == 1});
  });
  if (!q) r.clear();
  return r;
}

double adeudadoDe(bd::Enlace& c, const std::string& pedido) {
  // Stays 0 when no receivable is pending, whether or not the call reports the missing row as a
  // failure.
  double r = 0;
  auto q = c.consultarFila(kAdeudado, {pedido, pedido}, [&](const bd::Fila& f) { r = f.real(0); });
  return q ? r : 0;
}

// A hit may lie in any part of the payload, so it shows just that the order is mentioned;
// esDocumentoDe tells whose document it is.
bool nombraPedido(const std::string& payload, const std::string& pedido) {
  return payload.find(nlohmann::json(pedido).dump()) != std::string::npos;
}

bool esDocumentoDe(const std::string& payload, const std::string& pedido) {
  // Parses without exceptions: malformed text gives a value that is not an object, hence false.
  // {"factura":{"id_pos":"v1"}} belongs to v1, while a numeric id_pos matches no order.
  auto j = nlohmann::json::parse(payload, nullptr, false);
  if (!j.is_object()) return false;
  auto f = j.find("factura");
  if (f == j.end() || !f->is_object()) return false;
  auto id = f->find("id_pos");
  return id != f->end() && id->is_string() && id->get_ref<const std::string&>() == pedido;
}

}  // namespace tarvo::sync::salida
