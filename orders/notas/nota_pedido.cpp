#include "orders/notas/nota_pedido.h"

#include <nlohmann/json.hpp>

#include "core/nube/destino.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/cola_nube.h"

namespace tarvo::orders {

Resultado<void> GuardarNotaPedido(App& app, std::string pedidoId, std::string nota) {
  if (recortar(pedidoId).empty()) return fallo("pedido_id requerido", TipoError::Validacion);
  auto pool = pos::baseDatos(app);
  if (!pool) return fallo(pool.error());
  auto c = (*pool)->prestar();
  if (!c) return fallo(c.error());
  auto r = c->ejecutar("UPDATE Pedidos SET nota = ? WHERE id = ?", {nota, pedidoId});
  if (!r) return fallo(r.error());
  // Nothing to queue for an order this till does not hold.
  if (*r == 0) return fallo("pedido desconocido: " + pedidoId, TipoError::NoEncontrado);
  // The cloud sale catches up through the outbox; a row that cannot be
  // queued leaves the note stored here.
  (void)pos::encolarEnNube(*c, "ventas_facturas?id_pos=eq." + nube::escaparConsulta(pedidoId), "UPDATE",
                           nlohmann::ordered_json{{"notas", nota}});
  return {};
}

}  // namespace tarvo::orders
