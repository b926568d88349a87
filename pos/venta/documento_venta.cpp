/*
 * Builds the JSON document of a finished sale from values the caller has already worked out: the
 * header under "factura", then the lines, the payments and, when something is owed, the credit.
 * Optional fields are left out instead of sent empty. Lines and payments get new ids on every
 * build, so two documents of one sale differ.
 */
#include "pos/venta/documento_venta.h"

#include <algorithm>

#include "core/texto/utf8.h"
#include "platform/aleatorio.h"

namespace tarvo::pos {

namespace {

using nlohmann::json;

json detalle(const ItemCarrito& l) {
  // The line total stops at 0 when the discount exceeds the price, and it is not rounded: 3 * 0.1
  // stays 0.30000000000000004.
  json j{{"id_pos", nuevoUUID()},
         {"producto_id_pos", l.producto_id},
         {"cantidad", l.cantidad},
         {"precio_unitario", l.precio_unitario},
         {"total", std::max(0.0, l.cantidad * l.precio_unitario - l.descuento)}};
  if (!l.nombre.empty()) j["nombre_producto"] = l.nombre;
  if (l.descuento != 0) j["descuento"] = l.descuento;
  return j;
}

json pago(const Pago& p) {
  json j{{"id_pos", nuevoUUID()}, {"tipo_pago", p.tipo_pago}, {"monto", p.monto}};
  if (!p.referencia.empty()) j["referencia"] = p.referencia;
  if (!p.cuenta_receptora_alias.empty()) j["cuenta_receptora_alias"] = p.cuenta_receptora_alias;
  if (!p.comprobante_url.empty()) j["comprobante_url"] = p.comprobante_url;
  if (p.verificado) j["verificado"] = true;
  return j;
}

}  // namespace

std::string numeroDocumentoVenta(std::string_view pedidoId) {
  // Too short to cut, so the number is random and a second call gives another; a caller that needs
  // it twice must keep it.
  if (pedidoId.size() < 8) return nuevoUUID().substr(0, 8);
  return cortarUtf8(pedidoId, 8);
}

json documentoVenta(const DocumentoVenta& d) {
  // nlohmann::json keeps its keys sorted, which is the order the document needs.
  json detalles = json::array();
  // A null list gives an empty array, so the key is still present.
  if (d.lineas)
    for (const auto& l : *d.lineas) detalles.push_back(detalle(l));
  json pagos = json::array();
  if (d.pagos)
    for (const auto& p : *d.pagos)
      if (p.monto != 0) pagos.push_back(pago(p));

  json doc{{"factura",
            {{"id_pos", d.id},
             {"numero_documento", d.numero_documento},
             {"fecha_venta", d.fecha_venta},
             {"total", d.total},
             {"descuento", d.descuento},
             {"tasa_bcv", d.tasa_bcv},
             {"cajero_nombre", d.cajero_nombre},
             {"usuario_id", d.usuario_id},
             {"mesero_nombre", d.mesero_nombre},
             {"propina", d.propina},
             {"sede_id", d.sede_id},
             {"cliente_id", d.cliente_id},
             {"cliente_nombre", d.cliente_nombre},
             {"cliente_cedula", d.cliente_cedula},
             {"cliente_telefono", d.cliente_telefono}}},
           {"detalles", std::move(detalles)},
           {"pagos", std::move(pagos)}};
  // Half a cent is the least that counts as debt: 0.004 adds no credit.
  if (d.deuda >= 0.005) doc["credito"] = {{"monto_adeudado", d.deuda}, {"nombre_cliente", d.cliente_nombre}};
  return doc;
}

}  // namespace tarvo::pos
