#include "orders/cuentas/lectura_cuentas.h"

#include "core/app/app.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/historial/historial.h"
#include "pos/registros/lineas_pedido.h"

namespace tarvo::orders {

namespace {

// Compared as instants, so stamps with an offset are read in UTC. The
// unary + keeps the planner on the state index: the creation index would
// walk every finished order to skip them.
constexpr std::string_view kCuentasAbiertas = R"(SELECT id, IFNULL(sede_id, ''), IFNULL(nombre_eventual, ''),
  IFNULL(mesa_identificador, ''), IFNULL(cliente_id, ''), IFNULL(cliente_cedula, ''), IFNULL(cliente_telefono, ''),
  IFNULL(mesero_nombre, ''), total, IFNULL(propina, 0), fecha_creacion, IFNULL(estado_mesa, 'ABIERTA'),
  IFNULL(total_pagado, 0), IFNULL(saldo_pendiente, total)
FROM Pedidos
WHERE estado = 'abierto'
  AND datetime(COALESCE(NULLIF(fecha_creacion, ''), 'now')) >= datetime('now', '-24 hours')
ORDER BY +fecha_creacion DESC)";

}  // namespace

Resultado<nlohmann::json> ObtenerCuentasAbiertas(App& app) {
  auto pool = pos::baseDatos(app);
  if (!pool) return fallo(pool.error().envolver("error leyendo cuentas abiertas"));
  const std::string zona = zonaHorariaConfig(app);
  nlohmann::json lista = nlohmann::json::array();
  auto r = (*pool)->consultar(kCuentasAbiertas, {}, [&](const bd::Fila& f) {
    if (f.esNulo(0) || f.esNulo(8) || f.esNulo(10)) return;
    std::string nombre = f.texto(2);
    const std::string mesa = f.texto(3);
    if (!mesa.empty() && (nombre.empty() || nombre == "Mesa X")) nombre = "Mesa " + mesa;
    lista.push_back({{"id", f.texto(0)},
                     {"sede_id", f.texto(1)},
                     {"nombre_eventual", std::move(nombre)},
                     {"mesa_identificador", mesa},
                     {"cliente_id", f.texto(4)},
                     {"cliente_cedula", f.texto(5)},
                     {"cliente_telefono", f.texto(6)},
                     {"mesero_nombre", f.texto(7)},
                     {"total", f.real(8)},
                     {"propina", f.real(9)},
                     {"fecha_creacion", normalizarTimestampEmpresa(f.texto(10), zona)},
                     {"estado_mesa", f.texto(11)},
                     {"total_pagado", f.real(12)},
                     {"saldo_pendiente", f.real(13)}});
  });
  if (!r) return fallo(r.error().envolver("error leyendo cuentas abiertas"));
  return lista;
}

std::vector<pos::ItemCarrito> ObtenerDetallesPedido(App& app, const std::string& idDado) {
  const std::string id = recortar(idDado);
  if (id.empty()) return {};
  if (auto lineas = pos::leerLineasPedidoLocal(app, id); !lineas.empty()) return lineas;
  // The history's read starts with the same local read and never comes back
  // here: one pass through the cloud at most.
  return pos::ObtenerDetallesNube(app, id);
}

}  // namespace tarvo::orders
