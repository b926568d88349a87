#pragma once
// The import's statements, shared with the benchmark that runs them through
// the bare C API beside the import.
#include <string_view>

namespace tarvo::sync::cierres {

inline constexpr std::string_view kLeerCierreGuardado = "SELECT IFNULL(payload_json, '') FROM Cierres_Turno WHERE id = ?";
// The cloud's registration time in SQLite's UTC form, as local closings
// store theirs, so both order and compare alike; an unreadable one as it came.
inline constexpr std::string_view kInsertarCierreImportado =
    "INSERT INTO Cierres_Turno (id, sede_id, usuario_id, fecha_cierre, total_sistema, total_fisico, diferencia, "
    "payload_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, IFNULL(datetime(?), ?))";
inline constexpr std::string_view kReescribirCierreImportado =
    "UPDATE Cierres_Turno SET total_sistema = ?, total_fisico = ?, diferencia = ?, payload_json = ? WHERE id = ?";

}  // namespace tarvo::sync::cierres
