// Releases and pre-bills asked from a waiter's device: which account each
// finds, what the pre-bill carries and prints, and that both are always
// acknowledged.
#include <gtest/gtest.h>

#include "printing/cola_app.h"
#include "printing/subsistema.h"
#include "printing/tests/dibujo_entorno.h"
#include "waiter/manejadores/liberacion.h"
#include "waiter/manejadores/precuenta.h"
#include "waiter/recepcion/intake.h"
#include "waiter/tests/mesa_entorno.h"

namespace tarvo::pruebas {
namespace {

// Hands requests built by solicitud straight to the release and pre-bill handlers, and in the
// closing test puts rows in the cloud and runs the whole intake over them. Results are read from
// the database, from the captured pre-bills, events and acknowledgements, and from stderr. The
// release tests that look for queued sales wait for tareasTerminadas first. Acknowledgements and
// events pile up during a test, so their order and number are part of what is checked.
class MesaMesero : public EntornoMesa {
 protected:
  // The waiter is fixed as Luis, so a requester or waiter named Luis in an expectation can come
  // from here. Customer and items stay empty unless a test fills them in.
  static waiter::ComandaRemota solicitud(const std::string& id, const std::string& tipo, const std::string& mesa,
                                         const std::string& comentario = "", const std::string& referencia = "") {
    return waiter::ComandaRemota{.id = id,
                                 .tipo = tipo,
                                 .mesero_nombre = "Luis",
                                 .mesa_identificador = mesa,
                                 .comentario_general = comentario,
                                 .pos_cuenta_id = referencia};
  }
  // instr looks for the id as plain text anywhere in the payload, so one id must not be the
  // beginning of another within a test, or both would be counted.
  int64_t ventasEncoladas(const std::string& pedido) {
    return contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND instr(payload_json, ?) > 0",
                  {pedido});
  }
};

// One account is paid in full and marked as paid at the table. The other two are set up with no
// payment, one asked for by reference and one by table name, and must stay open.
TEST_F(MesaMesero, LaLiberacionCierraLaCuentaQueEncuentra) {
  cuenta({.id = "cta-7", .mesa = "7", .nombre = "Terraza", .fecha = "-1 hours", .total = 20}, 20, 0,
         "PAGADA_EN_MESA");
  pago("cta-7", "pg-1", "Zelle", 20, "2026-03-05T10:30:00-04:00");
  cuenta({.id = "cta-25h", .mesa = "5", .fecha = "-25 hours", .total = 10});
  cuenta({.id = "cta-19h", .mesa = "6", .fecha = "-19 hours", .total = 10});
  waiter::manejarLiberacion(app, solicitud("l1", "liberar_mesa", " cta-7 "));  // its id, not its name
  waiter::manejarLiberacion(app, solicitud("l2", "liberar_mesa", "Mesa 5", "", "cta-25h"));
  waiter::manejarLiberacion(app, solicitud("l3", "liberar_mesa", "Mesa 6"));
  // The queued sales are counted only once the background tasks are done; earlier, a count of 0
  // would prove nothing.
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(columna("cta-7", "estado"), "cobrado");
  EXPECT_EQ(ventasEncoladas("cta-7"), 1);
  // Still the one payment taken at the table: the release adds no second one.
  EXPECT_EQ(pagos("cta-7"), std::vector<std::string>{"Zelle|20.00"});
  for (const char* id : {"cta-25h", "cta-19h"}) {
    EXPECT_EQ(columna(id, "estado"), "abierto") << id;
    EXPECT_EQ(ventasEncoladas(id), 0) << id;
  }
  // The two requests that closed nothing are acknowledged as well, in the order they were handled.
  EXPECT_EQ(acuses(), (std::vector<std::string>{"l1", "l2", "l3"}));
}

// A request handed over again before its acknowledgement reached the cloud
// finds its mark, committed with the release, and releases nothing more.
TEST_F(MesaMesero, UnaLiberacionRepetidaNoLiberaOtraVez) {
  cuenta({.id = "cta-7", .mesa = "7", .nombre = "Terraza", .fecha = "-1 hours", .total = 20}, 20, 0,
         "PAGADA_EN_MESA");
  pago("cta-7", "pg-1", "Zelle", 20, "2026-03-05T10:30:00-04:00");
  waiter::manejarLiberacion(app, solicitud("l1", "liberar_mesa", "cta-7"));
  ASSERT_TRUE(tareasTerminadas());
  // Must hold before the repeat; otherwise the count of 1 further down could come from the second
  // request.
  ASSERT_EQ(ventasEncoladas("cta-7"), 1);
  // The row id is kept because a payment deleted and written again would show the same method and
  // amount.
  const std::string pago = texto("SELECT id FROM Pagos_Pedido WHERE pedido_id = 'cta-7'");
  waiter::manejarLiberacion(app, solicitud("l1", "liberar_mesa", "cta-7"));
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(ventasEncoladas("cta-7"), 1);
  EXPECT_EQ(texto("SELECT id FROM Pagos_Pedido WHERE pedido_id = 'cta-7'"), pago);
  EXPECT_EQ(acuses(), (std::vector<std::string>{"l1", "l1"}));
}

// The account is voided yet still marked as paid at the table, so the release finds it and fails.
// The log must give both the account id and the table as the waiter wrote it.
TEST_F(MesaMesero, UnaLiberacionFallidaSeRegistraYSeAcusa) {
  cuenta({.id = "cta-3", .estado = "anulado", .mesa = "3", .fecha = "-1 hours", .total = 20}, 20, 0,
         "PAGADA_EN_MESA");
  testing::internal::CaptureStderr();
  waiter::manejarLiberacion(app, solicitud("l1", "liberar_mesa", "Mesa 3"));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[MeseroSync] Error liberando mesa cta-3 (Mesa 3): la cuenta fue anulada y no se puede liberar"),
            std::string::npos)
      << log;
  EXPECT_EQ(acuses(), std::vector<std::string>{"l1"});
}

// Rate plus points is used when it exceeds 1; otherwise the rate alone, and never less than 1. So
// 0.5 + 0.6 gives 1.1, 0.5 + 0.3 gives 1, and 36.5 - 40 falls back to 36.5, not to 1.
TEST(TasaPrecuenta, SumaSoloPorEncimaDeUno) {
  struct Caso {
    double tasa, puntos, esperada;
  };
  for (const auto& c : {Caso{0, 0, 1}, Caso{0.5, 0.3, 1}, Caso{0.5, 0.6, 1.1}, Caso{36.5, 0.5, 37},
                        Caso{36.5, -40, 36.5}, Caso{-3, 0, 1}})
    EXPECT_DOUBLE_EQ(waiter::tasaDePrecuenta(c.tasa, c.puntos), c.esperada) << c.tasa << " + " << c.puntos;
}

TEST_F(MesaMesero, LaPrecuentaLlevaLoQueDiceLaTabla) {
  // The lines below add up to 2 x 3 + 0.5 x 2 = 7; with the discount of 1 taken off it would be 6.
  cuenta({.id = "cta-ana", .mesa = "4", .nombre = "Mesa 4", .fecha = "-1 hours", .total = 7, .mesero = "Ana"});
  linea("cta-ana", "A", "Arepa", 2, 3, 1);  // the discount is left out
  linea("cta-ana", "B", "Jugo", 0.5, 2);
  // A waiter's name of blanks counts as none, which lets the marker in the comment decide.
  cuenta({.id = "cta-sin", .mesa = "8", .nombre = "Carla", .fecha = "-1 hours", .total = 3, .mesero = "  "});
  linea("cta-sin", "A", "Arepa", 1, 3);
  struct Caso {
    const char* nombre;
    waiter::ComandaRemota c;
    std::string pedido, cliente, mesero, solicitante;
    std::size_t lineas;
    double total;
  };
  // Takes the request by value, so each case alters its own copy.
  auto con = [](waiter::ComandaRemota c, auto&& cambio) {
    cambio(c);
    return c;
  };
  // The marker's name is trimmed, and the requester's name ends at a line break or a bracket:
  // "Luis\nmás texto" gives Luis and "Marta [x]" gives Marta.
  const Caso casos[] = {
      {"el mesero guardado gana al marcador",
       solicitud("p1", "precuenta", "Mesa 4", "[MESERO_ORIGINAL: Pedro] Solicitada por mesero Luis\nmás texto"),
       "cta-ana", "Mesa 4", "Ana", "Luis", 2, 7},
      {"sin mesero guardado, el del marcador",
       solicitud("p2", "imprimir_precuenta", "Mesa 8", "[MESERO_ORIGINAL: Pedro ] Solicitada por Marta [x]"), "cta-sin",
       "Mesa 8 - Carla", "Pedro", "Marta", 1, 3},
      {"el cliente igual a la mesa no se repite",
       con(solicitud("p3", "precuenta", "Mesa 4"), [](auto& c) { c.cliente_nombre = " MESA 4 "; }), "cta-ana",
       "Mesa 4", "Ana", "Luis", 2, 7},
      {"el cliente de la solicitud",
       con(solicitud("p4", "precuenta", "Mesa 4"), [](auto& c) { c.cliente_nombre = "José"; }), "cta-ana",
       "Mesa 4 - José", "Ana", "Luis", 2, 7},
      {"sin cuenta, las líneas de la solicitud",
       con(solicitud("p5", "precuenta", "Barra"),
           [](auto& c) {
             // With no account for "Barra", these lines are what gets printed: 3 x 2.5 = 7.5.
             c.items = R"([{"producto_id":"A","nombre":"Arepa","cantidad":3,"precio_unitario":2.5,"comentario":""}])";
             // A blank name prints as "Mesero" but leaves the requester empty.
             c.mesero_nombre = " ";
           }),
       "", "Barra", "Mesero", "", 1, 7.5},
      {"sin cuenta y con una línea mal escrita, nada",
       con(solicitud("p6", "precuenta", "Barra"),
           [](auto& c) { c.items = R"([{"nombre":"Arepa","cantidad":1},{"nombre":"Jugo","cantidad":"dos"}])"; }),
       "", "Barra", "Luis", "Luis", 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Emptied for each case, so that the single pre-bill expected below is this case's own.
    precuentas.clear();
    waiter::manejarPrecuenta(app, c.c);
    ASSERT_EQ(precuentas.size(), 1u);
    const auto& p = precuentas[0];
    EXPECT_EQ(p.pedido_id, c.pedido);
    EXPECT_EQ(p.cliente, c.cliente);
    EXPECT_EQ(p.mesero, c.mesero);
    EXPECT_EQ(p.cajero, "Caja");
    // There is exactly one extra even when nobody is named as requester; it is then an empty
    // string.
    EXPECT_EQ(p.extras, std::vector<std::string>{c.solicitante});
    EXPECT_EQ(p.lineas.size(), c.lineas);
    EXPECT_DOUBLE_EQ(p.total, c.total);
    EXPECT_DOUBLE_EQ(p.tasa, 38.5);
    // Events are not cleared between cases, so the last one belongs to this case.
    EXPECT_EQ(eventos("precuenta_impresa_remota").back(),
              (nlohmann::json{{"mesa", c.c.mesa_identificador}, {"mesero", c.mesero}, {"pedido", c.pedido},
                              {"total", c.total}}));
  }
  EXPECT_EQ(acuses(), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5", "p6"}));
}

// The first request meets a printer failure and the second does not; the event and the
// acknowledgement must come out the same for both.
TEST_F(MesaMesero, UnaPrecuentaQueNoSeImprimeIgualAvisaYAcusa) {
  cuenta({.id = "cta-4", .mesa = "4", .fecha = "-1 hours", .total = 3, .mesero = "Ana"});
  linea("cta-4", "A", "Arepa", 1, 3);
  falloImpresion = "debes configurar una impresora en los Ajustes";
  testing::internal::CaptureStderr();
  waiter::manejarPrecuenta(app, solicitud("p1", "precuenta", "Mesa 4"));
  // Lifted before the second request so that the same log also holds the success message.
  falloImpresion.reset();
  waiter::manejarPrecuenta(app, solicitud("p2", "precuenta", "Mesa 4"));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[MeseroSync] Error imprimiendo precuenta de mesa Mesa 4: debes configurar una impresora en los "
                     "Ajustes"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[MeseroSync] Precuenta de mesa Mesa 4 (Atendido por Ana, Solicitado por Luis) impresa "
                     "exitosamente"),
            std::string::npos)
      << log;
  EXPECT_EQ(eventos("precuenta_impresa_remota").size(), 2u);
  EXPECT_EQ(acuses(), (std::vector<std::string>{"p1", "p2"}));
}

// The ticket itself, through the capture spooler: who served, who asked
// (only when someone else), the customer and the bolívar total.
TEST_F(MesaMesero, LaPrecuentaImpresa) {
  Captura captura;
  // The capture queue is put in place before the printing subsystem starts, and the printer
  // settings before the first request.
  app.estado<ColaDeApp>().cola = &captura.cola;
  subsistemaPrinting().iniciar(app, app.tareas());
  sql("UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', "
      "recibo_moneda = 'ambos', tasa_bcv_nube = 36.5, puntos_ajuste = 0.5 WHERE id = 1");
  cuenta({.id = "cta-4", .mesa = "4", .fecha = "-1 hours", .total = 10, .mesero = "Ana"});
  // 2 x 5 = 10, with the discount of 2 left out; that 10 is the amount converted to bolívares
  // below.
  linea("cta-4", "A", "Arepa", 2, 5, 2);
  auto c = solicitud("p1", "precuenta", "Mesa 4", "Solicitada por mesero Luis");
  c.cliente_nombre = "José\x01\x1b";
  waiter::manejarPrecuenta(app, c);
  // "ana" is the serving waiter Ana in another case, so this ticket must carry no "Solicitado"
  // line.
  waiter::manejarPrecuenta(app, solicitud("p2", "precuenta", "Mesa 4", "Solicitada por mesero ana"));
  // Two files for each of the two pre-bills.
  ASSERT_EQ(captura.archivos().size(), 4u);
  const std::string t = captura.raw(1);
  EXPECT_NE(t.find("PRECUENTA"), std::string::npos);
  EXPECT_NE(t.find("Atendido:  ANA\n"), std::string::npos) << t;
  EXPECT_NE(t.find("Solicitado: LUIS\n"), std::string::npos) << t;
  // Stops before the "é", so the check does not depend on how the printer's encoding writes it.
  const auto cliente = t.find("Cliente:   Mesa 4 - Jos");
  ASSERT_NE(cliente, std::string::npos) << t;
  const std::string linea = t.substr(cliente, t.find('\n', cliente) - cliente);
  EXPECT_TRUE(linea.ends_with("  ")) << linea;  // the control bytes, as blanks
  // Where char is signed, bytes from 0x80 up are negative; without b >= 0 an accented letter would
  // pass for a control byte.
  EXPECT_TRUE(std::none_of(linea.begin(), linea.end(), [](char b) { return b >= 0 && b < 0x20; })) << linea;
  EXPECT_NE(t.find("370,00 Bs"), std::string::npos) << t;  // 10 $ at 37
  EXPECT_EQ(captura.raw(2).find("Solicitado:"), std::string::npos);
}

}  // namespace
}  // namespace tarvo::pruebas

namespace tarvo::pruebas {
namespace {

// Waiter text of 10 KB with quotes, "%", "_" and control bytes in every kind
// of request: stored as it came, matched only as text, and the batch goes on.
TEST_F(MesaMesero, TextoHostilEnLasTresClases) {
  // Begins and ends with visible characters, so trimming the blanks put around it further down
  // gives back exactly this text.
  std::string hostil = "x'\"%_";
  while (hostil.size() < 10 * 1024) hostil += "\x01\x1b'\"%_;--";
  cuenta({.id = "cta-4", .mesa = "4", .nombre = "Mesa 4 - Ana", .fecha = "-1 hours", .total = 20}, 0, 0);
  const Json comun{{"mesero_nombre", "Luis"}, {"items", Json::array()}};
  auto con = [&](Json j) {
    j.update(comun);
    return j;
  };
  // No account matches this table, so the alert is announced but leaves no payment.
  enNube(con({{"id", "h1"}, {"tipo", "alerta_pago"}, {"mesa_identificador", hostil}, {"cliente_nombre", hostil},
              {"comentario_general", "[PAGADO EN MESA] [PROPINA:-5]"}, {"metodo_pago_sugerido", "Zelle"}}));
  // The account is reached by its reference, not by "%". The payment reference ends at the blank
  // before "fin", and the negative tip changes nothing: the amount stays 20.
  enNube(con({{"id", "h2"}, {"tipo", "alerta_pago"}, {"mesa_identificador", "%"}, {"cliente_nombre", hostil},
              {"comentario_general", "[PAGADO EN MESA] [PROPINA:-5] Ref: " + hostil + " fin"},
              {"comprobante_url", " " + hostil + " "}, {"metodo_pago_sugerido", "Crédito"}, {"pos_cuenta_id", "cta-4"}}));
  // As a LIKE pattern "%" would match every table and release cta-4; as text it matches none.
  enNube(con({{"id", "h3"}, {"tipo", "liberar_mesa"}, {"mesa_identificador", "%"}}));
  // "_" as a pattern would match table "4". Taken as text it finds no account, hence the empty
  // pedido_id below.
  enNube(con({{"id", "h4"}, {"tipo", "precuenta"}, {"mesa_identificador", "_"}, {"cliente_nombre", hostil}}));
  // An ordinary request behind the hostile ones, to show that the run reaches the end of the
  // batch.
  enNube(con({{"id", "h5"}, {"tipo", "alerta_pago"}, {"mesa_identificador", "Mesa 1"}}));
  waiter::procesarComandasPendientes(app);
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(texto("SELECT mesa_identificador FROM Comandas_Externas WHERE id = 'h1'"), hostil);
  EXPECT_EQ(texto("SELECT tipo_pago || '|' || monto || '|' || (referencia = ?) || '|' || (comprobante_url = ?) "
                  "FROM Pagos_Pedido",
                  {hostil, hostil}),
            "Crédito|20.0|1|1");
  // The receivable takes the customer's name from the request, not the name on the account.
  EXPECT_EQ(texto("SELECT nombre_eventual = ? FROM Cuentas_Por_Cobrar", {hostil}), "1");
  EXPECT_EQ(estadoCuenta("cta-4"), "cobrado|PAGADA_EN_MESA|0.00|0.00|20.00");  // settled on credit, not released
  EXPECT_EQ(ventasEncoladas("cta-4"), 0);
  ASSERT_EQ(precuentas.size(), 1u);
  EXPECT_EQ(precuentas[0].pedido_id, "");
  EXPECT_EQ(precuentas[0].cliente, "_ - " + hostil);
  // From h1, h2 and h5: an alert is announced even when it finds no account.
  EXPECT_EQ(eventos("alerta_pago").size(), 3u);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Comandas_Externas WHERE estado = 'recibido'"), 5);
}

}  // namespace
}  // namespace tarvo::pruebas
