#pragma once
// The shift figures' statements. "{sede}" takes the branch clause on alias p
// (its arguments come before the bounds), "{forma}" the stamp conditions of
// the shift form or none, "{tiempo}" the window or the "since" start. Times
// are compared only through datetime(): sales carry the company offset. The
// windows are written as idx_pedidos_momento and idx_pagos_momento hold them,
// so that those indexes serve them.
#include <string_view>

namespace tarvo::closing::sql {

// A payment's time: its own, else its order's close, else its creation.
#define TARVO_MOMENTO_PAGO "COALESCE(NULLIF(pg.fecha_pago, ''), NULLIF(p.fecha_cierre, ''), p.fecha_creacion)"
#define TARVO_MOMENTO_PEDIDO "COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)"

constexpr std::string_view kPagosTurno = "SELECT IFNULL(pg.id, ''), p.id, p.nombre_eventual, pg.tipo_pago, pg.monto, "
    "p.total, IFNULL(pg.referencia, ''), IFNULL(pg.cuenta_receptora_alias, ''), IFNULL(pg.comprobante_url, ''), "
    "IFNULL(pg.verificado, 0), IFNULL(pg.origen, 'venta_local')\n"
    "FROM Pagos_Pedido pg JOIN Pedidos p ON p.id = pg.pedido_id\n"
    "WHERE (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA')\n"
    "  AND IFNULL(pg.origen, 'venta_local') <> 'sync_nube'{forma}{sede}\n"
    "  {tiempo}\n"
    "ORDER BY datetime(" TARVO_MOMENTO_PAGO "), pg.id";

constexpr std::string_view kFormaPagosTurno =
    "\n  AND IFNULL(pg.cierre_turno_id, '') = ''"
    "\n  AND (pg.origen = 'abono_local' OR (IFNULL(p.cierre_turno_id, '') = '' AND IFNULL(p.usuario_id, '') <> 'sistema'))";
constexpr std::string_view kFormaPagosDesde =
    "\n  AND (pg.origen = 'abono_local' OR IFNULL(p.usuario_id, '') <> 'sistema')";

// For a database whose payments lack the newer columns: six values, no
// origin (every payment is then a sale's own).
constexpr std::string_view kPagosTurnoAntiguo = "SELECT IFNULL(pg.id, ''), p.id, p.nombre_eventual, pg.tipo_pago, "
    "pg.monto, p.total\n"
    "FROM Pagos_Pedido pg JOIN Pedidos p ON p.id = pg.pedido_id\n"
    "WHERE (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA'){forma}{sede}\n"
    "  {tiempo}\n"
    "ORDER BY datetime(" TARVO_MOMENTO_PAGO "), pg.id";

constexpr std::string_view kFormaAntiguaTurno =
    "\n  AND IFNULL(pg.cierre_turno_id, '') = ''"
    "\n  AND IFNULL(p.cierre_turno_id, '') = '' AND IFNULL(p.usuario_id, '') <> 'sistema'";
constexpr std::string_view kFormaAntiguaDesde = "\n  AND IFNULL(p.usuario_id, '') <> 'sistema'";

// The payments of the window by the two instant indexes: those with their
// own time, and those without of the sales in the window.
#define TARVO_PAGOS_VENTANA(limites, propio, deVenta)                                                     \
  "AND pg.rowid IN (WITH w(desde, hasta) AS (SELECT " limites ")\n"                                        \
  "    SELECT x.rowid FROM w, Pagos_Pedido x WHERE " propio "\n"                                           \
  "    UNION ALL\n"                                                                                    \
  "    SELECT y.rowid FROM w, Pedidos o JOIN Pagos_Pedido y ON y.pedido_id = o.id\n"                     \
  "    WHERE " deVenta " AND NULLIF(y.fecha_pago, '') IS NULL)"
#define TARVO_PROPIO "datetime(NULLIF(x.fecha_pago, ''))"
#define TARVO_DE_VENTA "datetime(COALESCE(NULLIF(o.fecha_cierre, ''), o.fecha_creacion))"

constexpr std::string_view kTiempoPagoTurno = TARVO_PAGOS_VENTANA(
    "datetime(?), datetime(?)", TARVO_PROPIO " >= w.desde AND " TARVO_PROPIO " <= w.hasta",
    TARVO_DE_VENTA " >= w.desde AND " TARVO_DE_VENTA " <= w.hasta");
constexpr std::string_view kTiempoPagoDesde =
    TARVO_PAGOS_VENTANA("datetime(?), NULL", TARVO_PROPIO " > w.desde", TARVO_DE_VENTA " > w.desde");

#undef TARVO_PAGOS_VENTANA
#undef TARVO_PROPIO
#undef TARVO_DE_VENTA

// Each finished order with its receivables: how many rows, and what of them
// is still pending. Counted per order rather than grouped, so that the
// orders come by the window's index and not by a walk of every id.
constexpr std::string_view kCreditoTurno = "SELECT p.id, p.nombre_eventual, "
    "(SELECT COUNT(c.id) FROM Cuentas_Por_Cobrar c WHERE c.pedido_id = p.id), "
    "(SELECT IFNULL(SUM(CASE WHEN c.estado = 'pendiente' THEN c.monto_adeudado ELSE 0 END), 0) "
    "FROM Cuentas_Por_Cobrar c WHERE c.pedido_id = p.id)\n"
    "FROM Pedidos p\n"
    "WHERE (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA')\n"
    "  AND IFNULL(p.usuario_id, '') <> 'sistema'{forma}{sede}\n"
    "  {tiempo}\n"
    "ORDER BY datetime(" TARVO_MOMENTO_PEDIDO "), p.id";

constexpr std::string_view kFormaCreditoTurno = "\n  AND IFNULL(p.cierre_turno_id, '') = ''";

constexpr std::string_view kTiempoPedidoTurno =
    "AND datetime(" TARVO_MOMENTO_PEDIDO ") >= datetime(?) AND datetime(" TARVO_MOMENTO_PEDIDO ") <= datetime(?)";
constexpr std::string_view kTiempoPedidoDesde = "AND datetime(" TARVO_MOMENTO_PEDIDO ") > datetime(?)";

#undef TARVO_MOMENTO_PAGO
#undef TARVO_MOMENTO_PEDIDO

}  // namespace tarvo::closing::sql
