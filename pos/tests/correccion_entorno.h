#pragma once
// Corrections and refunds on a database file (several connections, as the
// terminal runs), a manager with a known PIN and the cloud stand-in that
// records the background requests.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/base_datos/base_datos.h"
#include "pos/tests/pos_entorno.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pruebas {

inline constexpr const char* kPinGerente = "2468";

class EntornoCorreccion : public EntornoPos {
 protected:
  void SetUp() override {
    EntornoPos::SetUp();
    auto db = bd::InitDB(carpeta / "tarvo.db");
    ASSERT_TRUE(db.has_value()) << db.error().mensaje;
    app.fijarDb(*db);
    ASSERT_TRUE(nube.iniciar().has_value());
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = 'S1', empresa_id = 'emp-1' "
        "WHERE id = 1",
        {nube.url(), nube.clave()});
    sql("INSERT INTO Usuarios (id, nombre, rol, pin_hash) VALUES ('u-ger', 'Gerardo', 'GERENTE', ?), "
        "('u1', 'Ana', 'cajero', '')",
        {kPinGerente});
  }
  // The stand-in lives in this object: no task may outlive it.
  void TearDown() override { app.tareas().detener(std::chrono::seconds(15)); }

  void pedido(const std::string& id, double total, double propina = 0, const std::string& estado = "cobrado") {
    sql("INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, total, propina, tipo, estado, "
        "fecha_creacion, fecha_cierre) VALUES (?, 'S1', 'u1', 'c-9', 'Rosa', ?, ?, 'venta_rapida', ?, "
        "'2026-03-05T10:00:00-04:00', '2026-03-05T10:30:00-04:00')",
        {id, total, propina, estado});
  }
  void pago(const std::string& id, const std::string& pedidoId, const std::string& tipo, double monto) {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, referencia) VALUES (?, ?, ?, ?, 'ref')",
        {id, pedidoId, tipo, monto});
  }

  // Waits for the background requests; nothing starts after this.
  void esperarTareas() { ASSERT_TRUE(app.tareas().detener(std::chrono::seconds(15))); }

  // The requests of the correction (not the PIN or company lookups), as
  // "METHOD path?query".
  std::vector<std::string> peticionesVentas() const {
    std::vector<std::string> v;
    for (const auto& s : nube.solicitudes())
      if (s.ruta.starts_with("/rest/v1/ventas_"))
        v.push_back(s.metodo + " " + s.ruta + (s.consulta.empty() ? "" : "?" + s.consulta));
    return v;
  }

  // Every row of the tables a correction or a refund writes, as one text.
  std::string instantanea() {
    std::string s;
    for (const char* q :
         {"SELECT id || '|' || IFNULL(propina, '') || '|' || IFNULL(total_pagado, '') || '|' || "
          "IFNULL(saldo_pendiente, '') || '|' || total FROM Pedidos ORDER BY id",
          "SELECT id || '|' || tipo_pago || '|' || monto || '|' || IFNULL(referencia, '') FROM Pagos_Pedido ORDER BY "
          "id",
          "SELECT id || '|' || nombre_producto || '|' || cantidad FROM Detalles_Pedido ORDER BY id",
          "SELECT pedido_id || '|' || monto_adeudado || '|' || estado FROM Cuentas_Por_Cobrar ORDER BY id",
          "SELECT detalle FROM Auditoria_Local ORDER BY id",
          "SELECT entidad || '|' || payload_json FROM Sync_Outbox ORDER BY id"}) {
      auto r = app.db()->consultar(q, {}, [&](const bd::Fila& f) { s += f.texto(0) + "\n"; });
      EXPECT_TRUE(r.has_value()) << r.error().mensaje;
      s += "--\n";
    }
    return s;
  }

  nube_local::NubeLocal nube;
};

}  // namespace tarvo::pruebas
