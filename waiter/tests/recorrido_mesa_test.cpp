// One table served from a phone, through the intake against the stand-in:
// a pre-bill, the payment at the table, the release; the sale reaches the
// cloud through the reconciliation the payment starts.
#include <gtest/gtest.h>

#include "orders/cuentas/guardar_cuenta.h"
#include "printing/cola_app.h"
#include "printing/subsistema.h"
#include "printing/tests/dibujo_entorno.h"
#include "sync/subsistema.h"
#include "tools/nube_local/rpc_ventas.h"
#include "waiter/recepcion/intake.h"
#include "waiter/tests/mesa_entorno.h"

namespace tarvo::pruebas {
namespace {

// SetUp builds the base environment, adds the sales RPC and its two tables to the test cloud,
// points the app at the captured print queue and starts the real subsystems. The test then sends
// its requests in turn, each through the intake and the background tasks it starts. The steps
// share one account, so their order matters: the release must find the sale the payment made.
class RecorridoMesa : public EntornoMesa {
 protected:
  void SetUp() override {
    EntornoMesa::SetUp();
    nube_local::registrarRpcVentas(nube);
    nube.crearTabla("ventas_facturas");
    nube.crearTabla("ventas_pagos");
    app.estado<ColaDeApp>().cola = &captura.cola;
    sql("UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos' WHERE id = 1");
    // The real printing, reconciliation and live copies this time.
    for (const Subsistema* s : {&subsistemaPrinting(), &subsistemaSync(), &subsistemaWaiter()})
      s->iniciar(app, app.tareas());
  }
  // The intake returns before printing and reconciliation end, so the checks are only valid after
  // this wait. A timeout leaves this helper alone, not the calling test.
  void pedirYRecibir(const Json& solicitud) {
    enNube(solicitud);
    waiter::procesarComandasPendientes(app);
    ASSERT_TRUE(tareasTerminadas(std::chrono::seconds(30)));
  }
  Captura captura;
};

TEST_F(RecorridoMesa, DeLaPrecuentaALaLiberacion) {
  pos::ItemCarrito mojito{.producto_id = "A", .nombre = "Arepa", .cantidad = 2, .precio_unitario = 6};
  // Two units at 6 make the 12 given here, the base of the 13.50 checked after the payment.
  auto id = orders::GuardarComandaSinImprimir(app, "", "S1", "cajero-1", "", "Mesa 4", "", "", "Ana", {mojito}, 12, 0);
  ASSERT_TRUE(id.has_value()) << id.error().mensaje;
  ASSERT_TRUE(tareasTerminadas());
  ASSERT_EQ(idsEnNube(), std::vector<std::string>{*id});

  const Json comun{{"mesa_identificador", "Mesa 4"}, {"mesero_nombre", "Luis"}, {"items", Json::array()}};
  auto con = [&](Json extra) {
    // On a repeated key the shared fields win over the step's own.
    extra.update(comun);
    return extra;
  };
  pedirYRecibir(con({{"id", "r1"}, {"tipo", "precuenta"}}));
  ASSERT_EQ(captura.archivos().size(), 2u);
  // The name printed is the Ana given when the account was saved, not the Luis of the request.
  EXPECT_NE(captura.raw(1).find("Atendido:  ANA\n"), std::string::npos);

  // The amount sent is 0, yet the account closes at 13.50: 12 of items plus the 1.50 tip.
  pedirYRecibir(con({{"id", "r2"}, {"tipo", "alerta_pago"}, {"metodo_pago_sugerido", "Pago Móvil"},
                     {"comentario_general", "[PAGADO EN MESA] Ref: 4455"}, {"monto_pago", 0}, {"propina", 1.5}}));
  EXPECT_EQ(estadoCuenta(*id), "cobrado|PAGADA_EN_MESA|13.50|1.50|0.00");
  const auto ventas = nube.filas("ventas_facturas");
  ASSERT_EQ(ventas.size(), 1u);
  EXPECT_EQ(ventas[0].value("id_pos", ""), *id);
  std::vector<std::string> metodos;
  for (const auto& p : nube.filas("ventas_pagos")) metodos.push_back(p.value("metodo_pago", p.value("tipo_pago", "")));
  EXPECT_EQ(metodos, std::vector<std::string>{"Pago Móvil"});

  pedirYRecibir(con({{"id", "r3"}, {"tipo", "liberar_mesa"}}));
  EXPECT_EQ(columna(*id, "estado"), "cobrado");
  // Releasing a paid table must add neither a second payment nor a second sale.
  EXPECT_EQ(pagos(*id), std::vector<std::string>{"Pago Móvil|13.50"});
  EXPECT_EQ(nube.filas("ventas_facturas").size(), 1u);
  EXPECT_TRUE(idsEnNube().empty());
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Comandas_Externas WHERE estado <> 'recibido'"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Comandas_Externas"), 3);
  EXPECT_EQ(captura.archivos().size(), 2u);  // the release prints no receipt
}

}  // namespace
}  // namespace tarvo::pruebas
