// A waiter's order through the intake with the real round handler: the
// account it opens or extends, the kitchen tickets, the customer, the
// follow-ups and a request handed over again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "waiter/manejadores/ronda.h"
#include "waiter/tests/mesero_entorno.h"

namespace tarvo::pruebas {
namespace {

using testing::HasSubstr;
using testing::Not;

// Puts waiter requests in the test cloud, runs the intake with procesar, and compares the local
// tables, the request's state, the events, the cloud's log and the captured tickets. A round is
// saved in one transaction, then marked, acknowledged and printed; some tests break that path at
// one point to see what the next run repeats. Accounts are counted through unicaCuenta, whose
// empty answer also reveals a duplicate, so tests with several cases empty Pedidos before each
// one. The note reader is tested alone, without the environment.
class RondaDeMesero : public EntornoMesero {
 protected:
  // The one open account's id ("" when there is not exactly one).
  std::string unicaCuenta() {
    if (contar("SELECT COUNT(*) FROM Pedidos") != 1) return "";
    return texto("SELECT id FROM Pedidos");
  }
};

TEST_F(RondaDeMesero, UnaRondaSinCuentaAbreLaMesaYSeAcusa) {
  solicitud("c1", Json::array({itemMesero("Arepa", 2, 3, "A")}), {{"comentario_general", "sin sal"}});
  const std::string log = procesar();

  const std::string id = unicaCuenta();
  ASSERT_FALSE(id.empty());
  // The total is 2 x 3 = 6.0, and the general comment is kept as the account's note as well as on
  // the line checked below.
  EXPECT_EQ(texto("SELECT nombre_eventual || '|' || mesa_identificador || '|' || usuario_id || '|' || "
                  "IFNULL(nota, '') || '|' || estado || '|' || total FROM Pedidos"),
            "Mesa 12|Mesa 12|mesero-m1|sin sal|abierto|6.0");
  EXPECT_EQ(lineasDe(id), std::vector<std::string>{"Arepa x2 -0.00 r1"});
  EXPECT_EQ(texto("SELECT notas FROM Detalles_Pedido"), "Nota: sin sal");
  // The three parts are the request's state, the account it was linked to and its handled mark.
  // They need not change together, as a failed acknowledgement shows.
  EXPECT_EQ(estadoSolicitud("c1"), "recibido|" + id + "|marcada");
  EXPECT_EQ(nube.solicitudes("POST", kRutaAcuseMesero).size(), 1u);
  EXPECT_THAT(log, HasSubstr("[MeseroSync] Comanda c1 → pedido " + id + " (mesa Mesa 12)"));

  const auto recibidas = eventos("comanda_recibida");
  ASSERT_EQ(recibidas.size(), 1u);
  EXPECT_EQ(recibidas[0], (nlohmann::json{{"id", "c1"}, {"pedido_id", id}, {"mesa_identificador", "Mesa 12"},
                                          {"mesero_nombre", "Luis"}, {"cliente_nombre", ""}, {"es_sovantela", false}}));
  EXPECT_EQ(eventos("mesas_actualizadas").size(), 1u);
  // The new account reaches the cloud in the same run, with no further call.
  EXPECT_EQ(idsEnNube(), std::vector<std::string>{id});

  const auto t = tickets();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_THAT(t[0], HasSubstr("AREPA"));
  EXPECT_THAT(t[0], HasSubstr("[Ronda 1]"));
  EXPECT_TRUE(aPantalla.empty());
}

// The acknowledgement never reaches the cloud, which hands the request over
// again each run: the round is saved and printed once.
TEST_F(RondaDeMesero, UnaSolicitudEntregadaTresVecesEsUnaSolaRonda) {
  nube.fallar("POST", kRutaAcuseMesero, {.cortarConexion = true});
  // Both ways of changing the request in the cloud are cut; with only the POST failing, a PATCH
  // could still set it as received.
  nube.fallar("PATCH", "/rest/v1/comandas_mesero", {.cortarConexion = true});
  solicitud("c1", Json::array({itemMesero("Arepa", 2, 3, "A")}));
  for (int i = 0; i < 3; ++i) procesar();

  const std::string id = unicaCuenta();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(lineasDe(id), std::vector<std::string>{"Arepa x2 -0.00 r1"});
  EXPECT_EQ(tickets().size(), 1u);
  EXPECT_EQ(eventos("comanda_recibida").size(), 1u);
  // Each run tries the acknowledgement again, although the round itself is not repeated.
  EXPECT_EQ(nube.solicitudes("POST", kRutaAcuseMesero).size(), 3u);
  // The link and the mark were stored in spite of the failed acknowledgement; only the state lags
  // behind.
  EXPECT_EQ(estadoSolicitud("c1"), "pendiente|" + id + "|marcada");

  nube.quitarFallas();
  // With the cloud answering again, one more run completes the acknowledgement and adds no line.
  procesar();
  EXPECT_EQ(estadoSolicitud("c1"), "recibido|" + id + "|marcada");
  EXPECT_EQ(lineasDe(id).size(), 1u);
}

// The live copy leaves once per round, after the table and the note are
// stored, and the request is marked handled before the kitchen prints.
TEST_F(RondaDeMesero, LaCopiaEnVivoSaleUnaVezConLaMesaYLaNota) {
  solicitud("c1", Json::array({itemMesero("Arepa", 1, 3, "A")}),
            {{"mesa_identificador", "Terraza 3"}, {"comentario_general", "sin sal"}});
  procesar();
  const std::string id = unicaCuenta();
  ASSERT_FALSE(id.empty());
  const auto copias = nube.solicitudes("POST", "/rest/v1/pos_cuentas_abiertas");
  ASSERT_EQ(copias.size(), 1u);
  const auto fila = Json::parse(copias[0].cuerpo, nullptr, false);
  EXPECT_EQ(fila.value("numero_documento", ""), "Terraza 3") << copias[0].cuerpo;
  // These checks must come before the access below: reading a missing key of a const object, or
  // the first element of an empty array, is undefined.
  ASSERT_TRUE(fila.contains("detalles") && fila["detalles"].is_array() && !fila["detalles"].empty());
  EXPECT_EQ(fila["detalles"][0].value("mesa_id", ""), "Terraza 3");
  EXPECT_EQ(texto("SELECT IFNULL(nota, '') FROM Pedidos WHERE id = '" + id + "'"), "sin sal");
  EXPECT_EQ(estadoSolicitud("c1"), "recibido|" + id + "|marcada");
}

TEST_F(RondaDeMesero, ElNombreDeLaCuentaYSuMesa) {
  struct Caso {
    std::string mesa, mesero, cliente;
    bool cuentaAbierta;
    std::string nombre, mesaGuardada;
    bool sovantela;
  };
  // An unassigned table is stored as empty and the account takes the customer's name. "Pedido 55"
  // from the Sovantela waiter gets no "Mesa" before it and is told as such in the event.
  const Caso casos[] = {
      {"12", "Luis", "", false, "Mesa 12", "12", false},
      {"Mesa 12", "Luis", "", false, "Mesa 12", "Mesa 12", false},
      {"sin asignar", "Luis", "Ana", false, "Ana", "", false},
      {"delivery norte", "Luis", "Ana", false, "delivery norte - Ana", "delivery norte", false},
      {"Terraza", "Luis", "Terraza", false, "Mesa Terraza", "Terraza", false},
      {"Barra 3", "Luis", "Luis", false, "Mesa Barra 3 - Luis", "Barra 3", false},
      {"7", "Luis", "Pedro", true, "Mesa 7 - Ana", "7", false},
      {"Pedido 55", "Sovantela Bot", "", false, "Pedido 55", "Pedido 55", true},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mesa + " / " + c.cliente);
    sql("DELETE FROM Pedidos");
    // This account has no table stored; the 7 appears only in its name. The request for table 7
    // must still find it, keep "Mesa 7 - Ana" although the customer is now Pedro, and fill in the
    // table.
    if (c.cuentaAbierta) pedido({.id = "P7", .mesa = "", .nombre = "Mesa 7 - Ana", .fecha = "-1 hours"});
    // A request already handled is not filed again, so each case needs a new id.
    const std::string id = "n" + std::to_string(++n);
    solicitud(id, Json::array({itemMesero("Arepa", 1, 3, "A")}),
              {{"mesa_identificador", c.mesa}, {"mesero_nombre", c.mesero}, {"cliente_nombre", c.cliente}});
    procesar();
    const std::string cuenta = unicaCuenta();
    ASSERT_FALSE(cuenta.empty());
    if (c.cuentaAbierta) {
      // One account is not proof enough: it must be the one that was open, not a new one.
      EXPECT_EQ(cuenta, "P7");
    }
    EXPECT_EQ(texto("SELECT nombre_eventual || '|' || IFNULL(mesa_identificador, '') FROM Pedidos"),
              c.nombre + "|" + c.mesaGuardada);
    // Events pile up over the cases, so the last one is this case's.
    EXPECT_EQ(eventos("comanda_recibida").back()["es_sovantela"], c.sovantela);
  }
}

// A sent line keeps its round; one saved without sending goes out with the
// waiter's round, beside the new line, with the copies the note asks for.
TEST_F(RondaDeMesero, LasLineasGuardadasConservanSuEstadoDeCocina) {
  pedido({.id = "P4", .mesa = "Mesa 4", .nombre = "Mesa 4", .fecha = "-1 hours"});
  sql("UPDATE Pedidos SET propina = 2 WHERE id = 'P4'");
  linea("P4", "A", "Arepa", 1, 3);
  // The 0 in impreso_cocina is what makes this line unsent, so it joins the next round.
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
      "impreso_cocina) VALUES ('sin-enviar', 'P4', 'B', 'Jugo', 1, 5, 0)");
  // The tip of 0 must not erase the stored 2. The first copies marker sets the number of tickets.
  solicitud("c1", Json::array({itemMesero("Cachapa", 1, 8, "C")}),
            {{"mesa_identificador", "Mesa 4"}, {"propina", 0}, {"comentario_general", "[COPIAS:2] sin hielo [COPIAS:1]"}});
  procesar();

  EXPECT_EQ(lineasDe("P4"), (std::vector<std::string>{"Arepa x1 -0.00 r1", "Jugo x1 -0.00 r2", "Cachapa x1 -0.00 r2"}));
  // 3 + 5 + 8 = 16, with the tip kept apart. The second marker stays in the note because its text
  // differs from the first.
  EXPECT_EQ(texto("SELECT total || '|' || propina || '|' || nota FROM Pedidos WHERE id = 'P4'"),
            "16.0|2.0|sin hielo [COPIAS:1]");
  const auto t = tickets();
  ASSERT_EQ(t.size(), 2u) << "two copies";
  for (const auto& ticket : t) {
    EXPECT_THAT(ticket, HasSubstr("JUGO"));
    EXPECT_THAT(ticket, HasSubstr("CACHAPA"));
    // The Arepa went to the kitchen in round 1; printing it again would have it cooked twice.
    EXPECT_THAT(ticket, Not(HasSubstr("AREPA")));
  }
  EXPECT_THAT(t[0], HasSubstr("[Ronda 2]"));
  EXPECT_THAT(t[1], HasSubstr("[Ronda 2 - Copia]"));
}

TEST_F(RondaDeMesero, LaNotaVaSoloEnLaPrimeraLineaYUnaVez) {
  struct Caso {
    std::string comentario, primera, esperadas;
  };
  // The general comment goes below the first line's own note, unless that note already contains it
  // in any case: "SIN SAL por favor" takes nothing more. A blank comment adds nothing, and the
  // second line keeps its own note throughout.
  const Caso casos[] = {
      {"sin sal", "", "Nota: sin sal|bien tostada"},
      {"sin sal", "doble queso", "doble queso\nNota: sin sal|bien tostada"},
      {"sin sal", "SIN SAL por favor", "SIN SAL por favor|bien tostada"},
      {"  ", "", "|bien tostada"},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.primera);
    sql("DELETE FROM Pedidos");
    // Same product and price on both lines, yet they must stay two rows because their notes
    // differ.
    solicitud("nota" + std::to_string(++n),
              Json::array({itemMesero("Cachapa", 1, 8, "C", c.primera), itemMesero("Cachapa", 1, 8, "C", "bien tostada")}),
              {{"comentario_general", c.comentario}});
    procesar();
    // group_concat skips nulls, so without IFNULL a first line with no note would vanish from the
    // result instead of leaving its empty place before the bar.
    EXPECT_EQ(texto("SELECT group_concat(IFNULL(notas, ''), '|') FROM (SELECT notas FROM Detalles_Pedido ORDER BY rowid)"),
              c.esperadas);
  }
}

TEST(NotaRonda, LasCopiasYLasMarcasQueSeQuitan) {
  struct Caso {
    std::string comentario, referencia, nota;
    int copias;
  };
  // The first copies marker gives the number, and that exact text is removed wherever it repeats:
  // two [COPIAS:1] both go, but after [COPIAS:2] a [COPIAS:1] stays. The account marker is
  // removed, also everywhere, only if it names the given reference, so P9 stays when the reference
  // is P4. Lower case is plain text, and no marker means 0 copies.
  for (const auto& c : {Caso{"[COPIAS:2] sin hielo [COPIAS:1]", "", "sin hielo [COPIAS:1]", 2},
                        Caso{" [COPIAS:1] sin hielo [COPIAS:1] ", "", "sin hielo", 1},
                        Caso{"sin hielo", "", "sin hielo", 0},
                        Caso{"[CUENTA_ID:P4] sin hielo [COPIAS:2] [CUENTA_ID:P4]", "P4", "sin hielo", 2},
                        Caso{"[CUENTA_ID:P9] sin hielo", "P4", "[CUENTA_ID:P9] sin hielo", 0},
                        Caso{"[copias:2]", "", "[copias:2]", 0}}) {
    const auto r = waiter::leerNotaRonda(c.comentario, c.referencia);
    EXPECT_EQ(r.nota, c.nota) << c.comentario;
    EXPECT_EQ(r.copias, c.copias) << c.comentario;
  }
}

TEST_F(RondaDeMesero, ElClienteSeEncuentraSeCompletaOSeRegistra) {
  // The first name is just a label around the document number, so a real one may replace it. The
  // two Anas differ only in case and blanks, which makes that name ambiguous.
  sql("INSERT INTO Clientes (id, nombre, rif_cedula, telefono) VALUES ('generico', 'Cliente 12345678', '12345678', ''), "
      "('pedro', 'Pedro', '9999999', '0400'), ('ana1', 'Ana', '', ''), ('ana2', ' ana ', '', ''), "
      "('luisa', 'Luisa', '', '')");
  struct Caso {
    std::string cliente, clienteId, nombre, telefono;
  };
  // María finds her row by the digits of the document and completes its name and phone. Juan's
  // document belongs to Pedro, whose stored name and phone are kept. LUISA matches by name
  // whatever the case, and the stored spelling stays.
  const Caso casos[] = {
      {"María - CI/NIT: V-12.345.678 - Tel: 0412", "generico", "María", "0412"},
      {"Juan - CI/NIT: 9.999.999", "pedro", "Pedro", "0400"},
      {"Ana", "", "", ""},  // two customers of that name: none linked
      {"LUISA", "luisa", "Luisa", ""},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cliente);
    sql("DELETE FROM Pedidos");
    solicitud("cli" + std::to_string(++n), Json::array({itemMesero("Arepa", 1, 3, "A")}), {{"cliente_nombre", c.cliente}});
    procesar();
    EXPECT_EQ(texto("SELECT IFNULL(cliente_id, '') FROM Pedidos"), c.clienteId);
    if (!c.clienteId.empty()) {
      EXPECT_EQ(texto("SELECT nombre || '|' || telefono FROM Clientes WHERE id = ?", {c.clienteId}),
                c.nombre + "|" + c.telefono);
    }
  }
  // Still the five seeded rows: even the ambiguous Ana was left unlinked rather than registered
  // again.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Clientes"), 5);

  // A document stored with its check digit after a hyphen is never found by
  // its digits: each request registers another customer.
  std::vector<std::string> nuevos;
  for (int vez = 0; vez < 2; ++vez) {
    sql("DELETE FROM Pedidos");
    solicitud("nuevo" + std::to_string(vez), Json::array({itemMesero("Arepa", 1, 3, "A")}),
              {{"cliente_nombre", "Ana Pérez - CI/NIT: 555-1 - Tel: 0414"}});
    const std::string log = procesar();
    const std::string id = texto("SELECT cliente_id FROM Pedidos");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(texto("SELECT nombre || '|' || rif_cedula || '|' || telefono FROM Clientes WHERE id = ?", {id}),
              "Ana Pérez|555-1|0414");
    EXPECT_THAT(log, HasSubstr("[MeseroSync] Cliente nuevo registrado localmente: Ana Pérez (CI: 555-1, ID: " + id + ")"));
    nuevos.push_back(id);
  }
  EXPECT_NE(nuevos[0], nuevos[1]);
  // The five seeded customers plus one for each of the two requests.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Clientes"), 7);
  // Registering a customer from a round is local only: nothing is queued for the cloud.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox WHERE entidad LIKE '%clientes%'"), 0);
}

// The save fails as one transaction: nothing is linked, marked, acknowledged
// or told, and the next run files the round in full.
TEST_F(RondaDeMesero, UnaRondaQueNoSeGuardaQuedaPendienteYSeReintenta) {
  // The trigger aborts the insert of the account inside the save, and its message has to reach the
  // log.
  sql("CREATE TRIGGER sin_disco BEFORE INSERT ON Pedidos BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  solicitud("c1", Json::array({itemMesero("Arepa", 2, 3, "A")}));
  const std::string log = procesar();
  EXPECT_THAT(log, HasSubstr("[MeseroSync] Error guardando comanda c1: "));
  EXPECT_THAT(log, HasSubstr("disco lleno"));
  // Both the link and the mark are empty; either one left behind could make the next run take the
  // round as done.
  EXPECT_EQ(estadoSolicitud("c1"), "pendiente||");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 0);
  EXPECT_TRUE(nube.solicitudes("POST", kRutaAcuseMesero).empty());
  EXPECT_TRUE(eventos("comanda_recibida").empty());
  EXPECT_TRUE(eventos("mesas_actualizadas").empty());
  EXPECT_TRUE(tickets().empty());

  sql("DROP TRIGGER sin_disco");
  // The request is not sent again by the test: still pending in the cloud, it is handed over once
  // more.
  procesar();
  const std::string id = unicaCuenta();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(estadoSolicitud("c1"), "recibido|" + id + "|marcada");
  EXPECT_EQ(tickets().size(), 1u);
}

// Waiter text is stored as text and printed with its control bytes as
// blanks; quotes and LIKE characters change nothing else.
TEST_F(RondaDeMesero, TextoHostilSeGuardaComoTextoYSeImprimeSinControles) {
  // The X also ends the \x1b escape; a hex digit in its place would be read as part of it. The
  // loop below grows the text past 10 KiB with quotes, LIKE characters and control bytes.
  std::string hostil = "Plato\x07\x1bX '\"%_ ; DROP TABLE Pedidos; --";
  while (hostil.size() < 10 * 1024) hostil += "%_'\"\x01";
  // The same text goes in as product, line note, table, comment and customer, so every stored
  // field meets it.
  solicitud("h1", Json::array({itemMesero(hostil, 1, 2, "", hostil)}),
            {{"mesa_identificador", hostil}, {"comentario_general", hostil}, {"cliente_nombre", hostil}});
  procesar();
  const std::string id = unicaCuenta();
  ASSERT_FALSE(id.empty());
  // The stored text is complete, control bytes included; they are replaced only when printing.
  EXPECT_EQ(texto("SELECT nombre_producto FROM Detalles_Pedido"), hostil);
  EXPECT_EQ(texto("SELECT mesa_identificador FROM Pedidos"), hostil);
  EXPECT_EQ(estadoSolicitud("h1"), "recibido|" + id + "|marcada");
  const auto t = tickets();
  ASSERT_EQ(t.size(), 1u);
  // Two blanks stand where the two control bytes were, and the name is printed in capitals.
  EXPECT_THAT(t[0], HasSubstr("PLATO  X"));
  EXPECT_THAT(t[0], Not(HasSubstr("\x07")));
}

}  // namespace
}  // namespace tarvo::pruebas
