#pragma once
// The sale document the cloud's sale RPC receives, queued in the outbox
// with the sale. Its keys are written in alphabetical order; the sender
// adds the session token, so the document never carries one.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "pos/registros/item_carrito.h"

namespace tarvo::pos {

struct DocumentoVenta {
  std::string id;  // the order id, verbatim: the outbox and the waiter link find documents by it
  std::string numero_documento;
  std::string fecha_venta;
  double total = 0;
  double descuento = 0;
  double tasa_bcv = 0;
  std::string cajero_nombre;
  std::string usuario_id;
  std::string mesero_nombre;
  double propina = 0;
  std::string sede_id;
  std::string cliente_id;
  std::string cliente_nombre;
  std::string cliente_cedula;
  std::string cliente_telefono;
  const std::vector<ItemCarrito>* lineas = nullptr;  // resolved
  const std::vector<Pago>* pagos = nullptr;          // zero amounts are left out here
  double deuda = 0;  // rounded to cents; `credito` only when at least 0.005
};

// The document number of a sale: the id's first 8 bytes, never ending
// inside a character; for a shorter id the first group of a fresh UUID.
std::string numeroDocumentoVenta(std::string_view pedidoId);

// Lines and payments get fresh UUIDs as `id_pos`, not their stored ids.
nlohmann::json documentoVenta(const DocumentoVenta& d);

}  // namespace tarvo::pos
