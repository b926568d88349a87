/*
 * Builds the JSON row of an open account from values the caller has already worked out, with one
 * entry in `detalles` per line. Keys come out in the order they are assigned, so moving an
 * assignment changes the row.
 */
#include "orders/cuentas/cuenta_nube.h"

#include <algorithm>

namespace tarvo::orders {

nlohmann::ordered_json cuentaAbiertaNube(const CuentaAbiertaNube& c) {
  nlohmann::ordered_json detalles = nlohmann::ordered_json::array();
  // Without lines `detalles` is still sent, as an empty array.
  if (c.lineas) {
    for (const auto& l : *c.lineas) {
      nlohmann::ordered_json d;
      d["producto_id"] = l.producto_id;
      d["producto"] = l.nombre;
      d["nombre"] = l.nombre;
      d["cantidad"] = l.cantidad;
      d["precio_unitario"] = l.precio_unitario;
      d["descuento"] = l.descuento;
      // A discount above the amount gives 0, not a negative: 2 x 5 - 12 = -2 becomes 0.
      d["total"] = std::max(0.0, l.cantidad * l.precio_unitario - l.descuento);
      d["comentario"] = l.comentario;
      d["mesero_nombre"] = c.mesero;
      detalles.push_back(std::move(d));
    }
  }
  nlohmann::ordered_json j;
  j["id"] = c.id;
  j["empresa_id"] = c.empresa_id;
  j["sede_id"] = c.sede_id;
  j["numero_documento"] = c.nombre_cuenta.empty() ? c.mesero : c.nombre_cuenta;
  j["nombre_cuenta"] = c.nombre_cuenta;
  j["total"] = c.total;
  j["fecha_apertura"] = c.fecha_apertura;
  j["detalles"] = std::move(detalles);
  j["estado_mesa"] = c.estado_mesa;
  j["total_pagado"] = c.total_pagado;
  j["saldo_pendiente"] = c.saldo_pendiente;
  return j;
}

}  // namespace tarvo::orders
