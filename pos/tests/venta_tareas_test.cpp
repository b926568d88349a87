// Finishing a sale, around the transaction: the kitchen and live-account
// tasks after the commit, a failing statement undoing the whole sale,
// concurrent writers, and the call as the page makes it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "core/base_datos/base_datos.h"
#include "platform/aleatorio.h"
#include "pos/servicios_pos.h"
#include "pos/tests/venta_entorno.h"

namespace tarvo::pos {
namespace {

using pruebas::lineaVenta;
using pruebas::pagoVenta;
using pruebas::Venta;

// Fixture that swaps the kitchen and live-account services for recorders, so a test can compare
// which tasks ran and in what order. Each recorder appends one line of text to notas; the print
// and kds ones also count the unsent lines in the database at that moment, which shows whether
// lines were marked before or after the call.
class TareasVenta : public pruebas::EntornoVenta {
 protected:
  // The recorders below live in this object: no task may outlive it.
  void TearDown() override { app.tareas().detener(std::chrono::seconds(10)); }

  // Each slot notes its call, in order, with what the database held then.
  void grabar(App& en, std::string impresoraCocina, bool estaciones) {
    // The slots belong to the App passed in, so a test that builds its own App must call this on
    // that one. The lambdas keep this, and with it notas and the fixture's database, while the
    // printer name and the station flag are copied because they are parameters that end with this
    // call.
    auto& s = serviciosPos(en);
    s.GetPrinterConfig = [this, impresoraCocina](App&) -> Resultado<AjustesImpresion> {
      nota("ajustes");
      AjustesImpresion a;
      a.impresora_cocina = impresoraCocina;
      return a;
    };
    s.tieneEstacionesFisicasActivas = [estaciones](App&) { return estaciones; };
    s.imprimirComandaRawRondaCopiasInterna = [this](App&, const std::string& pedido,
                                                    const std::vector<ItemCarrito>& lineas, const std::string& mesa,
                                                    int64_t ronda, const std::string& mesero, int copias,
                                                    bool sinPantallas) -> Resultado<void> {
      // Fields run in parameter order: "imprimir m1 1 Mesa 2 0 Pedro 0 sin enviar=1" is order m1,
      // one line, table "Mesa 2", round 0, waiter Pedro, 0 copies, and one line still unsent while
      // printing. The words " sin pantallas" would show up if the flag were true.
      nota("imprimir " + pedido + " " + std::to_string(lineas.size()) + " " + mesa + " " + std::to_string(ronda) +
           " " + mesero + " " + std::to_string(copias) + (sinPantallas ? " sin pantallas" : "") + " sin enviar=" +
           std::to_string(sinEnviar(pedido)));
      return fallo("impresora apagada");  // the task goes on regardless
    };
    s.EnviarComandaDirectaKDS = [this](App&, const std::string& pedido, const std::vector<ItemCarrito>& lineas,
                                       const std::string& mesa, const std::string& mesero) -> Resultado<void> {
      // front() needs at least one line, so a call with an empty list would be undefined
      // behaviour. The name of the first line tells which lines were passed: "Jugo" first means
      // the already sent p1 was left out.
      nota("kds " + pedido + " " + lineas.front().nombre + " " + mesa + " " + mesero +
           " sin enviar=" + std::to_string(sinEnviar(pedido)));
      return {};
    };
    s.eliminarCuentaAbiertaEnVivo = [this](App&, const std::string& pedido, const std::string& nombre) {
      nota("vivo " + pedido + " " + nombre);
    };
  }

  // A line counts as unsent while impreso_cocina is 0; any other value is the round it went out
  // in. It reads through the fixture's database, so an App under test has to share that database
  // for the count to mean anything.
  int64_t sinEnviar(const std::string& pedido) {
    return contar("SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = ? AND impreso_cocina = 0", {pedido});
  }

  // An account left open by a waiter, as a table sale finds it.
  void cuentaAbierta(const std::string& id) {
    // OR IGNORE because tests call this once per case, and the waiter is still there from the case
    // before. The order below has no such clause, so a loop that reuses an id must delete the old
    // order first.
    sql("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('mesero-1', 'Pedro', 'mesero')");
    sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES (?, 'mesero-1', 0, 'mesa', 'abierto')", {id});
  }

  void nota(std::string s) {
    // The kitchen task and the live-account removal may write at the same time. Tests read notas
    // without this lock, which holds up only after the tasks have been stopped or waited for.
    std::lock_guard l(m);
    notas.push_back(std::move(s));
  }

  std::mutex m;
  std::vector<std::string> notas;
};

// One of the two lines, p1, comes in already sent in round 1, so just p2 is due in the kitchen.
// The print recorder fails on purpose, and the kds note must still follow with no unsent lines
// left: a failed print neither stops the task nor leaves lines unmarked.
TEST_F(TareasVenta, LaCocinaImprimeSoloConImpresoraOEstacionYSiempreMarcaYAvisaPantallas) {
  struct Caso {
    const char* nombre;
    std::string impresora;
    bool estaciones;
    std::vector<std::string> esperadas;
  };
  // The unsent count tells when the marking happens. With a printer or a station it is 1 during
  // the print and 0 by the kds call. With neither there is no print note, and the count is already
  // 0 when the screens are told.
  const Caso casos[] = {
      {"impresora de cocina",
       "Cocina",
       false,
       {"ajustes", "imprimir m1 1 Mesa 2 0 Pedro 0 sin enviar=1", "kds m1 Jugo Mesa 2 Pedro sin enviar=0"}},
      {"estación física", "  ", true,
       {"ajustes", "imprimir m1 1 Mesa 2 0 Pedro 0 sin enviar=1", "kds m1 Jugo Mesa 2 Pedro sin enviar=0"}},
      {"ni impresora ni estación", "", false, {"ajustes", "kds m1 Jugo Mesa 2 Pedro sin enviar=0"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // An App per case: its task owner is stopped to wait for the tasks.
    App caja{nullptr, nullptr};
    // The same database as the fixture, so sinEnviar and contar see what this App writes.
    caja.fijarDb(app.db());
    notas.clear();
    grabar(caja, c.impresora, c.estaciones);
    Venta v;
    v.nombre = "Mesa 2";
    v.mesero = "Pedro";
    v.lineas = {lineaVenta("p1", 1, 5, 0, true, 1), lineaVenta("p2", 1, 2.5)};
    v.total = v.pagado = 7.5;
    // Every case uses the id m1, so the order of the case before has to go before cuentaAbierta
    // inserts it again.
    sql("DELETE FROM Pedidos WHERE id = 'm1'");
    // An open account, so the live-account removal runs beside the kitchen task.
    cuentaAbierta("m1");
    v.id = "m1";
    ASSERT_TRUE(finalizar(caja, v));
    // Waits for the tasks to end, which makes it possible to read notas without the lock and to
    // check the final marks. It also keeps the tasks from outliving caja, which is destroyed at
    // the end of each case.
    ASSERT_TRUE(caja.tareas().detener(std::chrono::seconds(10)));
    // The removal note can land before, between or after the kitchen notes, so it is taken out
    // before the order is compared.
    std::vector<std::string> sinVivo;
    for (const auto& n : notas)
      if (n.rfind("vivo", 0) != 0) sinVivo.push_back(n);
    EXPECT_EQ(sinVivo, c.esperadas);
    EXPECT_EQ(sinEnviar("m1"), 0);
    // The line sent earlier keeps the round it arrived with, 1.
    EXPECT_EQ(contar("SELECT impreso_cocina FROM Detalles_Pedido WHERE pedido_id = 'm1' AND producto_id = 'p1'"),
              1);
  }
}

// A till that prints no kitchen round stores the new lines already sent in
// the sale itself: no later write of its own (the task, held here, would
// have marked them only after it ran).
TEST_F(TareasVenta, SinImpresionDeCocinaLasLineasQuedanEnviadasAlConfirmar) {
  App caja{nullptr, nullptr};
  caja.fijarDb(app.db());
  grabar(caja, "", false);
  std::atomic<bool> soltar{false};
  // The sale itself reads the printer settings on this thread, and soltar is set after finalizar
  // returns. Holding that read too would block the test for good, so the wrapper below lets this
  // thread through and holds the others.
  const auto principal = std::this_thread::get_id();
  auto& s = serviciosPos(caja);
  // Copied before the slot is replaced: the wrapper calls the recorder through this copy, while
  // calling through the slot again would recurse into itself.
  auto ajustes = s.GetPrinterConfig;
  s.GetPrinterConfig = [&, ajustes](App& a) {
    while (std::this_thread::get_id() != principal && !soltar) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ajustes(a);
  };
  auto kds = s.EnviarComandaDirectaKDS;
  // Held on whatever thread calls it, with no exception for this one. The test therefore also
  // relies on finalizar not calling the screens directly, since that would hang here.
  s.EnviarComandaDirectaKDS = [&, kds](App& a, const std::string& p, const std::vector<ItemCarrito>& l,
                                        const std::string& m, const std::string& me) {
    while (!soltar) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return kds(a, p, l, m, me);
  };
  Venta v;
  v.nombre = "Mostrador";
  v.lineas = {lineaVenta("p1", 1, 5), lineaVenta("p2", 2, 2.5)};
  v.total = v.pagado = 10;
  auto id = finalizar(caja, v);
  ASSERT_TRUE(id);
  // The kds call is still held at this point, so a count of 0 comes from the sale and not from a
  // mark made after that call.
  EXPECT_EQ(sinEnviar(*id), 0);
  // Both lines were given as unsent. A minimum of 1 means neither was left at 0.
  EXPECT_EQ(contar("SELECT MIN(impreso_cocina) FROM Detalles_Pedido WHERE pedido_id = ?", {*id}), 1);
  // Must come before detener: the held tasks end only once this is true, and the stop waits at
  // most ten seconds for them.
  soltar = true;
  ASSERT_TRUE(caja.tareas().detener(std::chrono::seconds(10)));
  std::vector<std::string> vistas;
  // The kds note carries the generated order id, so it is cut down to its first word to compare.
  for (const auto& n : notas) vistas.push_back(n.rfind("kds", 0) == 0 ? "kds" : n);
  // A single "ajustes" is the sale's own read: the task does not ask for the settings again.
  EXPECT_EQ(vistas, (std::vector<std::string>{"ajustes", "kds"}));
}

TEST_F(TareasVenta, QueTareasArrancan) {
  struct Caso {
    const char* nombre;
    const char* id;
    bool todasEnviadas;
    std::vector<std::string> esperadas;
  };
  // An empty id is a new sale. With everything sent it starts nothing and does not even read the
  // printer settings; with unsent lines it reads them and tells the screens. The closed account
  // has no kitchen work left, so the removal of its live copy is its one note.
  const Caso casos[] = {
      {"cuenta cerrada con todo enviado", "c1", true, {"vivo c1 Mesa 2"}},
      {"venta nueva con todo enviado", "", true, {}},
      {"venta nueva sin enviar", "", false, {"ajustes", "kds"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    App caja{nullptr, nullptr};
    caja.fijarDb(app.db());
    notas.clear();
    grabar(caja, "", false);
    // The closed one was an open account: only such a sale has a live copy to remove.
    if (std::string(c.id) == "c1")
      cuentaAbierta("c1");
    Venta v;
    v.id = c.id;
    v.nombre = "Mesa 2";
    v.lineas = {lineaVenta("p1", 1, 5, 0, c.todasEnviadas, 1)};
    v.total = v.pagado = 5;
    ASSERT_TRUE(finalizar(caja, v));
    ASSERT_TRUE(caja.tareas().detener(std::chrono::seconds(10)));
    std::vector<std::string> vistas;
    for (const auto& n : notas) vistas.push_back(n.rfind("kds", 0) == 0 ? "kds" : n);
    EXPECT_EQ(vistas, c.esperadas);
  }
}

TEST_F(TareasVenta, UnaSentenciaQueFallaDeshaceTodaLaVenta) {
  struct Caso {
    const char* nombre;
    const char* disparador;
  };
  // The order is an open account being charged, so every write runs.
  const Caso casos[] = {
      {"el pago", "BEFORE INSERT ON Pagos_Pedido"},
      {"la cuenta por cobrar", "BEFORE INSERT ON Cuentas_Por_Cobrar"},
      {"el documento de venta", "BEFORE INSERT ON Sync_Outbox WHEN NEW.operacion = 'UPSERT'"},
      {"la baja de la cuenta en la nube", "BEFORE INSERT ON Sync_Outbox WHEN NEW.operacion = 'DELETE'"},
  };
  grabar(app, "", false);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    cuentaAbierta("fallida");
    // RAISE(ABORT) makes the matching insert fail with this text, which the test then looks for in
    // the error that finalizar returns.
    sql(std::string("CREATE TRIGGER falla ") + c.disparador + " BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    Venta v;
    v.id = "fallida";
    v.clienteId = "C-1";
    v.lineas = {lineaVenta("p1", 2, 5)};
    v.pagos = {pagoVenta("Efectivo USD", 4)};
    v.total = 10;
    v.pagado = 4;
    auto r = finalizar(v);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().mensaje.find("disco lleno"), std::string::npos) << r.error().mensaje;
    // The account is left exactly as it was, still open.
    EXPECT_EQ(contar("SELECT (SELECT COUNT(*) FROM Pedidos WHERE id = 'fallida' AND estado <> 'abierto') + "
                     "(SELECT COUNT(*) FROM Detalles_Pedido) + (SELECT COUNT(*) FROM Pagos_Pedido) + (SELECT COUNT(*) "
                     "FROM Cuentas_Por_Cobrar) + (SELECT COUNT(*) FROM Sync_Outbox)"),
              0);
    // The sum above would also be 0 if the order had vanished, so its presence is checked apart.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos WHERE id = 'fallida'"), 1);
    // Without this the next CREATE TRIGGER would clash on the name, and the old failure would
    // strike first.
    sql("DROP TRIGGER falla");
    sql("DELETE FROM Pedidos WHERE id = 'fallida'");
  }
  esperarTareas();
  // The sale asks for the kitchen printer before it stores its lines; that
  // read is no task.
  std::erase(notas, std::string("ajustes"));
  EXPECT_TRUE(notas.empty()) << "una venta fallida no arranca tareas";
}

TEST(VentaConcurrente, DosCajasYLaColaEscribenALaVez) {
  pruebas::CarpetaTemporal carpeta;
  auto db = bd::InitDB(carpeta / "pos.db");
  ASSERT_TRUE(db) << db.error().mensaje;
  App app{nullptr, nullptr};
  app.fijarDb(*db);
  // The product both tills sell has to exist before the threads start.
  ASSERT_TRUE((*db)->ejecutar("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('p1', 'Arepa', 5, 1)"));

  std::atomic<int> fallos{0};
  std::mutex m;
  std::string primerError;
  // Each sale charges 5 and takes 3, so it leaves one receivable of 2. Lines are marked as sent
  // and the id is empty, which keeps kitchen and live-account tasks out of the contention.
  auto caja = [&](const std::string& cajero) {
    for (int i = 0; i < 50; ++i) {
      auto r = FinalizarVenta(app, "", "S1", cajero, "", "Luisa", "", "", "", {lineaVenta("p1", 1, 5, 0, true, 1)},
                              {pagoVenta("Efectivo USD", 3)}, 5, 3, 40, 0, 0);
      if (!r) {
        // fallos is atomic, but primerError is a plain string written from three threads. Counting
        // under the same lock also makes sure the text kept is that of the first failure.
        std::lock_guard l(m);
        if (fallos++ == 0) primerError = r.error().mensaje;
      }
    }
  };
  std::atomic<bool> fin{false};
  // Plays the outbox queue: it inserts through the same database object for as long as the tills
  // are selling.
  std::thread cola([&] {
    while (!fin) {
      auto r = (*db)->ejecutar("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, "
                               "'productos', 'UPSERT', '{}')",
                               {nuevoUUID()});
      if (!r) {
        std::lock_guard l(m);
        if (fallos++ == 0) primerError = r.error().mensaje;
      }
    }
  });
  std::thread a(caja, "caja-a"), b(caja, "caja-b");
  a.join();
  b.join();
  // Set after both tills have joined, so the queue writer competes with them to the last sale.
  // cola would loop forever if it were joined first.
  fin = true;
  cola.join();
  EXPECT_EQ(fallos, 0) << primerError;
  int64_t ventas = 0, cuentas = 0;
  ASSERT_TRUE((*db)->consultarFila("SELECT (SELECT COUNT(*) FROM Pedidos), (SELECT COUNT(*) FROM Cuentas_Por_Cobrar)",
                                   {}, [&](const bd::Fila& f) {
                                     ventas = f.entero(0);
                                     cuentas = f.entero(1);
                                   }));
  // Two tills by 50 sales, each with its own order and its own receivable.
  EXPECT_EQ(ventas, 100);
  EXPECT_EQ(cuentas, 100);
}

TEST_F(TareasVenta, ComoLaLlamaLaPagina) {
  grabar(app, "", false);
  // The page names a customer the till holds.
  ASSERT_TRUE(app.db()->ejecutar("INSERT INTO Clientes (id, nombre) VALUES ('C-1', 'Luisa')"));
  // Mixed as JSON from a page can be: whole numbers where decimals fit, a round written as 2.0, an
  // empty comment and a null price. All of it has to be accepted.
  const nlohmann::json linea = {{"producto_id", "p1"}, {"nombre", "Arepa"}, {"cantidad", 2},
                                {"precio_unitario", 5}, {"impreso_cocina", true}, {"ronda", 2.0},
                                {"comentario", ""}, {"descuento_tipo", "%"}, {"precio_custom", nullptr}};
  const nlohmann::json pago = {{"tipo_pago", "Efectivo USD"}, {"monto", 11}, {"es_monto_manual", true}};
  // Arguments go by position. After the payments come total 10, paid 11, rate 40, discount 0.5 and
  // tip 1, values different enough that two swapped ones would show in the row below.
  auto r = llamar("FinalizarVenta", nlohmann::json::array({"pagina-1", "S1", "u1", "C-1", "Luisa", "V-1", "0414",
                                                           "Pedro", nlohmann::json::array({linea}),
                                                           nlohmann::json::array({pago}), 10, 11, 40, 0.5, 1}));
  ASSERT_TRUE(r) << r.error().mensaje;
  EXPECT_EQ(*r, "pagina-1");
  EXPECT_EQ(texto("SELECT sede_id || '|' || usuario_id || '|' || cliente_id || '|' || nombre_eventual || '|' || "
                  "cliente_cedula || '|' || cliente_telefono || '|' || mesero_nombre || '|' || total || '|' || "
                  "propina || '|' || tasa_bcv || '|' || descuento FROM Pedidos WHERE id = 'pagina-1'"),
            "S1|u1|C-1|Luisa|V-1|0414|Pedro|10.0|1.0|40.0|0.5");
  // The flag and the round end up in one column: a line sent in round 2 is stored with
  // impreso_cocina 2.
  EXPECT_EQ(texto("SELECT cantidad || ' ' || impreso_cocina FROM Detalles_Pedido WHERE pedido_id = 'pagina-1'"),
            "2.0 2");

  // The same line with its quantity as text. It must be refused rather than converted, with an
  // error that names the line, counted from 1, and the field, and with no order stored.
  auto malo = linea;
  malo["cantidad"] = "2";
  auto e = llamar("FinalizarVenta", nlohmann::json::array({"pagina-2", "S1", "u1", "", "", "", "", "",
                                                           nlohmann::json::array({malo}),
                                                           nlohmann::json::array(), 10, 10, 40, 0, 0}));
  ASSERT_FALSE(e);
  EXPECT_NE(e.error().mensaje.find("línea 1"), std::string::npos) << e.error().mensaje;
  EXPECT_NE(e.error().mensaje.find("cantidad"), std::string::npos) << e.error().mensaje;
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos WHERE id = 'pagina-2'"), 0);
}

}  // namespace
}  // namespace tarvo::pos
