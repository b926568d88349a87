#include "orders/meseros/meseros.h"

#include "core/app/app.h"
#include "core/sesion/gerente.h"
#include "platform/aleatorio.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"

namespace tarvo::orders {

namespace {

// UNION compares with the column's BINARY collation: "Ciro" and "CIRO" are
// two entries; only the order ignores case (ties in binary order, so the
// picker does not shuffle them between loads).
constexpr std::string_view kListarMeseros =
    "SELECT nombre FROM Usuarios WHERE rol IN ('mesero', 'vendedor') AND nombre IS NOT NULL AND nombre != '' "
    "UNION SELECT mesero_nombre FROM Pedidos WHERE mesero_nombre IS NOT NULL AND mesero_nombre != '' "
    "ORDER BY 1 COLLATE NOCASE, 1";

// The same blanks recortar() removes. LOWER folds ASCII only, on purpose:
// "María" and "MARÍA" are two waiters.
constexpr std::string_view kBuscarUsuario =
    "SELECT id, IFNULL(rol, '') FROM Usuarios WHERE LOWER(TRIM(nombre, char(32, 9, 10, 13, 11, 12))) = LOWER(?) "
    "ORDER BY rowid LIMIT 1";
constexpr std::string_view kHacerMesero = "UPDATE Usuarios SET rol = 'mesero' WHERE id = ?";
constexpr std::string_view kInsertarMesero = "INSERT INTO Usuarios (id, nombre, rol, sede_id) VALUES (?, ?, 'mesero', ?)";
constexpr std::string_view kBorrarMesero =
    "DELETE FROM Usuarios WHERE LOWER(TRIM(nombre, char(32, 9, 10, 13, 11, 12))) = LOWER(?) AND rol = 'mesero'";

}  // namespace

bool rolConservaMesero(const std::string& rol) {
  const auto r = recortarEspacios(rol);
  return igualSinMayusculas(r, "cajero") || igualSinMayusculas(r, "admin") || sesion::esRolGerencial(rol);
}

Resultado<std::vector<std::string>> ObtenerMeseros(App& app) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error().envolver("error obteniendo meseros"));
  std::vector<std::string> nombres;
  auto r = (*db)->consultar(kListarMeseros, {}, [&](const bd::Fila& f) { nombres.push_back(f.texto(0)); });
  if (!r) return fallo(r.error().envolver("error obteniendo meseros"));
  return nombres;
}

Resultado<std::string> CrearMesero(App& app, const std::string& nombre) {
  const std::string limpio = recortar(nombre);
  if (limpio.empty()) return fallo("el nombre del mesero no puede estar vacío", TipoError::Validacion);
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error().envolver("error al guardar mesero en base de datos"));

  const std::string sede = pos::columnaAjustes(**db, pos::kSedeTerminal);

  std::string id, rol;
  bool hallado = false;
  auto b = (*db)->consultarFila(kBuscarUsuario, {limpio}, [&](const bd::Fila& f) {
    id = f.texto(0);
    rol = f.texto(1);
    hallado = true;
  });
  if (b && hallado) {
    // The role change is a courtesy to the picker: its failure loses nothing.
    if (!rolConservaMesero(rol)) (void)(*db)->ejecutar(kHacerMesero, {id});
    return id;
  }

  id = "mesero-local-" + nuevoUUID();
  if (auto r = (*db)->ejecutar(kInsertarMesero, {id, limpio, sede}); !r)
    return fallo(r.error().envolver("error al guardar mesero en base de datos"));
  return id;
}

Resultado<void> EliminarMesero(App& app, const std::string& nombre) {
  const std::string limpio = recortar(nombre);
  if (limpio.empty()) return {};
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  if (auto r = (*db)->ejecutar(kBorrarMesero, {limpio}); !r) return fallo(r.error());
  return {};
}

}  // namespace tarvo::orders
