#pragma once
// The cloud's answers the receivables read, decoded strictly: a member of
// the wrong type rejects the whole answer, a missing or null one is empty.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo::closing::deudas {

// The customer embedded under an invoice.
struct ClienteJoin {
  std::string nombre, rif_cedula, telefono;
};

// A pending invoice of the branch, as the refresh reads ventas_facturas.
struct FacturaDeudaNube {
  std::string id, id_pos, numero_documento, numero_orden, fecha_venta;
  double total = 0, saldo_pendiente = 0;
  std::string cliente_id, cliente_nombre, sede_id;
  ClienteJoin clientes;
};

Resultado<std::vector<FacturaDeudaNube>> decodificarFacturasDeuda(const std::string& cuerpo);

// One invoice of the customer detail function's answer. The two lists are
// kept as the cloud sent them.
struct FilaDetalleNube {
  std::string id_factura, numero_documento, numero_orden, fecha_venta, sede_nombre;
  double total_factura = 0, saldo_pendiente = 0;
  nlohmann::json abonos_detalle = nlohmann::json::array();
  nlohmann::json productos_detalle = nlohmann::json::array();
};

Resultado<std::vector<FilaDetalleNube>> decodificarDetalleDeuda(const std::string& cuerpo);

}  // namespace tarvo::closing::deudas
