// The X reading, the Z closing, the stored Z reports and their reprint,
// printed on the capture spooler.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "closing/reportes/imprimir_cierre.h"
#include "closing/reportes/informes.h"
#include "closing/resumen/detalle_cierre_local.h"
#include "closing/tests/closing_entorno.h"
#include "closing/usuarios/usuario_cierre.h"
#include "platform/bcrypt/bcrypt.h"
#include "pos/venta/finalizar_venta.h"
#include "printing/cola_app.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo::closing {
namespace {

using Json = nlohmann::json;

// Checks the closing reports against a test database, with printing captured to files. Cases seed
// orders and payments, call the operations directly or by name as the bridge does, then compare
// the rows of Cierres_Caja with the captured documents. They share the app, its settings, the
// capture its print queue points to and the PIN that approves a Z. A case that expects paper must
// first choose a printer in the settings, while a Z without one is still stored.
constexpr const char* kPinGerente = "4321";

// The app keeps the address of captura->cola, not the capture itself, so whatever replaces captura
// has to point the app at the new queue too.
class Informes : public pruebas::EntornoClosing {
 public:
  // The base SetUp goes first because the lines after it work on its app and settings. The
  // settings get a bcrypt hash of the PIN, never the PIN itself.
  void SetUp() override {
    EntornoClosing::SetUp();
    app.estado<ColaDeApp>().cola = &captura->cola;
    ajustes("pin_gerente_respaldo = ?", {*bcrypt::generarHash(kPinGerente, 4)});
  }
  // Starts a new, empty capture whose documents count from 1 again, with a fault script such as
  // "caja:gdi-startdoc@2". Assigning it destroys the old capture and its queue, so the app must
  // get the new address before anything prints.
  void capturar(const std::string& fallos) {
    captura = std::make_unique<pruebas::Captura>(std::vector<std::string>{"caja", "cocina"}, fallos);
    app.estado<ColaDeApp>().cola = &captura->cola;
  }
  // Sets the receipt printer alone; the kitchen printer, which serves as its substitute, keeps
  // whatever the settings hold.
  void impresora(const std::string& nombre, const std::string& tipo = "escpos", int copias = 1) {
    ajustes("impresora_recibo = ?, tipo_impresora_recibo = ?, copias_recibo = ?", {nombre, tipo, copias});
  }
  // Documents written, in order: "raw" or "pdf".
  std::vector<std::string> formas() const {
    // Files with other endings are skipped, so the result has one entry per document and its size
    // can be compared with the number of copies.
    std::vector<std::string> r;
    for (const auto& n : captura->archivos())
      if (n.ends_with(".raw")) r.push_back("raw");
      else if (n.ends_with(".pdf")) r.push_back("pdf");
    return r;
  }
  std::vector<std::string> crudos() const {
    std::vector<std::string> r;
    // Same order as formas(), but with the bytes of the ESC/POS documents alone; drawn PDFs are
    // left out.
    for (const auto& n : captura->archivos())
      if (n.ends_with(".raw")) r.push_back(pruebas::leerArchivo(captura->dir.ruta() / n));
    return r;
  }
  // The order and its payment share one id and one amount, so the sale is fully paid and the
  // expected gross and net can be read straight from the call.
  void venta(const std::string& id, double monto, const std::string& tipo = "Efectivo") {
    pedido(id, monto);
    pago(id, tipo, monto);
  }
  // Goes by operation name with a JSON array, so the decoding of arguments is tested along with
  // the closing. The manager's PIN is the default because a Z lacking approval is refused.
  Resultado<puente::Json> z(Json conteo = Json::object(), const std::string& moneda = "usd",
                            const std::string& aprobacion = kPinGerente) {
    return llamar("ProcesarCierreZ", Json::array({conteo, moneda, aprobacion}));
  }
  // The type filter matters: the table also holds reports of other kinds, such as 'turno'.
  int64_t zetas() { return contar("SELECT COUNT(*) FROM Cierres_Caja WHERE tipo_reporte = 'Z'"); }

  // Built with the fixture object, so it already exists when SetUp takes the address of its queue.
  std::unique_ptr<pruebas::Captura> captura =
      std::make_unique<pruebas::Captura>(std::vector<std::string>{"caja", "cocina"});
};

TEST_F(Informes, CopiasYRespaldoEnESCPOS) {
  venta("V1", 10);
  impresora("caja", "escpos", 3);
  ASSERT_TRUE(llamar("ImprimirReporteX", Json::array({Json::object(), "usd"})).has_value());
  EXPECT_EQ(formas(), (std::vector<std::string>{"raw", "raw", "raw"}));
  for (const auto& c : crudos()) EXPECT_NE(c.find("REPORTE X"), std::string::npos);

  // A driver printer whose second drawn copy fails: the other drawn copies
  // stand, then every copy again as ESC/POS.
  capturar("caja:gdi-startdoc@2");
  // Of three drawn copies the second fails, leaving the first and third as PDF; the fallback then
  // prints all three as raw, which makes 2 + 3 = 5 documents.
  impresora("caja", "windows", 3);
  ASSERT_TRUE(ImprimirReporteX(app, {}, "usd").has_value());
  EXPECT_EQ(formas(), (std::vector<std::string>{"pdf", "pdf", "raw", "raw", "raw"}));

  // The printer settings' receipt printer, else the kitchen printer.
  capturar("");
  // Two rules in one row: the spaces around the printer's name are trimmed, and a copy count of 0
  // still prints one copy.
  ajustes("impresora_recibo = '', impresora_cocina = ' cocina ', tipo_impresora_recibo = 'escpos', copias_recibo = 0");
  ASSERT_TRUE(ImprimirReporteX(app, {}, "").has_value());
  ASSERT_EQ(crudos().size(), 1u);
  EXPECT_EQ(captura->documento(1)["printer"], "cocina");

  capturar("");
  // A name made of spaces counts as no printer. With neither printer left, the X reports an error
  // and writes no document.
  ajustes("impresora_cocina = '  '");
  auto r = ImprimirReporteX(app, {}, "usd");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "no hay impresora de recibos configurada en los Ajustes");
  EXPECT_TRUE(captura->archivos().empty());
  EXPECT_EQ(zetas(), 0);
}

TEST_F(Informes, ElZGuardaLaFilaYAbreElPeriodoSiguiente) {
  // The stored rate is the sum of both settings: 40 + 0.5 = 40.5.
  ajustes("tasa_bcv_nube = 40, puntos_ajuste = 0.5");
  // The spaces are there to be trimmed: the row must be signed by "u1".
  app.fijarCurrentUserID(" u1 ");
  venta("V1", 60);
  venta("V2", 40, "Pago Movil");
  // Taken before the cut, because the Z empties the period; it is what the stored JSON has to
  // match.
  const auto antes = ObtenerDetalleCierre(app).value();
  ASSERT_TRUE(z(Json::object(), "ambos").has_value());  // no printer: stored all the same

  std::string detalle, tipo, usuario, fecha;
  double sistema = 0, fisico = 0, tasa = 0, neta = 0;
  int64_t id = 0, numero = 0, ventas = 0;
  // The indexes in the callback follow the column order of this SELECT, so a column added in the
  // middle shifts the ones after it.
  ASSERT_TRUE(app.db()->consultarFila(
      "SELECT id, fecha_cierre, total_sistema, total_fisico, tipo_reporte, numero_informe, cantidad_ventas, "
      "venta_neta, tasa_bcv, detalle_json, usuario_id FROM Cierres_Caja",
      {}, [&](const bd::Fila& f) {
        id = f.entero(0);
        fecha = f.texto(1);
        sistema = f.real(2);
        fisico = f.real(3);
        tipo = f.texto(4);
        numero = f.entero(5);
        ventas = f.entero(6);
        neta = f.real(7);
        tasa = f.real(8);
        detalle = f.texto(9);
        usuario = f.texto(10);
      }));
  EXPECT_EQ(tipo, "Z");
  EXPECT_EQ(numero, 1);
  EXPECT_EQ(ventas, 2);
  EXPECT_DOUBLE_EQ(sistema, 100);
  EXPECT_DOUBLE_EQ(fisico, 100);  // an empty count: the net
  EXPECT_DOUBLE_EQ(neta, 100);
  EXPECT_DOUBLE_EQ(tasa, 40.5);
  EXPECT_EQ(usuario, "u1");
  // The id is the moment of the cut in Unix seconds. datetime() turns the stored local time with
  // its offset into UTC, so 08:00:00-04:00 counts as 12:00:00, and both must name the same second.
  EXPECT_EQ(contar("SELECT ? = CAST(strftime('%s', datetime(?)) AS INTEGER)", {id, fecha}), 1);
  EXPECT_EQ(Json::parse(detalle).get<DetalleCierre>().ventas_por_metodo, antes.ventas_por_metodo);
  EXPECT_EQ(Json::parse(detalle), Json(antes));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);  // Z reports stay local

  // The next period is empty and numbered 2; an X changes nothing.
  auto despues = ObtenerDetalleCierre(app).value();
  EXPECT_EQ(despues.numero_informe, 2);
  EXPECT_EQ(despues.cantidad_ventas, 0);
  EXPECT_DOUBLE_EQ(despues.ventas_brutas, 0);
  impresora("caja");
  ASSERT_TRUE(ImprimirReporteX(app, {}, "usd").has_value());
  // The number belongs to the open period and is used up by a Z, so after an X it is still 2.
  EXPECT_EQ(ObtenerDetalleCierre(app).value().numero_informe, 2);

  // A count of 40 and 65 stores 105, and the Z is printed.
  venta("V3", 100);
  // 40 + 65 = 105 counted against 100 sold leaves 5 over, hence "Sobrante:" on the ticket.
  ASSERT_TRUE(z(Json{{"Efectivo USD", 40}, {"Zelle", 65}}).has_value());
  EXPECT_DOUBLE_EQ(std::stod(texto("SELECT total_fisico FROM Cierres_Caja ORDER BY id DESC LIMIT 1")), 105);
  const auto tickets = crudos();
  // The X is ticket 0 and this Z is ticket 1; the first Z ran before a printer was set and left
  // none.
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_NE(tickets[1].find("REPORTE Z"), std::string::npos);
  EXPECT_NE(tickets[1].find("Sobrante:"), std::string::npos);
}

// A Z closes the day for good: without a manager's approval it is refused
// before anything is stored, printed or left pending.
TEST_F(Informes, UnZSinAprobacionDeGerenteNoCierraNada) {
  venta("V1", 10);
  impresora("caja");
  // Gives u1 a PIN that does match a user, so its case is refused for who holds the PIN and not
  // because the PIN is unknown.
  sql("UPDATE Usuarios SET pin_hash = ? WHERE id = 'u1'", {*bcrypt::generarHash("2468", 4)});
  // An approval is a PIN, optionally followed by ":::" and a reason. ":::cierre del día" therefore
  // has a reason but an empty PIN. Absent, null, blank and wrong approvals must all give the same
  // message and error type.
  const struct {
    const char* nombre;
    Json args;
  } casos[] = {
      {"sin aprobación", Json::array({Json::object(), "usd"})},
      {"aprobación nula", Json::array({Json::object(), "usd", nullptr})},
      {"aprobación vacía", Json::array({Json::object(), "usd", "  "})},
      {"PIN de la cajera", Json::array({Json::object(), "usd", "2468"})},
      {"PIN que nadie tiene", Json::array({Json::object(), "usd", "0000"})},
      {"solo un motivo", Json::array({Json::object(), "usd", ":::cierre del día"})},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = llamar("ProcesarCierreZ", c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, kZSinAprobacion);
    EXPECT_EQ(r.error().tipo, TipoError::Autorizacion);
  }
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cierres_Caja"), 0);
  // The table of pending prints may not exist yet, and counting rows in a missing table is an SQL
  // error, so sqlite_master is asked first.
  const bool conPendientes = contar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Impresiones_Z_Pendientes'") > 0;
  EXPECT_EQ(conPendientes ? contar("SELECT COUNT(*) FROM Impresiones_Z_Pendientes") : 0, 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox"), 0);
  EXPECT_TRUE(captura->archivos().empty());
  // The sale is still in the open period, so the refusals did not cut it.
  EXPECT_EQ(ObtenerDetalleCierre(app).value().cantidad_ventas, 1);

  // The manager's PIN, with or without a reason, closes the day.
  ASSERT_TRUE(z(Json::object(), "usd", std::string(kPinGerente) + ":::fin de jornada").has_value());
  EXPECT_EQ(zetas(), 1);
  ASSERT_EQ(crudos().size(), 1u);
  EXPECT_NE(crudos()[0].find("REPORTE Z"), std::string::npos);
  EXPECT_EQ(ObtenerDetalleCierre(app).value().cantidad_ventas, 0);
}

TEST_F(Informes, DosZEnElMismoSegundoElSegundoSeRechaza) {
  venta("V1", 5);
  // Another till's report already holds this second and the next ones.
  const auto ahora = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // A Z takes the current second as its id. Holding now, now + 1 and now + 2 keeps the clash
  // certain even if the clock moves on by a second or two before the insert.
  for (int i = 0; i < 3; ++i)
    sql("INSERT INTO Cierres_Caja (id, fecha_cierre, tipo_reporte, detalle_json) VALUES (?, '2000-01-01', 'turno', "
        "'')",
        {ahora + i});
  impresora("caja");
  auto r = ProcesarCierreZ(app, {}, "usd", kPinGerente);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje.rfind("error registrando Cierre Z: ", 0), 0u) << r.error().mensaje;
  EXPECT_NE(r.error().mensaje.find("UNIQUE"), std::string::npos) << r.error().mensaje;
  // The row is stored before printing, so a failed insert leaves neither a report nor a ticket.
  EXPECT_EQ(zetas(), 0);
  EXPECT_TRUE(captura->archivos().empty());
}

TEST_F(Informes, QuienFirmaElZ) {
  struct Caso {
    const char* nombre;
    const char* actual;
    std::vector<std::array<const char*, 3>> usuarios;  // id, rol, sede
    const char* respaldo;
    const char* esperado;
  };
  // The signer is looked for in this order: the session's user, a manager or admin of the till's
  // branch, one without a branch, the fallback from the settings, and else nobody. "u9" signs
  // without a row in Usuarios, while "cajero-1" is passed over. Roles match in upper or lower
  // case, and "g1" wins although "a0" sorts before it.
  const Caso casos[] = {
      {"el cajero en sesión", "u9", {{"g1", "gerente", "S1"}}, "", "u9"},
      {"gerente de la sede antes que sin sede", "cajero-1", {{"a0", "ADMIN", ""}, {"g1", "Gerente", "S1"}}, "",
       "g1"},
      {"sin sede si la sede no tiene", "", {{"a0", "admin", ""}, {"o1", "cajero", "S2"}}, "", "a0"},
      {"nunca un mesero", "", {{"mesero-1", "cajero", "S1"}}, "resp-1", "resp-1"},
      {"ni cocinero", "", {{"c1", "cocina", "S1"}}, "", ""},
      {"nadie ni respaldo", "  ", {}, "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Usuarios WHERE id NOT IN ('u1', 'sistema')");
    // The users that survive the delete lose any role that could sign. This has to come before the
    // inserts, or the case's own users would lose theirs too.
    sql("UPDATE Usuarios SET rol = 'cocina'");
    ajustes("sede_id = 'S1', usuario_id_respaldo = ?", {c.respaldo});
    for (const auto& u : c.usuarios)
      sql("INSERT INTO Usuarios (id, nombre, rol, sede_id) VALUES (?, ?, ?, ?)", {u[0], u[0], u[1], u[2]});
    app.fijarCurrentUserID(c.actual);
    EXPECT_EQ(resolverUsuarioCierre(app), c.esperado);
  }
}

// One thread sells while this one cuts Z after Z. A sale that falls between two reports, or into
// both, would change the totals compared at the end.
TEST_F(Informes, CadaVentaEnUnSoloInformeMientrasSeCierra) {
  sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('p1', 'Arepa', 1, 1)");
  constexpr int kVentas = 200;
  std::atomic<bool> fin{false};
  std::thread cajero([&] {
    for (int i = 0; i < kVentas; ++i) {
      pos::ItemCarrito l;
      l.producto_id = "p1";
      l.nombre = "Arepa";
      l.cantidad = 1;
      // Prices run from 1 to 200, so a lost or repeated sale changes the sum as well as the count.
      l.precio_unitario = i + 1;
      pos::Pago p;
      p.tipo_pago = "Efectivo";
      p.monto = i + 1;
      // A failure must not leave the lambda early: fin would stay false and the closing loop would
      // never end. EXPECT_TRUE records it and carries on, where ASSERT_TRUE would return.
      auto r = pos::FinalizarVenta(app, "", "", "u1", "", "", "", "", "", {l}, {p}, i + 1, i + 1, 40, 0, 0);
      EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().mensaje);
    }
    fin = true;
  });
  int informes = 0;
  while (!fin) {
    auto r = ProcesarCierreZ(app, {}, "usd", kPinGerente);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().mensaje);
    ++informes;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  cajero.join();
  // The app's background tasks are stopped before the totals are read, with up to 10 seconds to
  // finish.
  ASSERT_TRUE(app.tareas().detener(std::chrono::seconds(10)));
  EXPECT_GE(informes, 1);

  double suma = 0;
  int64_t ventas = 0;
  ASSERT_TRUE(app.db()->consultar("SELECT ventas_brutas, cantidad_ventas FROM Cierres_Caja ORDER BY id", {},
                                  [&](const bd::Fila& f) {
                                    suma += f.real(0);
                                    ventas += f.entero(1);
                                  }));
  // Sales made after the last cut are still in the open period, so they are added to the stored
  // reports: 200 sales, and 200 x 201 / 2 = 20100 in all.
  const auto abierto = ObtenerDetalleCierre(app).value();
  EXPECT_EQ(ventas + abierto.cantidad_ventas, kVentas);
  EXPECT_DOUBLE_EQ(suma + abierto.ventas_brutas, kVentas * (kVentas + 1) / 2.0);
}

// The reprint of a Z is its original byte for byte: no count where none was
// made, the count that was made, the time of the cut.
TEST_F(Informes, UnaReimpresionEsSuOriginal) {
  impresora("caja");
  const struct {
    const char* nombre;
    Json conteo;
  } casos[] = {{"sin conteo", Json::object()}, {"con conteo", Json{{"Efectivo USD", 20}, {"Zelle", 12.9}}}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // With the count, 20 + 12.90 = 32.90 against 32.96 sold leaves a shortfall of 0.06, so the
    // reprint must also repeat a difference in cents.
    venta("V" + std::to_string(++n), 32.96);
    ASSERT_TRUE(z(c.conteo).has_value());
    // Z ids grow with time, so the highest one is the Z just made.
    const int64_t id = contar("SELECT MAX(id) FROM Cierres_Caja WHERE tipo_reporte = 'Z'");
    ASSERT_TRUE(ReimprimirReporteZ(app, id, "usd").has_value());
    const auto t = crudos();
    ASSERT_GE(t.size(), 2u);
    // The last two tickets are the original and its reprint. They are compared whole, so a reprint
    // stamped with its own time would fail.
    EXPECT_EQ(t[t.size() - 1], t[t.size() - 2]);
    // Compares two truths: the count section is missing exactly when the count was empty.
    EXPECT_EQ(t.back().find("CONTEO FISICO") == std::string::npos, c.conteo.empty()) << t.back();
  }
}

TEST_F(Informes, HistorialYReimpresion) {
  // With no Z stored the answer is null, not an empty list.
  EXPECT_TRUE(llamar("ObtenerHistorialCierresZ").value().is_null());
  DetalleCierre d;
  d.ventas_brutas = 20;
  d.venta_neta = 20;
  d.numero_informe = 7;
  d.cantidad_devoluciones = 1;
  d.cantidad_creditos = 2;
  d.por_metodo = {{"Zelle", 20}};
  const std::string guardado = Json(d).dump();
  // Ids run from 1001 to 1101. The number column holds i while the JSON says 7, so the reprint
  // below shows which of the two it uses.
  for (int i = 1; i <= 101; ++i)
    sql("INSERT INTO Cierres_Caja (id, fecha_cierre, total_sistema, total_fisico, tipo_reporte, numero_informe, "
        "cantidad_ventas, venta_neta, detalle_json) VALUES (?, ?, 20, 25, 'Z', ?, 1, 20, ?)",
        {1000 + i, "2026-12-01T08:00:00-04:00", i, guardado});
  sql("INSERT INTO Cierres_Caja (id, fecha_cierre, tipo_reporte, detalle_json) VALUES (5000, '2026', 'turno', '')");
  // Unreadable detail and NULL columns must not hide the row or break the list. It gets defaults
  // instead: number 1, rate 1, zero credits, and the net taken from total_sistema, 9.
  sql("INSERT INTO Cierres_Caja (id, fecha_cierre, total_sistema, tipo_reporte, numero_informe, venta_neta, "
      "detalle_json, tasa_bcv) VALUES (6000, '2026-12-02', 9, 'Z', NULL, NULL, '{roto', NULL)");

  auto h = llamar("ObtenerHistorialCierresZ");
  ASSERT_TRUE(h.has_value()) << h.error().mensaje;
  // There are 102 Z rows and the list stops at 100: 6000 first, then the 99 from 1101 down to
  // 1003.
  ASSERT_EQ(h->size(), 100u);
  const auto& roto = (*h)[0];
  EXPECT_EQ(roto["id"], 6000);
  EXPECT_TRUE(roto["por_metodo"].is_null());
  EXPECT_EQ(roto["cantidad_creditos"], 0);
  EXPECT_EQ(roto["numero_informe"], 1);
  EXPECT_EQ(roto["venta_neta"], 9.0);
  EXPECT_EQ(roto["tasa_bcv"], 1.0);
  const auto& bueno = (*h)[1];
  EXPECT_EQ(bueno["id"], 1101);
  EXPECT_EQ(bueno["por_metodo"], (Json{{"Zelle", 20.0}}));
  EXPECT_EQ(bueno["cantidad_devoluciones"], 1);
  EXPECT_EQ(bueno["cantidad_creditos"], 2);
  EXPECT_EQ(bueno["total_fisico"], 25.0);
  EXPECT_EQ(h->back()["id"], 1003);  // 1001 and 1002 are past the 100 newest
  for (const auto& fila : *h) EXPECT_NE(fila["id"], 5000);

  impresora("caja");
  // Row 1050 has 50 in its number column, yet the ticket says 7: the number comes from the stored
  // detail. The counted 25 comes from total_fisico, and 25 - 20 gives the +5,00.
  ASSERT_TRUE(llamar("ReimprimirReporteZ", Json::array({1050, "usd"})).has_value());
  const auto t = crudos();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NE(t[0].find("REPORTE Z"), std::string::npos);
  EXPECT_NE(t[0].find("Informe #:                                     7\n"), std::string::npos);
  EXPECT_NE(t[0].find("  Total:                                 25,00 $\n"), std::string::npos);
  EXPECT_NE(t[0].find("Sobrante:                                +5,00 $\n"), std::string::npos);

  // 5000 exists but is not a Z, and 42 does not exist; both get the same message. 6000 is a Z
  // whose detail does not parse, and since more text may follow, the messages are compared by
  // their beginning.
  const struct {
    int64_t id;
    const char* error;
  } rechazos[] = {{5000, "informe no encontrado o sin datos detallados para reimprimir"},
                  {42, "informe no encontrado o sin datos detallados para reimprimir"},
                  {6000, "error decodificando informe: "}};
  for (const auto& r : rechazos) {
    auto x = ReimprimirReporteZ(app, r.id, "usd");
    ASSERT_FALSE(x.has_value()) << r.id;
    EXPECT_EQ(x.error().mensaje.rfind(r.error, 0), 0u) << x.error().mensaje;
  }
  EXPECT_EQ(crudos().size(), 1u);
}

TEST_F(Informes, ArgumentosHostilesPorElPuente) {
  venta("V1", 5);
  // With a sale waiting and a printer ready, a bad call that got through would leave a row or a
  // document for the final checks to find.
  impresora("caja");
  // The calls with a malformed count or currency carry the valid PIN, so approval is not what
  // stops them. 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer can hold,
  // so it cannot be an id.
  const struct {
    const char* op;
    Json args;
  } casos[] = {
      {"ImprimirReporteX", Json::array({"no", "usd"})},
      {"ImprimirReporteX", Json::array({Json::array({1}), "usd"})},
      {"ImprimirReporteX", Json::array({Json{{"Total", "diez"}}, "usd"})},
      {"ImprimirReporteX", Json::array({Json::object(), 5})},
      {"ImprimirReporteX", Json::array()},
      {"ProcesarCierreZ", Json::array({"no", "usd", kPinGerente})},
      {"ProcesarCierreZ", Json::array({Json{{"Total", nullptr}}, "usd", kPinGerente})},
      {"ProcesarCierreZ", Json::array({Json::object(), Json::object(), kPinGerente})},
      {"ProcesarCierreZ", Json::array()},
      {"ReimprimirReporteZ", Json::array({"1050", "usd"})},
      {"ReimprimirReporteZ", Json::array({Json::parse("18446744073709551616"), "usd"})},
      {"ReimprimirReporteZ", Json::array({1.5, "usd"})},
      {"ReimprimirReporteZ", Json::array()},
      {"ObtenerDetalleCierre", Json::array({1, 2})},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.op) + " " + c.args.dump());
    auto r = llamar(c.op, c.args);
    if (std::string_view(c.op) == "ObtenerDetalleCierre") {
      EXPECT_TRUE(r.has_value());  // extra arguments are ignored
      continue;
    }
    ASSERT_FALSE(r.has_value());
    EXPECT_FALSE(r.error().mensaje.empty());
  }
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cierres_Caja"), 0);
  EXPECT_TRUE(captura->archivos().empty());
}

}  // namespace
}  // namespace tarvo::closing
