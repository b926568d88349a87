// The sales summary since the last Z report, on small fixtures.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "closing/resumen/detalle_cierre_local.h"
#include "closing/resumen/tabla_cierres_caja.h"
#include "closing/tests/closing_entorno.h"
#include "pos/venta/finalizar_venta.h"

namespace tarvo::closing {
namespace {

using Json = nlohmann::json;

class Resumen : public pruebas::EntornoClosing {
 public:
  // A failure is recorded and an empty summary returned, so a test goes on and may show further
  // failures caused by the first.
  DetalleCierre resumen() {
    auto r = ObtenerDetalleCierre(app);
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return r.value_or(DetalleCierre{});
  }
  void limpiar() {
    // Payments and accounts refer to orders, so they are deleted before them.
    for (const char* t : {"Pagos_Pedido", "Cuentas_Por_Cobrar", "Pedidos", "Metodos_Pago"})
      sql(std::string("DELETE FROM ") + t);
    // One of the cases sets a branch, which would hide the orders of the cases after it.
    ajustes("sede_id = ''");
  }
  // Inserts a finished Z report, the kind of row that opens a new period and raises the report
  // number.
  void z(const std::string& fecha, int64_t id) {
    sql("INSERT INTO Cierres_Caja (id, fecha_cierre, tipo_reporte, detalle_json) VALUES (?, ?, 'Z', '{}')",
        {id, fecha});
  }
};

// Each case: a few rows, and the members of the summary they must give (maps
// checked entry by entry, other members whole).
struct Caso {
  const char* nombre;
  std::function<void(Resumen&)> filas;
  Json esperado;
};

// How an expected value is written decides the check. A decimal such as 20.0 is compared with a
// tolerance, an integer or text exactly, and an object entry by entry, so extra entries in the
// real map pass. An empty object has to match whole.
void comparar(const Json& real, const Json& esperado) {
  for (const auto& [clave, valor] : esperado.items()) {
    SCOPED_TRACE(clave);
    // A missing key ends the comparison of this case, and the remaining keys go unchecked.
    ASSERT_TRUE(real.contains(clave));
    if (valor.is_object() && !valor.empty()) {
      for (const auto& [k, v] : valor.items()) {
        ASSERT_TRUE(real[clave].contains(k)) << k << " en " << real[clave].dump();
        EXPECT_NEAR(real[clave][k].get<double>(), v.get<double>(), 1e-9) << k;
      }
    } else if (valor.is_number_float()) {
      EXPECT_NEAR(real[clave].get<double>(), valor.get<double>(), 1e-9);
    } else {
      EXPECT_EQ(real[clave], valor);
    }
  }
}

// All cases share one database, so each must leave behind nothing that the cleanup does not
// remove.
TEST_F(Resumen, CasosDelPeriodo) {
  const Caso casos[] = {
      {"una línea de 0,00 no cuenta",
       [](Resumen& t) {
         t.pedido("V1", 20);
         t.pago("V1", "Efectivo", 20);
         t.pedido("V2", 5);
         // The order still counts and is the last document, but the zero line adds no money: two
         // sales and 20.0 in all.
         t.pago("V2", "Efectivo", 0);
       },
       {{"cantidad_ventas", 2}, {"ventas_brutas", 20.0}, {"ventas_por_metodo", {{"Efectivo USD", 20.0}}},
        {"primer_documento", "V1"}, {"ultimo_documento", "V2"}}},
      {"reembolso de su línea",
       [](Resumen& t) {
         t.pedido("R1", -8);
         // A negative line is a refund. It appears as 8.0 among the refunds and as -8.0 in the net
         // by method, and the sale count stays at zero.
         t.pago("R1", "Pago Movil", -8);
       },
       {{"cantidad_devoluciones", 1}, {"cantidad_ventas", 0}, {"total_reembolsos", 8.0},
        {"reembolsos_por_metodo", {{"Pago Móvil", 8.0}}}, {"por_metodo", {{"Pago Móvil", -8.0}}},
        {"venta_neta", -8.0}}},
      {"reembolso de su total",
       [](Resumen& t) {
         t.pedido("R1", -8);
         // The line says 0, so the amount comes from the order's total, under the method that the
         // line names.
         t.pago("R1", "Pago Movil", 0);
       },
       {{"cantidad_devoluciones", 1}, {"total_reembolsos", 8.0}, {"reembolsos_por_metodo", {{"Pago Móvil", 8.0}}}}},
      {"crédito sin línea de crédito",
       [](Resumen& t) {
         t.pedido("C1", 50);
         // The account alone makes the credit: with no payment line its 50 is added under
         // "Crédito".
         t.cuenta("C1", 50);
       },
       {{"ventas_brutas", 50.0}, {"ventas_por_metodo", {{"Crédito", 50.0}}}, {"total_credito", 50.0},
        {"cantidad_creditos", 1}, {"venta_neta", 50.0}}},
      {"crédito con línea \"Crédito\"",
       [](Resumen& t) {
         t.pedido("C1", 50);
         t.cuenta("C1", 50);
         // Now the line and the account describe the same 50, which must not add up to 100.
         t.pago("C1", "Crédito", 50);
       },
       {{"ventas_brutas", 50.0}, {"ventas_por_metodo", {{"Crédito", 50.0}}}, {"total_credito", 50.0},
        {"cantidad_creditos", 1}}},
      {"crédito con línea \"CRÉDITO\": una vez",
       [](Resumen& t) {
         t.pedido("C1", 50);
         t.cuenta("C1", 50);
         // The method is recognised in capitals with its accent too; otherwise the credit would be
         // counted twice.
         t.pago("C1", "CRÉDITO", 50);
       },
       {{"ventas_brutas", 50.0}, {"ventas_por_metodo", {{"Crédito", 50.0}}}, {"total_credito", 50.0},
        {"cantidad_creditos", 1}}},
      {"crédito pagado en parte, cuenta ya saldada",
       [](Resumen& t) {
         t.pedido("C1", 100);
         t.pago("C1", "Efectivo", 60);
         t.pago("C1", " cuenta por cobrar ", 40);
         // The account is settled and its balance is 0, so the credit of 40 has to come from the
         // payment line. With the 60 in cash the sale is 100.
         t.cuenta("C1", 0, "pagado");
       },
       {{"ventas_brutas", 100.0}, {"ventas_por_metodo", {{"Crédito", 40.0}, {"Efectivo USD", 60.0}}},
        {"total_credito", 40.0}, {"cantidad_creditos", 1}}},
      {"abono en pedido 'sistema'",
       [](Resumen& t) {
         // An order of the system user carries an old debt and is no new sale: its total, discount
         // and account stay out. Just the payment marked "abono_local" brings money, 10 and not
         // 17, though the order itself still counts as one.
         t.pedido(pruebas::PedidoFila{.id = "D1", .total = 30, .usuario = "sistema", .descuento = 5});
         t.cuenta("D1", 30);
         t.pago(pruebas::PagoFila{.pedido = "D1", .tipo = "Zelle", .monto = 10, .fecha = "2026-12-15T13:00:00Z",
                                  .origen = "abono_local"});
         t.pago(pruebas::PagoFila{.pedido = "D1", .tipo = "Zelle", .monto = 7});
       },
       {{"ventas_brutas", 10.0}, {"cantidad_ventas", 1}, {"ventas_por_metodo", {{"Zelle", 10.0}}},
        {"total_descuentos", 0.0}, {"total_credito", 0.0}, {"primer_documento", "D1"}}},
      {"pago 'sync_nube' nunca",
       [](Resumen& t) {
         t.pedido("S1", 15);
         // The payment came from the cloud, so its 15 is left out while its method keeps an entry
         // at 0.0.
         t.pago(pruebas::PagoFila{.pedido = "S1", .tipo = "Efectivo", .monto = 15, .origen = "sync_nube"});
       },
       {{"ventas_brutas", 0.0}, {"cantidad_ventas", 1}, {"ventas_por_metodo", {{"Efectivo USD", 0.0}}}}},
      {"otra sede nunca, sin sede siempre",
       [](Resumen& t) {
         // Branch B7 takes its own 10, the 5 with a blank branch and the 1 with none given, which
         // makes 16; the 20 of B8 stays out.
         t.ajustes("sede_id = 'B7'");
         t.pedido(pruebas::PedidoFila{.id = "A", .total = 10, .sede = "B7"});
         t.pago("A", "Efectivo", 10);
         t.pedido(pruebas::PedidoFila{.id = "B", .total = 20, .sede = "B8"});
         t.pago("B", "Efectivo", 20);
         t.pedido(pruebas::PedidoFila{.id = "C", .total = 5, .sede = ""});
         t.pago("C", "Efectivo", 5);
         t.pedido(pruebas::PedidoFila{.id = "N", .total = 1});
         t.pago("N", "Efectivo", 1);
       },
       {{"ventas_brutas", 16.0}, {"cantidad_ventas", 3}, {"primer_documento", "A"}}},
      {"terminado: cobrado o pagado en mesa",
       [](Resumen& t) {
         // Paid at the table counts although the order is still open; the cancelled order and the
         // plain open one do not.
         t.pedido(pruebas::PedidoFila{.id = "M", .total = 12, .estado = "abierto", .estado_mesa = "PAGADA_EN_MESA"});
         t.pago("M", "Zelle", 12);
         t.pedido(pruebas::PedidoFila{.id = "X", .total = 9, .estado = "anulado"});
         t.pago("X", "Zelle", 9);
         t.pedido(pruebas::PedidoFila{.id = "Ab", .total = 4, .estado = "abierto"});
         t.pago("Ab", "Zelle", 4);
       },
       {{"ventas_brutas", 12.0}, {"cantidad_ventas", 1}}},
      {"cierre vacío: el pedido cuenta, su pago sin fecha no",
       [](Resumen& t) {
         // The two dates are judged separately: an order without a closing date is kept in the
         // period, a payment without a date is not.
         t.pedido(pruebas::PedidoFila{.id = "E", .total = 6, .fecha_cierre = ""});
         t.pago(pruebas::PagoFila{.pedido = "E", .tipo = "Zelle", .monto = 6, .fecha = ""});
       },
       {{"ventas_brutas", 0.0}, {"cantidad_ventas", 1}, {"primer_documento", "E"}}},
      {"el documento son los 12 primeros bytes del id",
       [](Resumen& t) {
         // Blanks are trimmed before the cut; cutting first would give "  0123456789".
         t.pedido("  0123456789abcdef ", 3);
         t.pago("  0123456789abcdef ", "Zelle", 3);
       },
       {{"primer_documento", "0123456789ab"}, {"ultimo_documento", "0123456789ab"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Runs before each case and not after it, so a case starts empty even when the one before it
    // failed.
    limpiar();
    c.filas(*this);
    comparar(Json(resumen()), c.esperado);
  }
}

TEST_F(Resumen, DespuesDelUltimoZPorInstanteNoPorTexto) {
  // 10:00:00 at −04:00 is 14:00:00 UTC.
  z("2026-12-13T08:00:00-04:00", 1);
  // The later of the two Z reports sets the start; the earlier one would let all the sales below
  // in.
  z("2026-12-14T10:00:00-04:00", 2);
  // Later than all the sales below: if a shift report opened a period, the summary would be empty.
  sql("INSERT INTO Cierres_Caja (id, fecha_cierre, tipo_reporte) VALUES (3, '2026-12-15T10:00:00-04:00', 'turno')");
  const struct {
    const char* id;
    const char* fecha;
    double monto;
  } ventas[] = {
      {"MISMO-SEG", "2026-12-14T14:00:00Z", 1},            // the Z's own second: already reported
      {"ANTES-TEXTO", "2026-12-14T13:30:00Z", 2},          // greater as text, earlier as instant
      {"UN-SEG-OFF", "2026-12-14T10:00:01-04:00", 4},      // one second later
      {"UN-SEG-UTC", "2026-12-14 14:00:02", 8},            // SQLite's own form
      {"ANTERIOR", "2026-12-14T09:59:59-04:00", 16},
  };
  // The order and its payment get the same date, because each is tested against the start of the
  // period on its own.
  for (const auto& v : ventas) {
    pedido(pruebas::PedidoFila{.id = v.id, .total = v.monto, .fecha = v.fecha});
    pago(pruebas::PagoFila{.pedido = v.id, .tipo = "Zelle", .monto = v.monto, .fecha = v.fecha});
  }
  const auto d = resumen();
  // The amounts are powers of two, so a sum tells which sales went in: 12 can only be 4 and 8.
  EXPECT_DOUBLE_EQ(d.ventas_brutas, 12);
  EXPECT_EQ(d.cantidad_ventas, 2);
  EXPECT_EQ(d.primer_documento, "UN-SEG-OFF");
  EXPECT_EQ(d.ultimo_documento, "UN-SEG-UTC");
  EXPECT_EQ(d.numero_informe, 3);  // the 'turno' row is no Z report
}

TEST_F(Resumen, LosMetodosConfiguradosYCreditoEmpiezanEnCero) {
  auto d = resumen();
  // With no configured methods the built-in list is used, and "Crédito" closes it.
  const std::vector<std::string> incorporados{"Efectivo USD", "Efectivo Bs", "Pago Móvil", "Punto de Venta",
                                              "Zelle",        "Cashea",      "Crédito"};
  EXPECT_EQ(d.metodos_ordenados, incorporados);
  EXPECT_EQ(d.ventas_por_metodo.size(), 7u);
  EXPECT_EQ(d.por_metodo.size(), 7u);
  // Sales and net maps start with each method at zero; the refund map holds just what was
  // refunded.
  EXPECT_TRUE(d.reembolsos_por_metodo.empty());
  EXPECT_EQ(d.numero_informe, 1);
  EXPECT_DOUBLE_EQ(d.tasa_bcv, 1);

  // Configured methods replace the built-in list. Names are trimmed, "efectivo" becomes "Efectivo
  // USD", and "Crédito" is added at the end although nobody configured it.
  metodo("Banesco");
  metodo(" MERCANTIL");
  metodo("efectivo");
  ajustes("tasa_bcv_nube = 40, puntos_ajuste = 1.5");
  pedido("V1", 3);
  pago("V1", "mercantil", 3);
  d = resumen();
  EXPECT_EQ(d.metodos_ordenados, (std::vector<std::string>{"Banesco", "MERCANTIL", "Efectivo USD", "Crédito"}));
  // The payment was stored in small letters; its money must go to the configured spelling and open
  // no second entry.
  EXPECT_DOUBLE_EQ(d.ventas_por_metodo["MERCANTIL"], 3);
  // Cloud rate 40 plus the adjustment of 1.5.
  EXPECT_DOUBLE_EQ(d.tasa_bcv, 41.5);
}

TEST_F(Resumen, PorElPuenteCadaClaveYLosMapasOrdenados) {
  pedido("V1", 10);
  pago("V1", "Zelle", 10);
  auto r = llamar("ObtenerDetalleCierre");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  // The search is on the text that the page receives, with quotes and colon, so a value equal to a
  // key's name does not pass for the key.
  const std::string texto = r->dump();
  for (const char* k : {"ventas_brutas", "total_reembolsos", "total_descuentos", "total_credito", "venta_neta",
                        "cantidad_ventas", "cantidad_devoluciones", "cantidad_descuentos", "cantidad_creditos",
                        "numero_informe", "primer_documento", "ultimo_documento", "tasa_bcv", "metodos_ordenados",
                        "por_metodo", "ventas_por_metodo", "reembolsos_por_metodo"})
    EXPECT_NE(texto.find(std::string("\"") + k + "\":"), std::string::npos) << k;
  // An empty map must go out as an object and not as null.
  EXPECT_TRUE((*r)["reembolsos_por_metodo"].is_object());
  // Sorted by bytes: "Cashea" < "Crédito" < "Efectivo Bs" < ... < "Zelle".
  const auto& ventas = (*r)["ventas_por_metodo"];
  std::vector<std::string> claves;
  for (const auto& [k, v] : ventas.items()) claves.push_back(k);
  EXPECT_TRUE(std::is_sorted(claves.begin(), claves.end()));
  EXPECT_EQ(claves.front(), "Cashea");

  auto m = llamar("ObtenerCierreMulticuenta");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ((*m)["Zelle"], 10.0);
  // Two operations, one map: a change to either has to keep them equal.
  EXPECT_EQ(llamar("ObtenerResumenVentasCierre").value(), *m);
}

TEST_F(Resumen, SiLosPagosNoSePuedenLeerElErrorYNingunMapa) {
  sql("DROP TABLE Pagos_Pedido");
  // The table comes back without the "origen" column, so the payments query fails while orders and
  // accounts can still be read.
  sql("CREATE TABLE Pagos_Pedido (id TEXT PRIMARY KEY, pedido_id TEXT NOT NULL, tipo_pago TEXT NOT NULL, "
      "monto REAL NOT NULL, fecha_pago TEXT DEFAULT '')");
  pedido("C1", 50);
  cuenta("C1", 50);
  auto d = ObtenerDetalleCierre(app);
  ASSERT_FALSE(d.has_value());
  EXPECT_EQ(d.error().mensaje.rfind("error leyendo los pagos del cierre: ", 0), 0u) << d.error().mensaje;
  // SQLite names the column it could not find, and that detail must survive in the message.
  EXPECT_NE(d.error().mensaje.find("origen"), std::string::npos) << d.error().mensaje;

  // The part computed before the failure still holds the orders.
  auto c = app.db()->prestar();
  ASSERT_TRUE(c.has_value());
  // Calls the inner calculation directly, because the public function gives either a full summary
  // or an error and would hide the partial figures.
  auto parcial = calcularDetalleCierreLocal(app, *c, leerBaseResumen(app));
  ASSERT_TRUE(parcial.error.has_value());
  // The 50 comes from the account, read before the payments query failed.
  EXPECT_DOUBLE_EQ(parcial.detalle.total_credito, 50);

  // A map without its payments would pass for a period with no sales, so callers get the error in
  // its place.
  EXPECT_FALSE(ObtenerCierreMulticuenta(app).has_value());
  auto r = llamar("ObtenerResumenVentasCierre");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("error leyendo los pagos del cierre"), std::string::npos);
}

// Asks SQLite for the table's present columns, which shows whether the old table was completed.
int64_t columnasCierresCaja(Resumen& t) {
  return t.contar("SELECT COUNT(*) FROM pragma_table_info('Cierres_Caja')");
}

TEST_F(Resumen, LaGuardaCompletaLaTablaAntiguaUnaVezPorBase) {
  sql("DROP TABLE Cierres_Caja");
  // The old form of the table: four columns and no report type.
  sql("CREATE TABLE Cierres_Caja (id INTEGER PRIMARY KEY, fecha_cierre TEXT NOT NULL, total_sistema REAL NOT NULL "
      "DEFAULT 0, total_fisico REAL NOT NULL DEFAULT 0)");
  sql("INSERT INTO Cierres_Caja (id, fecha_cierre, total_sistema) VALUES (1, '2026-12-20T08:00:00-04:00', 99), "
      "(2, '2026-12-21T08:00:00-04:00', 5)");
  pedido("V1", 10);
  pago("V1", "Zelle", 10);

  // The first summary completes the table as a side effect, so it has to run before the columns
  // are counted.
  auto d = resumen();
  EXPECT_EQ(columnasCierresCaja(*this), 18);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cierres_Caja WHERE tipo_reporte = 'turno'"), 2);
  // Rows of the old form never start a period nor number one.
  EXPECT_EQ(d.numero_informe, 1);
  EXPECT_DOUBLE_EQ(d.ventas_brutas, 10);

  // Remembered for this handle: a row looking old, written now, stays 'Z'.
  sql("INSERT INTO Cierres_Caja (id, fecha_cierre, tipo_reporte) VALUES (3, '2000-01-02T00:00:00Z', 'Z')");
  // One Z report gives number 2. A second pass of the guard would have turned the row into "turno"
  // and the number back to 1.
  EXPECT_EQ(resumen().numero_informe, 2);
  EXPECT_EQ(columnasCierresCaja(*this), 18);

  // A new handle (a restore) runs it again.
  auto otra = bd::InitDB(carpeta / "tarvo.db");
  ASSERT_TRUE(otra.has_value());
  // The guard's memory belongs to the database handle and not to the file: the same file under a
  // new handle is checked again, and the old-looking row stops being a Z.
  app.fijarDb(*otra);
  EXPECT_EQ(resumen().numero_informe, 1);
}

// Two threads sell while a third keeps asking for the summary. No sale or read may fail, and
// afterwards no sale may be missing.
TEST_F(Resumen, SeLeeMientrasDosHilosVenden) {
  sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('p1', 'Arepa', 5, 1)");
  constexpr int kVentasPorHilo = 40;
  // Written from three threads, so it has to be atomic; the flag that stops the reader is atomic
  // for the same reason.
  std::atomic<int> fallos{0};
  std::atomic<bool> fin{false};
  auto vender = [&](int hilo) {
    for (int i = 0; i < kVentasPorHilo; ++i) {
      pos::ItemCarrito l;
      l.producto_id = "p1";
      l.nombre = "Arepa";
      l.cantidad = 1;
      l.precio_unitario = 5;
      pos::Pago p;
      // A method for each thread, so the totals at the end show which of them lost a sale.
      p.tipo_pago = hilo == 0 ? "Efectivo" : "Zelle";
      p.monto = 5;
      auto r = pos::FinalizarVenta(app, "", "", "u1", "", "", "", "", "", {l}, {p}, 5, 5, 40, 0, 0);
      if (!r) {
        ++fallos;
        ADD_FAILURE() << r.error().mensaje;
      }
    }
  };
  std::thread a(vender, 0), b(vender, 1);
  std::thread lector([&] {
    while (!fin) {
      auto r = ObtenerDetalleCierre(app);
      if (!r) {
        ++fallos;
        ADD_FAILURE() << r.error().mensaje;
      }
    }
  });
  a.join();
  b.join();
  // Raised after both sellers are done, so the reader overlaps all their work, and before its
  // join, which would otherwise never return.
  fin = true;
  lector.join();
  EXPECT_EQ(fallos, 0);
  const auto d = resumen();
  // 40 sales from each thread make 80, and at 5 each every method must hold 200.
  EXPECT_EQ(d.cantidad_ventas, 2 * kVentasPorHilo);
  EXPECT_DOUBLE_EQ(d.ventas_por_metodo.at("Efectivo USD"), 5.0 * kVentasPorHilo);
  EXPECT_DOUBLE_EQ(d.ventas_por_metodo.at("Zelle"), 5.0 * kVentasPorHilo);
  // Background work started by the sales must end before the fixture takes the app and database
  // away.
  ASSERT_TRUE(app.tareas().detener(std::chrono::seconds(10)));
}

}  // namespace
}  // namespace tarvo::closing
