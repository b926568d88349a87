#pragma once
// A till linked to the stand-in with a signed-in session, the waiter
// subsystem started (its live-account slots filled) and orders written
// field by field.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/configuracion/credenciales_nube.h"
#include "orders/tests/orders_entorno.h"
#include "pos/cola_nube.h"
#include "pos/servicios_pos.h"
#include "tools/nube_local/tablas_mesero.h"
#include "waiter/subsistema.h"

namespace tarvo::pruebas {

using OJson = nlohmann::ordered_json;

// The total is stored as given and is not derived from lines or payments, so a test that needs
// them to agree must set matching numbers itself.
struct PedidoPrueba {
  std::string id;
  std::string estado = "abierto";
  std::string mesa;
  std::string nombre;
  std::string fecha = "2026-03-05T10:00:00-04:00";  // "" for none; "-3 hours" for an SQLite offset from now
  double total = 0;
  std::string mesero = "Luis";
};

class EntornoVivo : public EntornoOrders {
 protected:
  void SetUp() override {
    EntornoOrders::SetUp();
    nube_local::crearTablasMesero(nube);
    conNube("S1");
    // An UPDATE that matches no row changes nothing, so this relies on the row with id 1 already
    // existing.
    sql("UPDATE Configuracion_Local SET empresa_id = 'emp-1', tasa_bcv_nube = 36.5, puntos_ajuste = 2, "
        "zona_horaria = 'America/Caracas' WHERE id = 1");
    sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('A', 'Arepa', 3, 1), ('B', 'Jugo', 5, 1), ('D', 'Delivery', 3, 1)");
    sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('cajero-1', 'Caja', 'cajero')");
    nube.agregarUsuario("caja@demo", "clave", "u1");
    // The user must be registered before a session is issued for it, and both tokens are stored
    // before the subsystem starts so that it starts with a signed-in till.
    sesion = nube.emitirSesion("u1");
    ASSERT_TRUE(SetMasterKey(app, sesion.access_token).has_value());
    ASSERT_TRUE(guardarRefreshToken(app, sesion.refresh_token).has_value());
    subsistemaWaiter().iniciar(app, app.tareas());
  }

  // The stand-in lives in this object: no task may outlive it.
  void TearDown() override { app.tareas().detener(std::chrono::seconds(10)); }

  // The leading minus picks the statement: "-3 hours" goes through datetime('now', ?) and becomes
  // a UTC time without an offset, while other text is bound unchanged, including an empty string.
  // Both statements take the same seven parameters in the same order, so one list serves either.
  void pedido(const PedidoPrueba& p) {
    const bool relativa = p.fecha.starts_with("-");
    sql(relativa ? "INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesa_identificador, mesero_nombre, "
                   "total, tipo, estado, fecha_creacion) VALUES (?, 'S1', 'cajero-1', ?, ?, ?, ?, 'mesa', ?, "
                   "datetime('now', ?))"
                 : "INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesa_identificador, mesero_nombre, "
                   "total, tipo, estado, fecha_creacion) VALUES (?, 'S1', 'cajero-1', ?, ?, ?, ?, 'mesa', ?, ?)",
        {p.id, p.nombre, p.mesa, p.mesero, p.total, p.estado, p.fecha});
  }

  // Leaves the total in Pedidos untouched. The line id is 16 random hex digits, so repeated
  // products make separate lines, each already marked as printed in the kitchen.
  void linea(const std::string& pedido, const std::string& producto, const std::string& nombre, double cantidad,
             double precio, double descuento = 0, const std::string& notas = "") {
    sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
        "descuento, notas, impreso_cocina) VALUES (lower(hex(randomblob(8))), ?, ?, ?, ?, ?, ?, ?, 1)",
        {pedido, producto, nombre, cantidad, precio, descuento, notas});
  }

  // The id is bound twice, the second time to build the reference: id "p1" gives "R-p1".
  void pago(const std::string& pedido, const std::string& id, const std::string& tipo, double monto,
            const std::string& fecha) {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia, verificado) "
        "VALUES (?, ?, ?, ?, ?, 'R-' || ?, 1)",
        {id, pedido, tipo, monto, fecha, id});
  }

  // A queued copy of the account, as the save leaves it.
  void copiaEncolada(const std::string& pedido) {
    // A failed ASSERT returns only from this helper, and the calling test goes on unless it checks
    // for fatal failures.
    auto c = app.db()->prestar();
    ASSERT_TRUE(c.has_value());
    ASSERT_TRUE(pos::encolarEnNube(*c, "pos_cuentas_abiertas", "UPSERT", OJson{{"id", pedido}}).has_value());
  }
  // Here the order is identified by the entity name and the payload is an empty object, the
  // reverse of a queued copy, which has a shared entity and the id in its payload.
  void retiroEncolado(const std::string& pedido) {
    auto c = app.db()->prestar();
    ASSERT_TRUE(c.has_value());
    ASSERT_TRUE(pos::encolarEnNube(*c, pos::entidadCuentaAbierta(pedido), "DELETE", OJson::object()).has_value());
  }
  // The id is searched as a substring of the payload, so ids within one test should not contain
  // one another: "p1" also counts a copy of "p10".
  int64_t copiasPendientes(const std::string& pedido) {
    return contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas' AND estado = 'pendiente' "
                  "AND instr(payload_json, ?) > 0",
                  {pedido});
  }
  // Matches the whole entity name, so the payload plays no part in this count.
  int64_t retirosPendientes(const std::string& pedido) {
    return contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = ? AND estado = 'pendiente'",
                  {pos::entidadCuentaAbierta(pedido)});
  }

  std::vector<nube_local::Solicitud> peticiones(const std::string& metodo, const std::string& tabla) const {
    return nube.solicitudes(metodo, "/rest/v1/" + tabla);
  }
  // "METHOD table?query" of every REST request, in order.
  std::vector<std::string> rutas() const {
    // The prefix "/rest/v1/" is 9 characters long, hence substr(9): a GET of "/rest/v1/Pedidos"
    // with query "id=eq.7" becomes "GET Pedidos?id=eq.7". The question mark is left out when there
    // is no query.
    std::vector<std::string> v;
    for (const auto& s : nube.solicitudes())
      if (s.ruta.starts_with("/rest/v1/"))
        v.push_back(s.metodo + " " + s.ruta.substr(9) + (s.consulta.empty() ? "" : "?" + s.consulta));
    return v;
  }

  // A row without an id yields an empty string, so the size still equals the number of rows.
  std::vector<std::string> idsEnNube() const {
    std::vector<std::string> v;
    for (const auto& f : nube.filas("pos_cuentas_abiertas")) v.push_back(f.value("id", ""));
    return v;
  }

  // Keeps the issued tokens, the same ones stored in the till, for tests to use after SetUp.
  nube_local::Sesion sesion;
};

}  // namespace tarvo::pruebas
