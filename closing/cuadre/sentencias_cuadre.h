#pragma once
// The statements of a shift closing's save. "{sede}" takes the branch clause
// (alias c for closings, none for orders, p inside the debt-payment test).
#include <string_view>

namespace tarvo::closing::sql {

// A closing's label, imported or local; 'Turno 1' when it has none.
#define TARVO_TURNO_DE(t)                                                                               \
  "CASE WHEN json_valid(" t ".payload_json) THEN IFNULL(NULLIF(json_extract(" t ".payload_json, '$.turno'), ''), " \
  "'Turno 1') ELSE 'Turno 1' END"

// The cloud's copy of a closing saved here comes back under the cloud's id
// with the same date, branch and label; `mas` narrows the match.
#define TARVO_SIN_COPIAS(mas)                                                                          \
  "\n  AND NOT (substr(IFNULL(c.id, ''), 1, 7) <> 'cierre-' AND EXISTS (SELECT 1 FROM Cierres_Turno l" \
  "\n    WHERE substr(l.id, 1, 7) = 'cierre-' AND l.fecha_cierre = c.fecha_cierre"                      \
  "\n      AND IFNULL(l.sede_id, '') = IFNULL(c.sede_id, '') AND " TARVO_TURNO_DE("l") " = " TARVO_TURNO_DE("c") mas "))"

// A counted amount of a closing's document, 0 when it has none.
#define TARVO_MONTO(t, k) "IFNULL(CASE WHEN json_valid(" t ".payload_json) THEN json_extract(" t ".payload_json, '$." k "') END, 0)"
#define TARVO_MISMO(k) "\n      AND abs(" TARVO_MONTO("l", k) " - " TARVO_MONTO("c", k) ") < 0.005"

// The shift number leaves out every copy of a closing saved here.
constexpr std::string_view kSinCopiasImportadas = TARVO_SIN_COPIAS("");

// The history leaves out the copy only: the same amounts counted and
// expected, so another count the cloud keeps under that label still shows.
constexpr std::string_view kSinCopiasDelMismoConteo =
    TARVO_SIN_COPIAS(TARVO_MISMO("sistema_total_esperado") TARVO_MISMO("real_efectivo_usd") TARVO_MISMO("real_efectivo_bs")
                         TARVO_MISMO("real_bancos_usd") TARVO_MISMO("real_bancos_bs"));

#undef TARVO_MISMO
#undef TARVO_MONTO
#undef TARVO_SIN_COPIAS
#undef TARVO_TURNO_DE

constexpr std::string_view kContarCierresFecha = "SELECT COUNT(*) FROM Cierres_Turno c WHERE c.fecha_cierre = ?{sede}{copias}";

// The latest instant, not the greatest text: imported stamps may differ in form.
constexpr std::string_view kUltimoCierreFecha =
    "SELECT IFNULL(MAX(datetime(c.created_at)), '') FROM Cierres_Turno c WHERE c.fecha_cierre = ? AND c.id <> ?{sede}{copias}";

constexpr std::string_view kInsertarCierreTurno =
    "INSERT INTO Cierres_Turno (id, sede_id, usuario_id, fecha_cierre, total_sistema, total_fisico, diferencia, "
    "payload_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, datetime('now'))";

constexpr std::string_view kSellarPedidos =
    "UPDATE Pedidos SET cierre_turno_id = ?\n"
    "WHERE (estado = 'cobrado' OR estado_mesa = 'PAGADA_EN_MESA') AND IFNULL(cierre_turno_id, '') = ''\n"
    "  AND IFNULL(usuario_id, '') <> 'sistema'{sede}\n"
    "  AND datetime(COALESCE(NULLIF(fecha_cierre, ''), fecha_creacion)) BETWEEN datetime(?) AND datetime(?)";

constexpr std::string_view kSellarPagosDePedidos =
    "UPDATE Pagos_Pedido SET cierre_turno_id = ?\n"
    "WHERE IFNULL(cierre_turno_id, '') = '' AND pedido_id IN (SELECT id FROM Pedidos WHERE cierre_turno_id = ?)";

// A debt payment made here counts by its own time, now when it has none.
constexpr std::string_view kSellarAbonos =
    "UPDATE Pagos_Pedido SET cierre_turno_id = ?\n"
    "WHERE IFNULL(cierre_turno_id, '') = '' AND IFNULL(origen, 'venta_local') = 'abono_local'\n"
    "  AND EXISTS (SELECT 1 FROM Pedidos p WHERE p.id = Pagos_Pedido.pedido_id{sede})\n"
    "  AND datetime(COALESCE(NULLIF(fecha_pago, ''), datetime('now'))) BETWEEN datetime(?) AND datetime(?)";

constexpr std::string_view kEmpresaRespaldo =
    "SELECT IFNULL(empresa_id_respaldo, '') FROM Configuracion_Local WHERE id = 1";

}  // namespace tarvo::closing::sql
