/*
 * Holds the SQL that stores a Z in Cierres_Caja, lists the stored ones and fetches one for
 * reprinting. Callers bind and read by position, so a change in column order here needs the same
 * change in informes.cpp.
 */
#pragma once
#include <string_view>

namespace tarvo::closing::sql {

constexpr std::string_view kInsertarCierreZ = R"(INSERT INTO Cierres_Caja (id, fecha_cierre, total_sistema,
  total_fisico, tipo_reporte, numero_informe, primer_documento, ultimo_documento, cantidad_ventas, ventas_brutas,
  total_descuentos, total_reembolsos, total_credito, venta_neta, tasa_bcv, detalle_json, usuario_id, conteo_json)
VALUES (?, ?, ?, ?, 'Z', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))";

// IFNULL gives rows with missing values usable defaults: report number 1, rate 1, and
// total_sistema in place of a missing venta_neta.
constexpr std::string_view kHistorialZ = R"(SELECT id, IFNULL(fecha_cierre, ''), IFNULL(numero_informe, 1),
  IFNULL(primer_documento, ''), IFNULL(ultimo_documento, ''), IFNULL(cantidad_ventas, 0), IFNULL(ventas_brutas, 0),
  IFNULL(total_descuentos, 0), IFNULL(total_reembolsos, 0), IFNULL(total_credito, 0),
  IFNULL(venta_neta, total_sistema), total_sistema, total_fisico, IFNULL(tasa_bcv, 1), IFNULL(detalle_json, ''),
  IFNULL(usuario_id, '')
FROM Cierres_Caja WHERE tipo_reporte = 'Z' ORDER BY id DESC LIMIT 100)";

constexpr std::string_view kInformeParaReimprimir =
    "SELECT IFNULL(detalle_json, ''), total_fisico, IFNULL(fecha_cierre, ''), IFNULL(conteo_json, ''), "
    "IFNULL(venta_neta, total_sistema) FROM Cierres_Caja WHERE id = ?";

}  // namespace tarvo::closing::sql
