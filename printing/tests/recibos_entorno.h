#pragma once
// A sale line for the receipt tests.
#include <string>

#include "pos/registros/item_carrito.h"
#include "printing/recibos/datos_ticket.h"

namespace tarvo::pruebas {

inline pos::ItemCarrito lineaVenta(std::string nombre, double cantidad, double precio, double descuento = 0) {
  pos::ItemCarrito i;
  i.nombre = std::move(nombre);
  i.cantidad = cantidad;
  i.precio_unitario = precio;
  i.descuento = descuento;
  return i;
}

// The receipt made a debt payment's voucher: $2.00 paid on F-000090, $8.00 left.
inline void comoComprobanteAbono(DatosTicket& d) {
  d.pedido_id = "F-000090";
  d.comprobante = "COMPROBANTE DE ABONO";
  d.lineas = {lineaVenta("ABONO DOC #F-000090", 1, 2)};
  d.lineas[0].comentario = "Deuda Ant: $10.00 | Saldo Rest: $8.00";
  d.total = 2;
  d.propina = 0;
  d.pagos = {pos::Pago{.tipo_pago = "Zelle", .monto = 2}};
}

}  // namespace tarvo::pruebas
