// A table paid at the table released into a finished sale.
#include <gtest/gtest.h>

#include "orders/liberacion/liberar_mesa.h"
#include "orders/tests/cuentas_entorno.h"

namespace tarvo::pruebas {
namespace {

// An open account already paid at the table. Total 60 plus tip 6 gives the 66 that the payments
// have to cover, and tests override single fields with designated initializers.
struct CuentaPagada {
  double total = 60, propina = 6, saldo = 0, descuento = 0;
  std::string estado = "abierto", estadoMesa = "PAGADA_EN_MESA";
};

// Tests plant an account with cuenta and pago, release it with liberar, then read back the
// payments, the debt and the columns it left. Each account is a separate row, so one test can
// release several in the same database.
class LiberarMesa : public EntornoCuentas {
 protected:
  // The base set-up must run first because it opens the database these statements write to. The
  // rate of 40 and the adjustment of 2 give the 42 expected on a sale.
  void SetUp() override {
    EntornoCuentas::SetUp();
    sql("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('cajero-1', 'Caja', 'cajero')");
    sql("UPDATE Configuracion_Local SET tasa_bcv_nube = 40, puntos_ajuste = 2 WHERE id = 1");
  }

  // The default line is 6 at 10, which equals the default total of 60 and so implies no discount.
  // Pass false for conLineas when the test supplies its own lines or needs none.
  void cuenta(const std::string& id, const CuentaPagada& c, bool conLineas = true) {
    sql("INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, propina, saldo_pendiente, descuento, "
        "tipo, estado, estado_mesa, mesero_nombre) VALUES (?, 'S1', 'cajero-1', 'Mesa 9', ?, ?, ?, ?, 'mesa', ?, ?, "
        "'Ana')",
        {id, c.total, c.propina, c.saldo, c.descuento, c.estado, c.estadoMesa});
    if (conLineas)
      sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
          "impreso_cocina) VALUES (?, ?, 'A', 'Arepa', 6, 10, 1)",
          {id + "-l1", id});
  }

  // The id joins account, type and amount, so two payments of the same type and amount on one
  // account would get the same id.
  void pago(const std::string& id, const std::string& tipo, double monto) {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, ?, ?)",
        {id + "-" + tipo + std::to_string(monto), id, tipo, monto});
  }

  struct PagoGuardado {
    std::string tipo, referencia;
    double monto = 0;
    bool verificado = false;
    bool operator==(const PagoGuardado&) const = default;
  };

  // Ordering by rowid returns the payments as they were inserted. NULL references and flags read
  // as empty and false. The query's result is discarded, so a failed query shows up as missing
  // payments in the comparison.
  std::vector<PagoGuardado> pagos(const std::string& id) {
    std::vector<PagoGuardado> v;
    (void)app.db()->consultar(
        "SELECT tipo_pago, IFNULL(referencia, ''), monto, IFNULL(verificado, 0) FROM Pagos_Pedido WHERE pedido_id = ? "
        "ORDER BY rowid",
        {id}, [&](const bd::Fila& f) { v.push_back({f.texto(0), f.texto(1), f.real(2), f.logico(3)}); });
    return v;
  }

  // No row means no debt. The count is taken first because std::stod throws on text that holds no
  // number.
  double deuda(const std::string& id) {
    return contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar WHERE pedido_id = ?", {id}) == 0
               ? 0
               : std::stod(texto("SELECT monto_adeudado FROM Cuentas_Por_Cobrar WHERE pedido_id = ?", {id}));
  }

  // The release leaves work to background tasks. Waiting for them here lets the tests read the
  // outbox and the events straight afterwards.
  Resultado<std::string> liberar(const std::string& id) {
    auto r = orders::LiberarMesaPagada(app, id);
    EXPECT_TRUE(tareasTerminadas());
    return r;
  }
};

// The stored 50 and 16 add up to the 66 due, so nothing is invented and no debt is written. They
// keep their empty reference and unverified flag, which sets them apart from an invented payment.
TEST_F(LiberarMesa, LosPagosGuardadosPasanALaVentaConLaTasaDeLosAjustes) {
  cuenta("p1", {});
  pago("p1", "Efectivo", 50);
  pago("p1", "Zelle", 16);
  auto r = liberar("p1");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r, "p1");
  EXPECT_EQ(pagos("p1"), (std::vector<PagoGuardado>{{"Efectivo", "", 50, false}, {"Zelle", "", 16, false}}));
  EXPECT_EQ(columna("p1", "estado"), "cobrado");
  EXPECT_EQ(columna("p1", "tasa_bcv"), "42.0");
  EXPECT_EQ(deuda("p1"), 0);
  EXPECT_EQ(eventos("mesas_actualizadas").size(), 1u);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas'"), 1);
}

// With no stored payment the sale gets one for the full 66, already verified. The outstanding
// balance decides whether it is an ordinary payment or a credit that also opens a debt.
TEST_F(LiberarMesa, SinPagosGuardadosInventaUnoVerificadoSegunElSaldo) {
  struct Caso {
    double saldo;
    PagoGuardado pago;
    double deuda;
  };
  const PagoGuardado movil{"Pago Móvil", "PAGADO_EN_MESA", 66, true};
  const PagoGuardado credito{"Crédito", "CREDITO_MESA", 66, true};
  // The limit lies 0.05 below the amount due: 65.95 against 66 is still credit, and 65.94 is taken
  // as paid. At 65.95 the debt is the whole 66 and not the stored balance.
  const std::vector<Caso> casos = {{0, movil, 0}, {66, credito, 66}, {65.95, credito, 66}, {65.94, movil, 0}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.saldo);
    const std::string id = "s" + std::to_string(n++);
    cuenta(id, {.saldo = c.saldo});
    auto r = liberar(id);
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ(pagos(id), std::vector<PagoGuardado>{c.pago});
    EXPECT_DOUBLE_EQ(deuda(id), c.deuda);
  }
}

// The lines are 8 at 10, or 80 gross, and the total is 70, so the difference is 10. With nothing
// stored the discount becomes 10; a stored 12 is larger and stays.
TEST_F(LiberarMesa, ElDescuentoEsElMayorEntreElGuardadoYElBrutoSobreElTotal) {
  // Lines of 80 gross on a total of 70.
  for (auto [guardado, esperado] : {std::pair{0.0, "10.0"}, std::pair{12.0, "12.0"}}) {
    const std::string id = "d" + std::to_string(static_cast<int>(guardado));
    // The default line is left out so that the one inserted next is the account's whole gross
    // amount.
    cuenta(id, {.total = 70, .propina = 0, .descuento = guardado}, false);
    sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
        "VALUES (?, ?, 'A', 'Arepa', 8, 10)",
        {id + "-l", id});
    ASSERT_TRUE(liberar(id).has_value());
    EXPECT_EQ(columna(id, "descuento"), esperado);
  }
}

// Rate and adjustment are both 0, so their sum is 0, and the sale is stored with a rate of 1.
TEST_F(LiberarMesa, UnaTasaNulaSeGuardaComoUno) {
  sql("UPDATE Configuracion_Local SET tasa_bcv_nube = 0, puntos_ajuste = 0 WHERE id = 1");
  cuenta("t1", {});
  ASSERT_TRUE(liberar("t1").has_value());
  EXPECT_EQ(columna("t1", "tasa_bcv"), "1.0");
}

// The refusal must come before any write: no invented payment, nothing queued for the cloud and no
// event to the page.
TEST_F(LiberarMesa, UnaCuentaAnuladaNoSeLibera) {
  cuenta("a1", {.estado = "anulado"}, false);
  auto r = liberar("a1");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "la cuenta fue anulada y no se puede liberar");
  EXPECT_EQ(columna("a1", "estado"), "anulado");
  EXPECT_TRUE(pagos("a1").empty());
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());
}

// A sale state of "cobrado" does not block the release while the table state is still
// PAGADA_EN_MESA. One invoice is queued, the same as for an open account.
TEST_F(LiberarMesa, UnaCuentaYaCobradaEnMesaSeLibera) {
  cuenta("c1", {.estado = "cobrado"});
  pago("c1", "Efectivo", 66);
  ASSERT_TRUE(liberar("c1").has_value());
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas'"), 1);
}

// The account has no lines of its own, so the release asks the cloud for them and stores what it
// receives. The answer of 2 at 30 matches the default total of 60.
TEST_F(LiberarMesa, SinLineasLocalesTomaLasDeLaNube) {
  conNube();
  nube.registrarRpc("pos_obtener_detalles_venta", [](const Json&, const nube_local::Solicitud&) {
    return nube_local::RespuestaRpc{
        200, Json{{"ok", true},
                  {"detalles", Json::array({{{"producto_id", "B"}, {"nombre", "Jugo"}, {"cantidad", 2},
                                             {"precio_unitario", 30}}})}}};
  });
  cuenta("n1", {}, false);
  ASSERT_TRUE(liberar("n1").has_value());
  // The test does not know the new line's id in advance, so the expected value borrows it from the
  // stored row; the other fields are what is really compared.
  EXPECT_EQ(lineas("n1"), (std::vector<LineaGuardada>{{lineas("n1").at(0).id, "B", 2, 1}}));
}

TEST_F(LiberarMesa, UnIdDesconocidoNoSeEncuentra) {
  auto r = liberar("nadie");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().mensaje.starts_with("pedido no encontrado: ")) << r.error().mensaje;
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());
}

// There are no stored payments, so the release has to insert one, and the trigger aborts it. The
// account must stay open and the page must hear nothing, while the database's own message reaches
// the caller.
TEST_F(LiberarMesa, UnFalloDeLaVentaSeDevuelveSinEvento) {
  cuenta("f1", {});
  sql("CREATE TRIGGER sin_pagos BEFORE INSERT ON Pagos_Pedido BEGIN SELECT RAISE(ABORT, 'pagos cerrados'); END");
  auto r = liberar("f1");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("pagos cerrados"), std::string::npos) << r.error().mensaje;
  EXPECT_EQ(columna("f1", "estado"), "abierto");
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());
}

TEST_F(LiberarMesa, LaOperacionDeLaPaginaDevuelveElId) {
  cuenta("o1", {});
  // This goes through the bridge instead of the liberar helper, so the test has to wait for the
  // background tasks itself.
  auto r = llamar("LiberarMesaPagada", puente::Json::array({"o1"}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r, "o1");
  EXPECT_TRUE(tareasTerminadas());
}

}  // namespace
}  // namespace tarvo::pruebas
