// Saving a shift's cash count: its label, its document queued for the cloud,
// the stamps that close the shift's sales, all or nothing, one at a time.
#include <gtest/gtest.h>

#include <thread>

#include "closing/borradores/borrador_cierre.h"
#include "closing/cuadre/guardar_cuadre.h"
#include "closing/tests/cuadre_entorno.h"
#include "closing/turno/fecha_negocio.h"

namespace tarvo::closing {
namespace {

using Json = nlohmann::json;
using pruebas::kFechaVenta;

// Saves cash counts against a real test database and checks what each save leaves behind: the
// closing row, its document in the cloud queue, the stamps on orders and payments, and the cleared
// draft. Set-up fixes the branch, company and user; the helpers then add sales or imported
// closings, and error() runs the save and turns its result into text. Labels and stamps are read
// back from the tables instead of from the answer. A test that needs a second shift at a known
// time rewrites the first closing's created_at between the two saves.
class Cuadre : public pruebas::EntornoCuadre {
 public:
  void SetUp() override {
    EntornoCuadre::SetUp();
    // The spaces around E1 are deliberate: the saved document must carry the company trimmed, as
    // "E1".
    ajustes("sede_id = 'S1', empresa_id = ' E1 '");
    app.fijarCurrentUserID("u1");
  }
  // Adds an order of 10 with one payment of 10 at the same time. An empty branch text is a value
  // of its own, not the same as passing none.
  void venta(const std::string& id, const std::string& fecha = pruebas::kMomentoVenta,
             std::optional<std::string> sede = std::nullopt, const std::string& usuario = "u1") {
    pedido(pruebas::PedidoFila{.id = id, .total = 10, .fecha = fecha, .sede = sede, .usuario = usuario});
    pago(pruebas::PagoFila{.pedido = id, .tipo = "Efectivo USD", .monto = 10, .fecha = fecha});
  }
  // The newest closing, with ties in created_at settled by id. The argument goes into the query as
  // it is, so it may be an expression such as a json_extract and not just a column name.
  std::string ultimo(std::string_view columna) {
    return texto("SELECT IFNULL(" + std::string(columna) + ", '') FROM Cierres_Turno ORDER BY created_at DESC, id DESC LIMIT 1");
  }
  std::string error(const Json& args = cuadre()) {
    auto r = guardar(args);
    return r ? std::string("ok") : r.error().mensaje;
  }
  // A closing as the cloud's import leaves it.
  void importado(const std::string& id, const std::string& sede, const std::string& turno,
                 const std::string& creado = "2026-12-14 23:00:00", const std::string& fecha = kFechaVenta) {
    // The document holds little more than its label, with null for the transactions, so a save
    // that looks at earlier closings must cope with such a document.
    sql("INSERT INTO Cierres_Turno (id, sede_id, usuario_id, fecha_cierre, total_sistema, total_fisico, diferencia, "
        "payload_json, created_at) VALUES (?, ?, 'u9', ?, 0, 0, 0, ?, ?)",
        {id, sede, fecha, Json{{"turno", turno}, {"transacciones", nullptr}}.dump(), creado});
  }
};

// One save followed through everything it touches. The draft is stored beforehand so that its
// removal at the end can be seen.
TEST_F(Cuadre, ElDocumentoLaFilaYLaColaSonElMismoTexto) {
  venta("V1");
  ASSERT_TRUE(GuardarDraftCierreSQLite(app, "S1", R"({"filas":[1]})").has_value());
  ASSERT_EQ(error(cuadre(kFechaVenta, 100, 100, 100)), "ok");
  const std::string id = ultimo("id");
  // The prefix is 7 characters long, so at least 14 more must follow it. The prefix also tells a
  // closing made here from an imported one in the tests below.
  EXPECT_TRUE(id.starts_with("cierre-") && id.size() > 20) << id;
  const std::string doc = ultimo("payload_json");
  // Whole amounts are written 100, not 100.0, and the expenses are 100 gross minus 100 expected,
  // 0. The id inside the document must equal the row's own.
  EXPECT_EQ(doc, R"({"diferencia_total":0,"empresa_id":"E1","fecha_cierre":"2026-12-14","id":")" + id +
                     R"(","real_bancos_bs":0,"real_bancos_usd":0,"real_efectivo_bs":0,"real_efectivo_usd":100,)"
                     R"("sede_id":"S1","sistema_gastos_operativos":0,"sistema_total_esperado":100,)"
                     R"("sistema_ventas_brutas":100,"tasa_cambio":40,"transacciones":[{"banco":"N/A","cliente":"",)"
                     R"("metodo":"Efectivo USD","moneda":"USD","monto":100,"referencia":"N/A"}],"turno":"Turno 1",)"
                     R"("usuario_id":"u1"})");
  // The queue entry reuses the closing's id and starts as pending, with 0 attempts out of 5.
  EXPECT_EQ(texto("SELECT id || '|' || entidad || '|' || operacion || '|' || estado || '|' || intentos || '|' || "
                  "max_intentos FROM Sync_Outbox"),
            id + "|cuadre_detallado|INSERT|pendiente|0|5");
  EXPECT_EQ(texto("SELECT payload_json FROM Sync_Outbox"), doc);
  // The last term gives 1 when created_at is already in SQLite's own date and time form, which
  // later comparisons and ordering of that text rely on.
  EXPECT_EQ(texto("SELECT sede_id || '|' || usuario_id || '|' || fecha_cierre || '|' || total_sistema || '|' || "
                  "total_fisico || '|' || diferencia || '|' || (created_at = datetime(created_at)) FROM Cierres_Turno"),
            "S1|u1|2026-12-14|100.0|100.0|0.0|1");
  EXPECT_EQ(sellos("Pedidos"), "V1=Turno 1;");
  EXPECT_EQ(sellos("Pagos_Pedido"), "pg-1=Turno 1;");
  // Once stamped, the sale leaves the dated figures, so the next count of this date does not
  // include it again.
  EXPECT_EQ(figuras(kFechaVenta), "");
  EXPECT_EQ(ObtenerDraftCierreSQLite(app, "S1"), "");
}

// Each case sets the mode and branch it needs, prepares rows and saves once more; the labels and
// stamps are compared even when the save is refused, to show that a refusal changes nothing.
TEST_F(Cuadre, CasosDelGuardado) {
  const struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    Json args;
    std::string error;
    std::string etiquetas;  // every closing's label, by id
    std::string pedidos;    // each order's stamp
  } casos[] = {
      {"el primero del día es Turno 1", [&] { venta("V1"); }, cuadre(), "ok", "Turno 1;", "V1=Turno 1;"},
      {"general en minúsculas: Cierre General y el segundo se rechaza",
       [&] {
         ajustes("modo_cierre = 'general'");
         venta("V1");
         // ASSERT leaves just this lambda, so if the first save failed the case would still run on
         // to its own comparisons.
         ASSERT_EQ(error(), "ok");
         venta("V2");
       },
       cuadre(), "esta sede opera con Cierre General Diario y ya tiene un cierre registrado para el 2026-12-14",
       "Cierre General;", "V1=Cierre General;V2=;"},
      {"general con un cierre traído de la nube",
       [&] {
         // The imported closing is labelled "Turno 1", yet it fills the day's one place: in
         // general mode the branch and date decide, not the label.
         ajustes("modo_cierre = 'GENERAL'");
         importado("nube-1", "S1", "Turno 1");
       },
       cuadre(), "esta sede opera con Cierre General Diario y ya tiene un cierre registrado para el 2026-12-14",
       "Turno 1;", ""},
      {"general con un cierre sin sede",
       [&] {
         // A closing with a blank branch counts as this branch's own.
         ajustes("modo_cierre = 'GENERAL'");
         importado("nube-1", "", "Turno 1");
       },
       cuadre(), "esta sede opera con Cierre General Diario y ya tiene un cierre registrado para el 2026-12-14",
       "Turno 1;", ""},
      {"un modo desconocido es por turnos; otra sede no cuenta",
       [&] {
         // Another branch's closing does not raise the number, so the new one is also "Turno 1".
         // V1 belongs to S2 and stays open; V2 has a blank branch and is stamped.
         ajustes("modo_cierre = 'MIXTO'");
         importado("nube-1", "S2", "Turno 1");
         venta("V1", pruebas::kMomentoVenta, "S2");
         venta("V2", pruebas::kMomentoVenta, "");
       },
       cuadre(), "ok", "Turno 1;Turno 1;", "V1=;V2=Turno 1;"},
      {"sede-local cuenta y sella todas las sedes",
       [&] {
         // With sede-local no branch is filtered out, so S2's closing makes this one "Turno 2" and
         // S2's sale is stamped. Labels are listed by id, and "cierre-" sorts before "nube-1",
         // which is why the newer one comes first.
         ajustes("sede_id = 'sede-local'");
         importado("nube-1", "S2", "Turno 1", "2026-12-14 12:00:00");
         venta("V1", pruebas::kMomentoVenta, "S2");
       },
       cuadre(), "ok", "Turno 2;Turno 1;", "V1=Turno 2;"},
      {"sin sede tampoco hay condición",
       [&] {
         ajustes("sede_id = ''");
         importado("nube-1", "S2", "Turno 1", "2026-12-14 12:00:00");
         venta("V1", pruebas::kMomentoVenta, "S3");
       },
       cuadre(), "ok", "Turno 2;Turno 1;", "V1=Turno 2;"},
      {"pagada en mesa aún abierta se sella; la de sistema nunca",
       [&] {
         // M1 is still open, but its table state says it has been paid, and that is enough. M2 is
         // open and unpaid. S1 was paid, but its user is sistema, so the order stays unstamped.
         pedido(pruebas::PedidoFila{.id = "M1", .total = 5, .estado = "abierto", .estado_mesa = "PAGADA_EN_MESA"});
         pedido(pruebas::PedidoFila{.id = "M2", .total = 5, .estado = "abierto"});
         venta("S1", pruebas::kMomentoVenta, std::nullopt, "sistema");
       },
       cuadre(), "ok", "Turno 1;", "M1=Turno 1;M2=;S1=;"},
      {"fuera de la ventana no se sella",
       [&] {
         // The stamps end at the same second as the figures do: 06:00:00 of the next day enters
         // and 06:00:01 does not.
         venta("V1", "2026-12-15T06:00:00-04:00");
         venta("V2", "2026-12-15T06:00:01-04:00");
       },
       cuadre(), "ok", "Turno 1;", "V1=Turno 1;V2=;"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    limpiarVentas();
    // Emptying the sales tables leaves the settings alone, so the branch and mode changed by the
    // previous case are put back here, before the case applies its own.
    ajustes("sede_id = 'S1', modo_cierre = 'TURNOS'");
    c.preparar();
    EXPECT_EQ(error(c.args), c.error);
    EXPECT_EQ(cierres(), c.etiquetas);
    EXPECT_EQ(sellos("Pedidos"), c.pedidos);
  }
}

// The second shift of a date stamps from the first closing's save on; what
// was older and not yet closed stays in the figures unstamped.
TEST_F(Cuadre, ElSegundoTurnoSellaDesdeElPrimero) {
  venta("V1", "2026-12-14T09:00:00-04:00");
  ASSERT_EQ(error(), "ok");
  // Puts the first closing between the two sales added next. V2 at 12:00 is after it and gets
  // "Turno 2"; V3 at 10:30 is before it and keeps no stamp, though it too was added after the
  // first save.
  sql("UPDATE Cierres_Turno SET created_at = '2026-12-14 15:00:00'");  // 11:00 company time
  venta("V2", "2026-12-14T12:00:00-04:00");
  venta("V3", "2026-12-14T10:30:00-04:00");
  ASSERT_EQ(error(), "ok");
  EXPECT_EQ(ultimo("json_extract(payload_json, '$.turno')"), "Turno 2");
  EXPECT_EQ(sellos("Pedidos"), "V1=Turno 1;V2=Turno 2;V3=;");
  EXPECT_EQ(figuras(kFechaVenta), "Efectivo USD=V3:10.0;");
}

TEST_F(Cuadre, GastosFechaYCajero) {
  // Gross minus expected, floored at 0, cents half away from zero.
  ASSERT_EQ(error(cuadre(kFechaVenta, 100, 120)), "ok");
  EXPECT_EQ(texto("SELECT json_extract(payload_json, '$.sistema_gastos_operativos') FROM Cierres_Turno"), "0");
  limpiarVentas();
  // 100 minus 80.125 is 19.875, which a double holds exactly, so this is a true half cent and must
  // become 19.88. In the save before, 100 minus 120 gives -20 and is stored as 0.
  ASSERT_EQ(error(cuadre(kFechaVenta, 100, 80.125)), "ok");
  EXPECT_EQ(texto("SELECT json_extract(payload_json, '$.sistema_gastos_operativos') FROM Cierres_Turno"), "19.88");

  // A blank date at 03:00 company time is the previous date.
  limpiarVentas();
  // The arguments are read apart from the save so that the time can be passed in. 07:00 UTC on the
  // 15th is 03:00 at the company, and the count belongs to the 14th whatever the real clock says.
  auto e = leerEntradaCuadre(cuadre("  "));
  ASSERT_TRUE(e.has_value());
  const auto tresAM = date::sys_days{date::year{2026} / 12 / 15} + std::chrono::hours(7);
  ASSERT_TRUE(guardarCuadreDetallado(app, *e, tresAM).has_value());
  EXPECT_EQ(ultimo("fecha_cierre"), "2026-12-14");

  // "cajero-1": the branch's cashier before one of no branch, whatever their ids.
  limpiarVentas();
  // The ids are chosen so that ordering by id alone would pick aa-suelto. The role is written in
  // two letter cases, and zz-caja must be found with its capital.
  sql("INSERT INTO Usuarios (id, nombre, rol, sede_id) VALUES ('zz-caja', 'Zoe', 'Cajero', 'S1'), "
      "('aa-suelto', 'Alba', 'cajero', '')");
  app.fijarCurrentUserID("cajero-1");
  ASSERT_EQ(error(), "ok");
  EXPECT_EQ(ultimo("usuario_id"), "zz-caja");
  EXPECT_EQ(texto("SELECT json_extract(payload_json, '$.usuario_id') FROM Cierres_Turno"), "zz-caja");

  // Nobody known: the installation's fallbacks, for the company too.
  limpiarVentas();
  // With these users gone and no current user, the configured fallback is what remains. The
  // company set just below is blank rather than empty, and that must lead to its fallback too.
  sql("DELETE FROM Usuarios WHERE id IN ('zz-caja', 'aa-suelto', 'u1', 'sistema')");
  ajustes("usuario_id_respaldo = 'u-respaldo', empresa_id = '  ', empresa_id_respaldo = 'e-respaldo'");
  app.fijarCurrentUserID("");
  ASSERT_EQ(error(), "ok");
  EXPECT_EQ(ultimo("usuario_id"), "u-respaldo");
  EXPECT_EQ(texto("SELECT json_extract(payload_json, '$.empresa_id') FROM Cierres_Turno"), "e-respaldo");
}

// Debt payments taken at this till close with the shift by their own time,
// whatever their order's age; one without a time counts as made now.
TEST_F(Cuadre, LosAbonosSeSellanPorSuPropiaHora) {
  // The order is from September and its user is sistema, so it takes no stamp itself; what happens
  // to its four payments depends on their own time and origin.
  pedido(pruebas::PedidoFila{.id = "D1", .total = 50, .fecha = "2026-09-01T10:00:00-04:00", .usuario = "sistema"});
  // a1 is a debt payment made now and a2 one without a time, so both close. a3 is a debt payment
  // from September, outside the window, and a4 is recent but its origin is a sale, so neither gets
  // a stamp.
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, origen) VALUES "
      "('a1', 'D1', 'Efectivo USD', 5, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), 'abono_local'), "
      "('a2', 'D1', 'Efectivo USD', 5, '', 'abono_local'), "
      "('a3', 'D1', 'Efectivo USD', 5, '2026-09-01T10:00:00-04:00', 'abono_local'), "
      "('a4', 'D1', 'Efectivo USD', 5, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), 'venta_local')");
  // The blank date means the current business date, which is needed because these payments take
  // their time from the real clock.
  ASSERT_EQ(error(cuadre("")), "ok");
  const std::string t = ultimo("json_extract(payload_json, '$.turno')");
  EXPECT_EQ(sellos("Pagos_Pedido"), "a1=" + t + ";a2=" + t + ";a3=;a4=;");
  EXPECT_EQ(sellos("Pedidos"), "D1=;");

  // A debt payment after the closing, in the same window, is the next shift's.
  const std::string hoy = fechaOperativaActual(app);
  EXPECT_EQ(figuras(hoy), "");
  // a5 arrives after the save and so has no stamp. It shows in the same day's figures at once,
  // while a1 and a2 stay out.
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, origen) VALUES "
      "('a5', 'D1', 'Zelle', 3, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), 'abono_local')");
  EXPECT_EQ(figuras(hoy), "Zelle=D1:3.0a;");
}

// The cloud's copy of this till's "Turno 1" is not a second shift.
TEST_F(Cuadre, LaCopiaImportadaNoEsOtroTurno) {
  venta("V1", "2026-12-14T09:00:00-04:00");
  ASSERT_EQ(error(), "ok");
  sql("UPDATE Cierres_Turno SET created_at = '2026-12-14 15:00:00'");
  // Same branch, date and label as the closing made here, under an id without the "cierre-"
  // prefix. Counting both would make the next one "Turno 3".
  importado("8f1c0c7e-nube", "S1", "Turno 1", "2026-12-15 09:00:00");
  // 12:00 is after the first closing, moved to 11:00, but the copy's own time is 05:00 of the next
  // day. V2 still gets its stamp, so the copy's time does not set where the second shift starts.
  venta("V2", "2026-12-14T12:00:00-04:00");
  ASSERT_EQ(error(), "ok");
  EXPECT_EQ(ultimo("json_extract(payload_json, '$.turno')"), "Turno 2");
  EXPECT_EQ(sellos("Pedidos"), "V1=Turno 1;V2=Turno 2;");

  ajustes("modo_cierre = 'GENERAL'");
  // With the closings made here removed, the copy is the one record of the day, and general mode
  // must still refuse a second closing.
  sql("DELETE FROM Cierres_Turno WHERE id LIKE 'cierre-%'");
  EXPECT_EQ(error(), "esta sede opera con Cierre General Diario y ya tiene un cierre registrado para el 2026-12-14");
}

// Any failing write undoes the whole save; the count's draft stays.
TEST_F(Cuadre, UnaEscrituraFallidaDeshaceTodo) {
  // One trigger for each table the save writes after or around the queue entry, so that a failure
  // can come with different parts of the work already done.
  const struct {
    const char* disparador;
  } fallas[] = {
      {"BEFORE INSERT ON Cierres_Turno"},
      {"BEFORE UPDATE OF cierre_turno_id ON Pedidos"},
      {"BEFORE UPDATE OF cierre_turno_id ON Pagos_Pedido"},
  };
  venta("V1");
  // A debt payment on a system order is stamped by its own time and not through its order, so the
  // rollback is tried on that kind of payment as well.
  pedido(pruebas::PedidoFila{.id = "D1", .total = 5, .usuario = "sistema"});
  pago(pruebas::PagoFila{.pedido = "D1", .tipo = "Zelle", .monto = 5, .origen = "abono_local"});
  ASSERT_TRUE(GuardarDraftCierreSQLite(app, "S1", "borrador").has_value());
  for (const auto& f : fallas) {
    SCOPED_TRACE(f.disparador);
    // ABORT undoes the failing statement but leaves earlier ones of the transaction in place, so
    // the empty tables checked below depend on the save rolling back as a whole.
    sql(std::string("CREATE TRIGGER falla ") + f.disparador + " BEGIN SELECT RAISE(ABORT, 'falla inyectada'); END");
    EXPECT_EQ(error(), "error guardando el cuadre: error ejecutando consulta: falla inyectada");
    sql("DROP TRIGGER falla");
    // Neither count can be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Cierres_Turno") + contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
    EXPECT_EQ(sellos("Pedidos") + sellos("Pagos_Pedido"), "D1=;V1=;pg-1=;pg-2=;");
    EXPECT_EQ(ObtenerDraftCierreSQLite(app, "S1"), "borrador");
  }
  // The same rows save once no trigger is left, which shows that the failed attempts left neither
  // a partial stamp nor an open transaction in the way.
  ASSERT_EQ(error(), "ok");
  EXPECT_EQ(ObtenerDraftCierreSQLite(app, "S1"), "");
}

// Both saves start from the same twenty open sales. Reading the number of closings and writing the
// new one must act as one step, or both could take "Turno 1".
TEST_F(Cuadre, DosGuardadosALaVezTomanTurnosDistintos) {
  for (int i = 0; i < 20; ++i) venta(fmt::format("V{:02d}", i));
  // Each thread writes to its own string, and they are read after both joins, so the test itself
  // shares no result between threads.
  std::string a, b;
  std::thread t1([&] { a = error(); });
  std::thread t2([&] { b = error(); });
  t1.join();
  t2.join();
  EXPECT_EQ(a + b, "okok");
  EXPECT_EQ(contar("SELECT COUNT(DISTINCT json_extract(payload_json, '$.turno')) FROM Cierres_Turno"), 2);
  EXPECT_EQ(texto("SELECT group_concat(t, ';') FROM (SELECT json_extract(payload_json, '$.turno') AS t "
                  "FROM Cierres_Turno ORDER BY t)"),
            "Turno 1;Turno 2");
  // The first took every sale, payments with their orders; the second none.
  EXPECT_EQ(contar("SELECT COUNT(DISTINCT cierre_turno_id) FROM Pedidos"), 1);
  // Finds payments whose stamp differs from their order's, which would happen if the two saves
  // interleaved between stamping orders and stamping payments.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido pg JOIN Pedidos p ON p.id = pg.pedido_id "
                   "WHERE pg.cierre_turno_id <> p.cierre_turno_id"),
            0);
}

// Most count cases take valid arguments and spoil a single position, so the message can be tied to
// that position. All of them must fail without leaving a row, a draft or a stamp.
TEST_F(Cuadre, ArgumentosHostilesDanUnErrorClaroSinEscribir) {
  venta("V1");
  Json sinTasa = cuadre();
  sinTasa[1] = nullptr;
  Json tasaTexto = cuadre();
  // Text that looks like a number is refused, not converted.
  tasaTexto[1] = "40";
  Json filasObjeto = cuadre();
  filasObjeto[2] = Json::object();
  Json enorme = cuadre();
  // A finite number, so it gets through as JSON; it is refused for its size.
  enorme[3] = 1e300;
  Json fechaNumero = cuadre();
  fechaNumero[0] = 20261214;
  Json corto = cuadre();
  // Removes the last of the eleven arguments, the difference. A short list names what is missing
  // instead of taking it as 0.
  corto.erase(10);
  const struct {
    const char* op;
    Json args;
    const char* error;
  } casos[] = {
      {"GuardarCuadreDetallado", Json::array(), "cuadre inválido: las transacciones deben ser una lista"},
      {"GuardarCuadreDetallado", sinTasa, "cuadre inválido: falta tasa"},
      {"GuardarCuadreDetallado", tasaTexto, "cuadre inválido: tasa no es un monto válido"},
      {"GuardarCuadreDetallado", filasObjeto, "cuadre inválido: las transacciones deben ser una lista"},
      {"GuardarCuadreDetallado", enorme, "cuadre inválido: totalFisico no es un monto válido"},
      {"GuardarCuadreDetallado", fechaNumero, "cuadre inválido: la fecha debe ser un texto AAAA-MM-DD"},
      {"GuardarCuadreDetallado", corto, "cuadre inválido: falta diferencia"},
      {"ObtenerCierreMulticuentaPorFecha", Json::array({5}), "argumentos inválidos para ObtenerCierreMulticuentaPorFecha: el argumento 1 debe ser un texto"},
      {"ObtenerClientesTurnoPorFecha", Json::array({Json::object()}), "argumentos inválidos para ObtenerClientesTurnoPorFecha: el argumento 1 debe ser un texto"},
      {"GuardarDraftCierreSQLite", Json::array({1, "x"}), "argumentos inválidos para GuardarDraftCierreSQLite: el argumento 1 (sede) debe ser un texto"},
      {"GuardarDraftCierreSQLite", Json::array({"S1", Json::object()}), "argumentos inválidos para GuardarDraftCierreSQLite: el argumento 2 (borrador) debe ser un texto"},
      {"ObtenerDraftCierreSQLite", Json::array({Json::array()}), "argumentos inválidos para ObtenerDraftCierreSQLite: el argumento 1 (sede) debe ser un texto"},
      {"LimpiarDraftCierreSQLite", Json::array({5}), "argumentos inválidos para LimpiarDraftCierreSQLite: el argumento 1 (sede) debe ser un texto"},
      {"ImprimirTicketCierreTurno", Json::array({5}), "argumentos inválidos para ImprimirTicketCierreTurno: el argumento 1 debe ser un texto"},
      {"ImprimirTicketCierreTurno", Json::array(), "cierre no encontrado: no existe un cierre con ese id"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.op) + " " + c.args.dump().substr(0, 60));
    auto r = llamar(c.op, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, c.error);
  }
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cierres_Turno") + contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
  // Branch "1" is read as well, in case the number 1 sent as a branch had been turned into text
  // and saved under it.
  EXPECT_EQ(ObtenerDraftCierreSQLite(app, "S1") + ObtenerDraftCierreSQLite(app, "1"), "");
  EXPECT_EQ(sellos("Pedidos"), "V1=;");
}

}  // namespace
}  // namespace tarvo::closing
