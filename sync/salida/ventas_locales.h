#pragma once
// What the reconciliation reads of the local sales and of their queued
// documents.
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"
#include "sync/salida/documento_rehecho.h"

namespace tarvo::sync::salida {

// A queued sale row (entity `ventas_facturas`), in any state.
struct VentaEnCola {
  std::string id, payload, estado, creadoEn;
};

std::vector<VentaEnCola> ventasEnCola(bd::Enlace& c);
// The queued sale rows that name `pedido` (as nombraPedido does).
std::vector<VentaEnCola> ventasEnColaDe(bd::Enlace& c, const std::string& pedido);

// Finished sales, tables paid at the table and orders with nothing owing,
// voided ones never, newest first.
Resultado<std::vector<PedidoLocal>> pedidosCandidatos(bd::Enlace& c, int limite);

// A failed read counts as empty (nothing owed).
std::vector<LineaLocal> lineasDe(bd::Enlace& c, const std::string& pedido);
std::vector<PagoLocal> pagosDe(bd::Enlace& c, const std::string& pedido);
// The first pending receivable of the order, by order or cloud invoice id.
double adeudadoDe(bd::Enlace& c, const std::string& pedido);

// Does the queued payload name the order? The id as a JSON text, matched
// as a plain substring: no pattern characters, and "v1" is not "v10".
bool nombraPedido(const std::string& payload, const std::string& pedido);
// The till's own document of that order: a JSON object whose factura.id_pos is it.
bool esDocumentoDe(const std::string& payload, const std::string& pedido);

}  // namespace tarvo::sync::salida
