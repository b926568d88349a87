#pragma once
// Tips tests: an App on a fresh database with cash closing's operations,
// this till's tipped orders, and the cloud stand-in as the branch's cloud.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "closing/operaciones.h"
#include "core/configuracion/credenciales_nube.h"
#include "pos/tests/pos_entorno.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_propinas.h"

namespace tarvo::pruebas {

// The defaults describe a sale that counts as tipped, so a test names just what it changes.
// Designated initializers must follow the order of these fields.
struct PedidoPropina {
  std::string id;
  double propina = 1;
  std::optional<std::string> fecha_cierre = "2026-03-01T12:00:00-04:00";
  std::string estado = "cobrado";
  std::optional<std::string> estado_mesa = "ABIERTA";
  std::string usuario = "u1";  // "sin-nombre" has an empty name
  double total = 10;
  std::optional<double> tasa = 36.5;
  std::string tipo = "venta_rapida";
  std::string mesero = "";
  std::string nombre = "";
};

class EntornoPropinas : public EntornoPos {
 protected:
  // The base goes first because the operations and the SQL need its app and database. The server
  // must be running before its address is stored.
  void SetUp() override {
    EntornoPos::SetUp();
    registrarOperacionesClosing(ops, app);
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.crearTabla("ventas_facturas");
    nube.crearTabla("ventas_pagos");
    nube_local::registrarRpcPropinas(nube);
    sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Marta', 'cajero'), ('sin-nombre', ' ', 'cajero')");
    // Rate 39 plus adjustment 1 gives the effective rate of 40 that the tests expect.
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = 'S1', empresa_id = 'E1', "
        "zona_horaria = 'America/Caracas', tasa_bcv_nube = 39, puntos_ajuste = 1 WHERE id = 1",
        {nube.url(), nube.clave()});
  }

  // A live session of the stand-in as the terminal's, with its refresh token.
  std::string conectar(bool conRefresco = true) {
    auto s = nube.emitirSesion("perfil-1");
    EXPECT_TRUE(SetMasterKey(app, s.access_token).has_value());
    // Without a stored refresh token a 401 cannot be renewed, which some cases rely on.
    if (conRefresco) {
      EXPECT_TRUE(guardarRefreshToken(app, s.refresh_token).has_value());
    }
    return s.access_token;
  }

  // The creation date is fixed at 1 January, so an order with a null closing date falls outside
  // the March ranges.
  void pedido(const PedidoPropina& p) {
    sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado, estado_mesa, fecha_creacion, fecha_cierre, "
        "tasa_bcv, propina, nombre_eventual, mesero_nombre) VALUES (?, ?, ?, ?, ?, ?, '2026-01-01T00:00:00Z', ?, ?, ?, "
        "?, ?)",
        {p.id, p.usuario, p.total, p.tipo, p.estado, p.estado_mesa, p.fecha_cierre, p.tasa, p.propina, p.nombre,
         p.mesero});
  }

  void pago(const std::string& pedido, const std::string& tipo, double monto) {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (lower(hex(randomblob(8))), ?, ?, ?)",
        {pedido, tipo, monto});
  }

  // A tipped cloud invoice of branch S1, company E1, with its payments.
  void facturaNube(nube_local::Json fila, const std::vector<nube_local::Json>& pagos = {}) {
    // Defaults fill absent keys and leave given ones alone, even when the given value is false or
    // negative.
    for (const char* k : {"sede_id", "empresa_id"})
      if (!fila.contains(k)) fila[k] = std::string(k) == "sede_id" ? "S1" : "E1";
    if (!fila.contains("fecha_venta")) fila["fecha_venta"] = "2026-03-01T15:00:00+00:00";
    if (!fila.contains("estado_activo")) fila["estado_activo"] = true;
    if (!fila.contains("propina")) fila["propina"] = 1;
    if (!fila.contains("total")) fila["total"] = 10;
    int n = 0;
    for (auto p : pagos) {
      // Payment ids derive from the invoice's, as in "n1-p0" and "n1-p1"; the row must therefore
      // carry a text id.
      p["id"] = fila["id"].get<std::string>() + "-p" + std::to_string(n++);
      p["factura_id"] = fila["id"];
      nube.insertar("ventas_pagos", p);
    }
    nube.insertar("ventas_facturas", fila);
  }

  // A column name cannot be a bound parameter, so it is joined into the SQL; the value is bound.
  void ajuste(const std::string& columna, bd::Valor v) {
    sql("UPDATE Configuracion_Local SET " + columna + " = ? WHERE id = 1", {std::move(v)});
  }

  nube_local::NubeLocal nube;
};

}  // namespace tarvo::pruebas
