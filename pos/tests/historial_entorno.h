#pragma once
// Sales history tests: the point of sale's App with the cloud stand-in as
// its cloud, a live session, and helpers to store local sales and to put
// the branch's sales in the cloud.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/configuracion/credenciales_nube.h"
#include "pos/tests/pos_entorno.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pruebas {

struct VentaPrueba {
  std::string id;
  std::string fecha_cierre = "2026-04-10T12:00:00-04:00";
  std::string estado = "pagado";
  std::optional<double> tasa = 36.5;
  double total = 10;
  double propina = 0;
  std::string nombre = "";
  std::string estado_mesa = "";
  std::string cedula = "";
  std::string nota = "";
  std::string usuario = "u1";
};

class EntornoHistorial : public EntornoPos {
 protected:
  void SetUp() override {
    EntornoPos::SetUp();
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.crearTabla("ventas_facturas");
    nube.crearTabla("ventas_pagos");
    nube.crearTabla("ventas_detalles");
    nube.crearTabla("productos");
    sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Marta', 'cajero')");
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = 'S1', empresa_id = '', "
        "zona_horaria = 'America/Caracas', tasa_bcv_nube = 39, puntos_ajuste = 1 WHERE id = 1",
        {nube.url(), nube.clave()});
    token = nube.emitirSesion("cajero-1").access_token;
    ASSERT_TRUE(SetMasterKey(app, token).has_value());
  }

  void venta(const VentaPrueba& v) {
    sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado, fecha_creacion, fecha_cierre, tasa_bcv, propina, "
        "nombre_eventual, estado_mesa, cliente_cedula, nota) VALUES (?, ?, ?, 'venta', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {v.id, v.usuario, v.total, v.estado, v.fecha_cierre, v.fecha_cierre, v.tasa, v.propina, v.nombre,
         v.estado_mesa, v.cedula, v.nota});
  }

  void pago(const std::string& pedido, const std::string& tipo, double monto = 5) {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (lower(hex(randomblob(8))), ?, ?, ?)",
        {pedido, tipo, monto});
  }

  // A cloud sale of branch S1 (company E1) with its payments (method, rate).
  void ventaNube(nube_local::Json fila, const std::vector<std::pair<std::string, double>>& pagos = {}) {
    if (!fila.contains("sede_id")) fila["sede_id"] = "S1";
    if (!fila.contains("empresa_id")) fila["empresa_id"] = "E1";
    if (!fila.contains("fecha_venta")) fila["fecha_venta"] = "2026-04-10T15:00:00+00:00";
    int n = 0;
    for (const auto& [tipo, tasa] : pagos)
      nube.insertar("ventas_pagos", {{"id", fila["id"].get<std::string>() + "-p" + std::to_string(n++)},
                                     {"factura_id", fila["id"]},
                                     {"tipo_pago", tipo},
                                     {"tasa_cambio", tasa}});
    nube.insertar("ventas_facturas", fila);
  }

  void ajuste(const std::string& columna, bd::Valor v) {
    sql("UPDATE Configuracion_Local SET " + columna + " = ? WHERE id = 1", {std::move(v)});
  }

  // The answer as the bridge sends it. Lists written row by row must still
  // be their document's own dump, members in key order.
  Resultado<puente::Json> historial(const std::string& op, puente::Json args) {
    auto texto = ops.llamarTexto(op, std::move(args));
    if (!texto) return std::unexpected(texto.error());
    auto doc = puente::Json::parse(*texto);
    EXPECT_EQ(*texto, doc.dump(-1, ' ', false, puente::Json::error_handler_t::replace)) << op;
    return doc;
  }

  static std::vector<std::string> ids(const puente::Json& filas) {
    std::vector<std::string> r;
    for (const auto& f : filas) r.push_back(f["id"].is_string() ? f["id"].get<std::string>() : f["id"].dump());
    return r;
  }

  nube_local::NubeLocal nube;
  std::string token;
};

}  // namespace tarvo::pruebas
