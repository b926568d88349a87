// A payment correction as the cloud ends up holding it: made while the cloud
// is out of reach, sent by the outbox once it answers again, its payments
// replacing the invoice's under the cloud's own id, once each, however often
// a lost answer makes the worker send it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/bcrypt/bcrypt.h"
#include "pos/pagos/correccion_pagos.h"
#include "pos/venta/finalizar_venta.h"
#include "sync/tests/reconciliacion_entorno.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;
using pruebas::Json;

constexpr const char* kPin = "4321";

class CorreccionSalida : public pruebas::EntornoReconciliacion {
 protected:
  void SetUp() override {
    EntornoReconciliacion::SetUp();
    sql("INSERT INTO Usuarios (id, nombre, rol, pin_hash) VALUES ('g1', 'Gerente', 'GERENTE', ?)",
        {*bcrypt::generarHash(kPin, 4)});
  }

  // A sale of 20 paid in cash, sent by the worker: the cloud holds it under
  // an id of its own.
  std::string ventaEnLaNube() {
    pos::ItemCarrito l;
    l.producto_id = l.nombre = "p1";
    l.cantidad = 2;
    l.precio_unitario = 10;
    auto id = pos::FinalizarVenta(app, "", "s1", "cajero-1", "", "Rosa", "", "", "", {l},
                                  {{.tipo_pago = "Efectivo USD", .monto = 20}}, 20, 20, 40, 0, 0);
    EXPECT_TRUE(id.has_value()) << id.error().mensaje;
    drenar();
    EXPECT_FALSE(facturaNube(*id).empty());
    return *id;
  }

  // The worker's rounds, two minutes apart, until the outbox is empty.
  void drenar() {
    for (int i = 0; i < 10 && valor("SELECT COUNT(*) FROM Sync_Outbox") != "0"; ++i) correr(8, 120s);
    ASSERT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox"), "0")
        << ::testing::PrintToString(filas("SELECT entidad || '|' || estado || '|' || IFNULL(error_ultimo, '') "
                                          "FROM Sync_Outbox"));
  }

  // The background sends the correction started, finished.
  void esperarTareas() {
    for (int i = 0; i < 3000 && !app.tareas().enCurso().empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(app.tareas().enCurso().empty());
  }

  std::string facturaNube(const std::string& idPos) {
    for (const auto& f : nube.filas("ventas_facturas"))
      if (f.value("id_pos", "") == idPos) return f.value("id", "");
    return {};
  }

  // The invoice's payments in the cloud, as "method:amount", sorted.
  std::vector<std::string> pagosEnNube(const std::string& factura) {
    std::vector<std::string> v;
    for (const auto& p : nube.filas("ventas_pagos"))
      if (p.value("factura_id", "") == factura)
        v.push_back(p.value("tipo_pago", "") + ":" + std::to_string(p.value("monto", 0.0)));
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<std::string> pagosLocales(const std::string& pedido) {
    std::vector<std::string> v;
    for (const auto& f : filas("SELECT tipo_pago, monto FROM Pagos_Pedido WHERE pedido_id = ?", {pedido}))
      v.push_back(f.substr(0, f.find('|')) + ":" + std::to_string(std::stod(f.substr(f.find('|') + 1))));
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(CorreccionSalida, UnaCorreccionSinNubeLlegaCuandoVuelveYReemplazaLosPagosUnaVez) {
  struct Caso {
    const char* nombre;
    std::vector<pos::PagoEdicion> pagos;
    double saldo;
  };
  const Caso casos[] = {
      {"dos métodos en lugar del efectivo", {{"", "Zelle", 12}, {"", "Efectivo USD", 8}}, 0},
      {"queda debiendo", {{"", "Pago Móvil", 15}}, 5},
      {"factura pendiente", {}, 20},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string venta = ventaEnLaNube();
    const std::string factura = facturaNube(venta);
    ASSERT_EQ(pagosEnNube(factura), (std::vector<std::string>{"Efectivo USD:20.000000"}));

    // The cloud out of reach while the manager corrects the sale.
    for (const char* ruta : {"/rest/v1/ventas_facturas", "/rest/v1/ventas_pagos"})
      nube.fallar("", ruta, {.cortarConexion = true});
    ASSERT_TRUE(pos::ActualizarPagosVentaCompleto(app, venta, c.pagos, kPin, 0).has_value());
    esperarTareas();
    EXPECT_EQ(pagosEnNube(factura), (std::vector<std::string>{"Efectivo USD:20.000000"}));

    // Back, the first answers to the payments lost after they were applied:
    // the worker sends the row again.
    nube.quitarFallas();
    nube.fallar("POST", "/rest/v1/ventas_pagos", {.veces = 1, .tragarRespuesta = true});
    nube.fallar("PATCH", "/rest/v1/ventas_facturas", {.veces = 1, .tragarRespuesta = true});
    drenar();
    nube.quitarFallas();
    EXPECT_EQ(pagosEnNube(factura), pagosLocales(venta));
    EXPECT_EQ(pagosEnNube(factura).size(), c.pagos.size());
    for (const auto& f : nube.filas("ventas_facturas"))
      if (f.value("id", "") == factura) EXPECT_DOUBLE_EQ(f.value("saldo_pendiente", -1.0), c.saldo);
  }
}

}  // namespace
}  // namespace tarvo::sync
