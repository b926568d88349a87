#pragma once
// The summary's statements. "{sede}" takes the branch clause on alias p; its
// argument comes before the period's start. Times are compared only through
// datetime(): sales carry the company offset, debt payments UTC with "Z".
// The windows are written as idx_pedidos_momento and idx_pagos_momento hold
// them, so that those indexes serve them.
#include <string_view>

namespace tarvo::closing::sql {

constexpr std::string_view kUltimoZ =
    "SELECT COALESCE(MAX(datetime(fecha_cierre)), '') FROM Cierres_Caja WHERE tipo_reporte = 'Z'";

constexpr std::string_view kContarZ = "SELECT COUNT(*) FROM Cierres_Caja WHERE tipo_reporte = 'Z'";

// One row per finished order and positive payment line that may be a credit
// line (one with NULLs when it has none): the exact test is made in C++, with
// Unicode lower case. The LIKE patterns let through every line that test
// accepts ("CRÉDİTO" too: the i may be any letter that folds to it), and
// leave out the cash and card lines that make most of them. The pending
// balance is looked up by the receivables' order index, for the period's
// orders only.
constexpr std::string_view kPedidosResumen = R"(SELECT o.id, o.total, o.descuento, o.usuario_id,
  o.pendiente, pg.tipo_pago, pg.monto
FROM (SELECT p.id AS id, p.total AS total, COALESCE(p.descuento, 0) AS descuento,
        COALESCE(p.usuario_id, '') AS usuario_id,
        datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)) AS momento,
        COALESCE((SELECT SUM(c.monto_adeudado) FROM Cuentas_Por_Cobrar c
                  WHERE c.pedido_id = p.id AND c.estado = 'pendiente' AND c.monto_adeudado > 0.004), 0) AS pendiente
      FROM Pedidos p
      WHERE (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA'){sede}
        AND datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)) > datetime(?)) o
LEFT JOIN Pagos_Pedido pg ON pg.pedido_id = o.id AND pg.monto > 0
  AND (pg.tipo_pago LIKE '%cr%d%to%' OR pg.tipo_pago LIKE '%cuenta por cobrar%')
ORDER BY o.momento, o.id, pg.id)";

// An empty, not NULL, fecha_cierre is taken as it is: such a payment without
// its own time has none and is not counted. The payments of the period come
// by the two instant indexes: those with their own time, and those without
// of the sales in the period.
constexpr std::string_view kPagosResumen = R"(SELECT pg.pedido_id, pg.tipo_pago, pg.monto, p.total
FROM Pagos_Pedido pg JOIN Pedidos p ON p.id = pg.pedido_id
WHERE (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA')
  AND COALESCE(pg.origen, 'venta_local') <> 'sync_nube'
  AND (COALESCE(p.usuario_id, '') <> 'sistema' OR pg.origen = 'abono_local'){sede}
  AND pg.rowid IN (WITH w(desde) AS (SELECT datetime(?))
    SELECT x.rowid FROM w, Pagos_Pedido x WHERE datetime(NULLIF(x.fecha_pago, '')) > w.desde
    UNION ALL
    SELECT y.rowid FROM w, Pedidos o JOIN Pagos_Pedido y ON y.pedido_id = o.id
    WHERE datetime(COALESCE(NULLIF(o.fecha_cierre, ''), o.fecha_creacion)) > w.desde AND o.fecha_cierre IS NOT ''
      AND NULLIF(y.fecha_pago, '') IS NULL)
ORDER BY datetime(COALESCE(NULLIF(pg.fecha_pago, ''), p.fecha_cierre, p.fecha_creacion)), pg.id)";

}  // namespace tarvo::closing::sql
