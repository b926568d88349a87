// A waiter taking items back through the intake with the real cancellation
// handler: which stored line each item finds, what is left, the audit row,
// the cancellation ticket and what follows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <time.h>

#include <optional>
#include <regex>

#include "tests_comun/variable_entorno.h"
#include "waiter/manejadores/cancelacion.h"
#include "waiter/tests/mesero_entorno.h"

namespace tarvo::pruebas {
namespace {

using testing::HasSubstr;

// A line as stored before the waiter acts. The discount belongs to the whole line, not to one
// unit: 3 units at 3 with a discount of 3 cost 6.
struct Guardada {
  std::string producto, nombre;
  double cantidad, precio = 3, descuento = 0;
};

class CancelacionMesero : public EntornoMesero {
 protected:
  // Account P4 of "Mesa 4", its lines sent in round 1.
  void cuenta(const std::vector<Guardada>& lineas) {
    // The table test seeds P4 once per case, so the account of the case before has to go first.
    sql("DELETE FROM Pedidos");
    // The total of 99 fits none of the seeded lines, which lets a test tell a recomputed total
    // from an untouched one.
    pedido({.id = "P4", .mesa = "Mesa 4", .nombre = "Mesa 4", .fecha = "-1 hours", .total = 99});
    // Amounts a cancellation must leave alone; the test of the total reads them back as 1.5, 4.0
    // and 7.0.
    sql("UPDATE Pedidos SET propina = 1.5, total_pagado = 4, saldo_pendiente = 7 WHERE id = 'P4'");
    for (const auto& l : lineas) linea("P4", l.producto, l.nombre, l.cantidad, l.precio, l.descuento);
  }
  // Only queues the request: nothing is taken back until procesar() runs. The default comment and
  // the ones tests pass in carry the [CANCELACION] mark, which is stripped again to get at the
  // reason.
  void cancelar(const std::string& id, Json items, const std::string& comentario = "[CANCELACION] Motivo: frío") {
    solicitud(id, std::move(items), {{"mesa_identificador", "Mesa 4"}, {"comentario_general", comentario}});
  }
  // Newest cancellation row as one text. In SQL, || gives NULL as soon as one operand is NULL, so
  // a row without its user or detail cannot pass as a partial match.
  std::string auditoria() {
    return texto("SELECT usuario_id || '|' || accion || '|' || detalle FROM Auditoria_Local "
                 "WHERE accion = 'Cancelacion Producto Mesero' ORDER BY rowid DESC LIMIT 1");
  }
};

// Seeds P4, sends one cancellation per case and compares the lines that remain. The cases that
// leave the line untouched matter as much as the matches: a looser search would take back
// something the waiter never named.
TEST_F(CancelacionMesero, CadaItemEncuentraSuLineaSoloComoSeDebe) {
  struct Caso {
    const char* nombre;
    std::vector<Guardada> guardadas;
    Json items;
    // Expected lines as name, quantity, discount and round; empty when the account has none left.
    std::vector<std::string> quedan;
    // Product id configured as the 2x1 promotion. Only one case sets it, to show that the same
    // item misses the line without it.
    std::string promo;
  };
  // In the first case the id is unknown, so the name decides, ignoring case and the trailing
  // space; taking 1 of 3 keeps 2/3 of the discount, 3 × 2/3 = 2.00. "Jugo (grande)" is also tried
  // without its parenthesis and finds "Jugo Grande", but "(grande) Jugo" has nothing before the
  // parenthesis and finds nothing. Two equal items take two separate lines, not the same one
  // twice.
  const Caso casos[] = {
      {"reduce con descuento", {{"X-a", "Arepa", 3, 3, 3}}, Json::array({itemMesero("arepa ", 1, 0, "otro-id")}),
       {"Arepa x2 -2.00 r1"}},
      {"más de lo que hay", {{"X-a", "Arepa", 2}}, Json::array({itemMesero("Arepa", 5)}), {}},
      {"cantidad 0 cancela uno", {{"X-a", "Arepa", 2}}, Json::array({itemMesero("Arepa", 0)}), {"Arepa x1 -0.00 r1"}},
      {"nombre base", {{"X-j", "Jugo Grande", 1}}, Json::array({itemMesero("Jugo (grande)", 1)}), {}},
      {"paréntesis al principio", {{"X-j", "Jugo", 1}}, Json::array({itemMesero("(grande) Jugo", 1)}),
       {"Jugo x1 -0.00 r1"}},
      {"promoción por nombre", {{"X-p", "Promo Cócteles 2x1", 1}}, Json::array({itemMesero("Mojito 2x1", 1)}), {}},
      {"producto de promoción sin ajuste", {{"PROMO", "Happy Hour", 1}}, Json::array({itemMesero("Coctel de la casa", 1)}),
       {"Happy Hour x1 -0.00 r1"}},
      {"producto de promoción con ajuste", {{"PROMO", "Happy Hour", 1}},
       Json::array({itemMesero("Coctel de la casa", 1)}), {}, "PROMO"},
      {"el mismo dos veces", {{"X-a", "Arepa", 1}, {"X-a", "Arepa", 1}, {"X-b", "Batido", 1}},
       Json::array({itemMesero("Arepa", 1), itemMesero("Arepa", 1)}), {"Batido x1 -0.00 r1"}},
      {"un % del mesero no es un patrón", {{"X-c", "Café 5", 1}}, Json::array({itemMesero("Café 5% (grande)", 1)}),
       {"Café 5 x1 -0.00 r1"}},
      {"un _ tampoco", {{"X-c", "Café 50", 1}}, Json::array({itemMesero("Café 5_ (grande)", 1)}),
       {"Café 50 x1 -0.00 r1"}},
      {"sin producto no es cualquier línea sin producto", {{"", "Arepa", 1}}, Json::array({itemMesero("Pizza", 1)}),
       {"Arepa x1 -0.00 r1"}},
  };
  // Gives every case its own request id, so that none passes for a request already handled in an
  // earlier case.
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Written in every case, even when unset, or the promotion of one case would carry over into
    // the following ones.
    sql("UPDATE Configuracion_Local SET promo_2x1_producto_id = ? WHERE id = 1", {c.promo});
    cuenta(c.guardadas);
    cancelar("x" + std::to_string(++n), c.items);
    procesar();
    EXPECT_EQ(lineasDe("P4"), c.quedan);
  }
}

TEST_F(CancelacionMesero, LoCanceladoCambiaElTotalQuedaAuditadoYSeImprime) {
  // The stamp follows the machine's zone, not the company's.
  struct Zona {
    // Optional so that the destructor can end the override at a chosen moment. A plain member
    // would outlive the destructor's body, and tzset() there would still read Caracas.
    std::optional<Entorno> tz;
    Zona() {
      tz.emplace("TZ", "America/Caracas");
      // The C library's local time follows a changed TZ reliably only after tzset().
      tzset();
    }
    // The order matters: first the variable goes back, then tzset() reads it, so later tests in
    // the process run in their own zone.
    ~Zona() {
      tz.reset();
      tzset();
    }
  } zona;
  cuenta({{"A", "Arepa", 3, 3, 0}, {"K", "Batido", 2, 4, 1}, {"C", "Cachapa", 1, 8}});
  // A fractional part of one line, half of another, and an item the account does not have.
  cancelar("c1", Json::array({itemMesero("Arepa", 2.5, 0, "A"), itemMesero("Batido", 1, 0, "K"),
                              itemMesero("Pizza", 1)}));
  const std::string log = procesar();

  // 3 − 2.5 leaves half an arepa; the batido keeps one of two units and with it half of its
  // discount of 1.
  EXPECT_EQ(lineasDe("P4"), (std::vector<std::string>{"Arepa x0.5 -0.00 r1", "Batido x1 -0.50 r1", "Cachapa x1 -0.00 r1"}));
  // What is left: 0.5 × 3 + (4 − 0.5) + 8; the balance, tip and paid stay.
  EXPECT_EQ(texto("SELECT total || '|' || propina || '|' || total_pagado || '|' || saldo_pendiente FROM Pedidos"),
            "13.0|1.5|4.0|7.0");
  // The list names what was found, so the pizza is missing from it. The expected text shows the
  // 2.5 arepas as 2x, while the ticket further down carries 2.5X.
  EXPECT_EQ(auditoria(),
            "Luis|Cancelacion Producto Mesero|Cancelación de Producto por Mesero\nMesa: Mesa 4\nMesero: Luis\n"
            "Motivo: frío\nArtículos Cancelados:\n- 2x Arepa (Motivo: frío)\n- 1x Batido (Motivo: frío)\n");
  // Caracas is at −04:00 all year, so the offset can be fixed here whatever the date of the run.
  EXPECT_TRUE(std::regex_match(texto("SELECT fecha FROM Auditoria_Local"),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d-04:00)")));
  // An item without a line is only logged; the others in the same request still go through.
  EXPECT_THAT(log, HasSubstr("[MeseroSync] AVISO: No se encontró ítem a cancelar en Detalles_Pedido para comanda "
                             "Mesa 4 (prod: , nombre: Pizza)"));
  EXPECT_THAT(log, HasSubstr("[MeseroSync] Cancelación procesada con éxito: mesa Mesa 4, pedido P4, motivo: frío"));

  // The batido's station is a screen: a waiter's cancellation reaches
  // printers only.
  const auto t = tickets();
  // Stops here on a wrong count, since the next lines index t[0].
  ASSERT_EQ(t.size(), 1u);
  EXPECT_THAT(t[0], HasSubstr("NO PREPARAR"));
  EXPECT_THAT(t[0], HasSubstr("2.5X  AREPA"));
  EXPECT_TRUE(aPantalla.empty());
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Trabajos_Cocina"), 0);

  // The tables are refreshed once for the whole request, not once per item, and it is not
  // announced as a new order.
  EXPECT_EQ(eventos("mesas_actualizadas").size(), 1u);
  EXPECT_TRUE(eventos("comanda_recibida").empty());
  EXPECT_EQ(estadoSolicitud("c1"), "recibido||marcada");
  EXPECT_EQ(idsEnNube(), std::vector<std::string>{"P4"});
  const auto vivo = nube.filas("pos_cuentas_abiertas");
  ASSERT_EQ(vivo.size(), 1u);
  // The half arepa still counts as a line, so the live row is sent with three entries.
  EXPECT_EQ(vivo[0]["detalles"].size(), 3u);
}

// With no match the request still runs to its end. The total goes from the seeded 99 to 3.0, so it
// is recomputed even when no line changed; the audit row has an empty list, and no ticket is
// printed.
TEST_F(CancelacionMesero, SinNadaEncontradoTodoLoDemasOcurre) {
  cuenta({{"A", "Arepa", 1}});
  cancelar("c1", Json::array({itemMesero("Pizza", 1)}), "[CANCELACION]");
  procesar();
  EXPECT_EQ(lineasDe("P4"), std::vector<std::string>{"Arepa x1 -0.00 r1"});
  EXPECT_EQ(texto("SELECT total FROM Pedidos"), "3.0");
  EXPECT_THAT(auditoria(), testing::EndsWith("Motivo: Cancelado por mesero\nArtículos Cancelados:\n"));
  EXPECT_TRUE(tickets().empty());
  EXPECT_EQ(eventos("mesas_actualizadas").size(), 1u);
  EXPECT_EQ(estadoSolicitud("c1"), "recibido||marcada");
  EXPECT_EQ(idsEnNube(), std::vector<std::string>{"P4"});
}

// No cuenta() here, so Mesa 4 has no open order. The request is acknowledged all the same, or it
// would come back on every run.
TEST_F(CancelacionMesero, SinCuentaAbiertaSoloSeAcusa) {
  cancelar("c1", Json::array({itemMesero("Arepa", 1)}));
  const std::string log = procesar();
  EXPECT_THAT(log, HasSubstr("[MeseroSync] Cancelación recibida para mesa Mesa 4 ignorada: no hay pedido abierto en POS"));
  EXPECT_EQ(estadoSolicitud("c1"), "recibido||marcada");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Auditoria_Local"), 0);
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());
  EXPECT_TRUE(tickets().empty());
}

// Handed over again after its acknowledgement failed, a cancellation takes
// nothing more.
TEST_F(CancelacionMesero, UnaCancelacionEntregadaDosVecesCancelaUnaVez) {
  // Both ways of telling the cloud are cut, the acknowledgement route and the direct PATCH; with
  // one of them left, the request could be marked there and never be handed over twice.
  nube.fallar("POST", kRutaAcuseMesero, {.cortarConexion = true});
  nube.fallar("PATCH", "/rest/v1/comandas_mesero", {.cortarConexion = true});
  cuenta({{"A", "Arepa", 3}});
  cancelar("c1", Json::array({itemMesero("Arepa", 1, 0, "A")}));
  procesar();
  // The cloud still holds the request as waiting, so only what was recorded locally keeps this run
  // from taking a second arepa.
  procesar();
  EXPECT_EQ(lineasDe("P4"), std::vector<std::string>{"Arepa x2 -0.00 r1"});
  EXPECT_EQ(tickets().size(), 1u);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Auditoria_Local"), 1);
}

// A commit that fails leaves the request for a later run: nothing of it is
// kept, the cloud is not told, and the next run does it all once.
TEST_F(CancelacionMesero, UnaEscrituraFallidaQuedaParaLaSiguienteVuelta) {
  // A deferred key the audit row breaks: every statement runs, the COMMIT fails.
  sql("CREATE TABLE Obstaculo (padre TEXT REFERENCES Pedidos(id) DEFERRABLE INITIALLY DEFERRED)");
  // No order has the id 'no-existe', but a deferred key is checked at COMMIT, so the lines, the
  // total and the audit row are all written before the failure.
  sql("CREATE TRIGGER obstaculo_auditoria AFTER INSERT ON Auditoria_Local "
      "BEGIN INSERT INTO Obstaculo VALUES ('no-existe'); END");
  cuenta({{"A", "Arepa", 3}, {"C", "Cachapa", 1, 8}});
  cancelar("c1", Json::array({itemMesero("Arepa", 1, 0, "A"), itemMesero("Cachapa", 1, 0, "C")}));
  // A lambda, because the cloud's row is read anew before and after the successful run.
  const auto estadoEnNube = [this] { return nube.filas("comandas_mesero").at(0).value("estado", ""); };

  const std::string log = procesar();
  EXPECT_THAT(log, HasSubstr("[MeseroSync] Error guardando cancelación de mesa Mesa 4: "));
  EXPECT_THAT(log, HasSubstr("FOREIGN KEY constraint failed"));
  EXPECT_THAT(log, testing::Not(HasSubstr("Cancelación procesada con éxito")));
  EXPECT_EQ(lineasDe("P4"), (std::vector<std::string>{"Arepa x3 -0.00 r1", "Cachapa x1 -0.00 r1"}));
  // Still the seeded total: the recomputed one was rolled back with the lines.
  EXPECT_EQ(texto("SELECT total FROM Pedidos"), "99.0");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Auditoria_Local"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Trabajos_Cocina"), 0);
  EXPECT_EQ(estadoSolicitud("c1"), "pendiente||");
  // The acknowledgement must come after the commit. Sent earlier, the cloud would drop a
  // cancellation that was never stored.
  EXPECT_TRUE(nube.solicitudes("POST", kRutaAcuseMesero).empty());
  EXPECT_EQ(estadoEnNube(), "pendiente");
  EXPECT_TRUE(tickets().empty());
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());

  // Removing the trigger is the only change; the same request, not a new one, succeeds next.
  sql("DROP TRIGGER obstaculo_auditoria");
  EXPECT_THAT(procesar(), HasSubstr("[MeseroSync] Cancelación procesada con éxito: mesa Mesa 4, pedido P4"));
  EXPECT_EQ(lineasDe("P4"), std::vector<std::string>{"Arepa x2 -0.00 r1"});
  // Two arepas at 3; the cachapa is gone.
  EXPECT_EQ(texto("SELECT total FROM Pedidos"), "6.0");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Auditoria_Local"), 1);
  EXPECT_EQ(tickets().size(), 1u);
  EXPECT_EQ(estadoSolicitud("c1"), "recibido||marcada");
  EXPECT_EQ(nube.solicitudes("POST", kRutaAcuseMesero).size(), 1u);
  EXPECT_EQ(estadoEnNube(), "recibido");

  // Acknowledged, it is not handed over again.
  procesar();
  EXPECT_EQ(lineasDe("P4"), std::vector<std::string>{"Arepa x2 -0.00 r1"});
  EXPECT_EQ(nube.solicitudes("POST", kRutaAcuseMesero).size(), 1u);
}

// A plain TEST, as the function needs neither database nor cloud.
TEST(MotivoCancelacion, ElComentarioSinSusMarcas) {
  struct Caso {
    std::string comentario, motivo;
  };
  // Every [CANCELACION] and the exact word "Motivo:" are removed, then the ends are trimmed; if
  // nothing remains, the default reason is used. The lower-case "motivo: x" is kept whole, because
  // the match respects case.
  for (const auto& c : {Caso{"[CANCELACION]", "Cancelado por mesero"}, Caso{"[CANCELACION] Motivo: frío", "frío"},
                        Caso{" Motivo: [CANCELACION] quemado ", "quemado"}, Caso{"[CANCELACION] motivo: x", "motivo: x"},
                        Caso{"[CANCELACION][CANCELACION]Motivo:", "Cancelado por mesero"}})
    EXPECT_EQ(waiter::motivoCancelacion(c.comentario), c.motivo) << c.comentario;
}

TEST_F(CancelacionMesero, TextoHostilNoAmpliaLaBusquedaNiRompeNada) {
  // Starts with the name of a stored line, then mixes LIKE wildcards, quotes, control bytes and a
  // parenthesis, which is where the base name is cut. The loop lengthens it to at least 10 KiB.
  std::string hostil = "Arepa%_'\"(\x01\x1b[0m ; DROP TABLE Detalles_Pedido; --";
  while (hostil.size() < 10 * 1024) hostil += "%_'\"\x01";
  cuenta({{"A", "Arepa", 1}, {"X", "Arepa Grande", 1}});
  // The long text goes in as name, product id, waiter and reason. "%" alone and "_ (x)", whose
  // base name is "_", would match stored lines if they were used as patterns.
  solicitud("h1", Json::array({itemMesero(hostil, 1, 0, hostil), itemMesero("%", 1), itemMesero("_ (x)", 1)}),
            {{"mesa_identificador", "Mesa 4"}, {"mesero_nombre", hostil}, {"comentario_general", "[CANCELACION] " + hostil}});
  procesar();
  EXPECT_EQ(lineasDe("P4"), (std::vector<std::string>{"Arepa x1 -0.00 r1", "Arepa Grande x1 -0.00 r1"}));
  // The reason is stored whole, neither shortened nor cleaned of its control bytes.
  EXPECT_THAT(auditoria(), HasSubstr(hostil));
  EXPECT_EQ(estadoSolicitud("h1"), "recibido||marcada");
}

}  // namespace
}  // namespace tarvo::pruebas
