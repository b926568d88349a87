#pragma once
// The database as this subsystem's operations reach it, and the single
// columns of the settings row that they read directly.
#include <memory>
#include <string>
#include <string_view>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// The App's pool, or an error while no database is open.
Resultado<std::shared_ptr<bd::Pool>> baseDatos(App& app);

inline constexpr std::string_view kSedeTerminal = "SELECT IFNULL(sede_id, '') FROM Configuracion_Local WHERE id = 1";
inline constexpr std::string_view kEmpresaTerminal =
    "SELECT IFNULL(empresa_id, '') FROM Configuracion_Local WHERE id = 1";

// One text of row 1 on a pool or inside a transaction; "" when unset or
// unreadable.
template <class Conexion>
std::string columnaAjustes(Conexion& c, std::string_view sql) {
  std::string v;
  (void)c.consultarFila(sql, {}, [&](const bd::Fila& f) { v = f.texto(0); });
  return v;
}

}  // namespace tarvo::pos
