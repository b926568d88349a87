// The ESC/POS kitchen and cancellation tickets as whole byte strings at a
// fixed clock, the size rule, the "Apertura:" line of a reprint, and the
// tickets through a capture spooler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "printing/cola_app.h"
#include "printing/comandas/apertura.h"
#include "printing/comandas/comanda_escpos.h"
#include "printing/tests/comandas_entorno.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo {
namespace {

using pruebas::lineaComanda;
using namespace std::string_literals;
using namespace std::chrono_literals;

// 14/12/2026 21:38 UTC: 05:38 PM in Caracas.
const date::sys_seconds kAhora = date::sys_days{date::year{2026} / 12 / 14} + 21h + 38min;

// Each sequence spelt out here, apart from the code, so that a wrong
// constant there shows.
const std::string kInicio = "\x1B\x40\x1C\x2E\x1B\x74\x02"s;
const std::string kEnfasis = "\x1B\x45\x01\x1B\x47\x01"s;
// The s suffix matters wherever a sequence holds \x00: a plain literal turned into a string would
// stop at the first zero byte and the comparison would lose the rest.
const std::string kSinEnfasis = "\x1B\x45\x00\x1B\x47\x00"s;
const std::string kNegrita = "\x1B\x45\x01"s;
const std::string kSinNegrita = "\x1B\x45\x00"s;
const std::string kCentro = "\x1B\x61\x01"s;
const std::string kIzq = "\x1B\x61\x00"s;
// The band expected at scale 100. The size test puts other bands in this same place.
const std::string kNormal = "\x1B\x4D\x00\x1D\x21\x00"s;  // 95–110
const std::string kGrande = "\x1B\x21\x31"s;
const std::string kModoNormal = "\x1B\x21\x00"s;
const std::string kS = "--------------------------------\n";
// The last four bytes are the cut, which the test of outside texts relies on when it looks for it
// at size() - 4.
const std::string kFin = "\n\n\n\n\n\x1D\x56\x41\x03"s;

// The QR sequence with its surrounding alignment. The length field counts the text plus the three
// bytes sent just before it, low byte first: "7F3A|3.00" has 9 bytes, so n is 12 and the pair is
// 12, 0.
std::string qr(const std::string& t) {
  const auto n = t.size() + 3;
  return kCentro + "\x1D\x28\x6B\x04\x00\x31\x41\x32\x00"s + "\x1D\x28\x6B\x03\x00\x31\x43\x08"s +
         "\x1D\x28\x6B\x03\x00\x31\x45\x31"s + "\x1D\x28\x6B"s + char(n % 256) + char(n / 256) + "\x31\x50\x30"s + t +
         "\x1D\x28\x6B\x03\x00\x31\x51\x30"s + kIzq;
}

// A complete order that a test alters field by field before rendering. The station name is held
// twice, in estacion and in e, so a test about the name has to set both.
struct Ticket {
  Ticket() {
    cfg.zona_horaria = "America/Caracas";
    cfg.modo_operacion = "restaurante";
    estacion.Nombre = "Cocina";
    e.estacion = "Cocina";
    e.ordenId = "7f3a-b2";
    e.items = {lineaComanda("Café", 2)};
    e.mesa = "Mesa 4";
    e.mesero = "ana";
    e.ronda = 4;
  }
  // Renders without a database or a queue: the clock is kAhora and the opening time is handed in,
  // so the same fields give the same bytes on each run.
  std::string comanda(std::optional<std::string> apertura = std::nullopt) const {
    return ticketComandaEscPos(e, cfg, pc, estacion, kAhora, apertura);
  }
  // Takes no opening time, as a cancellation has no such line to fill.
  std::string cancelacion() const { return ticketCancelacionEscPos(e, cfg, pc, estacion, kAhora); }

  ConfigLocal cfg;
  PrinterConfig pc;
  EstacionImpresion estacion;
  EntradaComanda e;
};

// The kitchen ticket of Ticket() with its varying parts given.
std::string comandaEsperada(const std::string& banner, const std::string& etiqueta, bool conOrden,
                            const std::string& lineas = kEnfasis + "2X  CAFE\n", const std::string& bloque = "",
                            const std::string& qrTexto = "7F3A") {
  // Built in printing order. The item lines come with emphasis switched on and this helper
  // switches it off after them, so a caller whose last line is a note must leave emphasis on
  // again. Without an order, the order row disappears together with the QR code and its label.
  return kInicio + kEnfasis + kNormal + kCentro + "=== ORDEN: COCINA ===\n" + banner + kIzq + kS + kCentro + kGrande +
         "MESA 4\n" + kModoNormal + kNormal + kIzq + kS + "Mesero: ANA\n" + "14/12/26 05:38 PM " + etiqueta + "\n" +
         (conOrden ? "Orden:      7F3A\n" : "") + kS + lineas + kSinEnfasis + kS + bloque +
         (conOrden ? qr(qrTexto) + kCentro + "[ #7F3A ]\n" + kIzq : "") + kFin;
}

// Positive codes are the round itself and 0 counts as round 1. Below -2 the code carries a copied
// round: -6 gives 6 - 2 = 4. Each code runs with and without an order id, to show that the banner
// does not depend on it.
TEST(ComandaEscPos, CodigosDeRondaConYSinOrden) {
  struct {
    int64_t codigo;
    std::string banner, etiqueta;
  } casos[] = {
      {4, "", "[Ronda 4]"},
      {0, "", "[Ronda 1]"},
      {-1, kNegrita + "*** REIMPRESION ***\n" + kSinNegrita, "[Reimpresi\xA2n]"},
      {-2, kNegrita + "*** COPIA ***\n" + kSinNegrita, "[Copia]"},
      {-6, kNegrita + "-- RONDA 4 (COPIA) --\n" + kSinNegrita, "[Ronda 4 - Copia]"},
  };
  for (const auto& c : casos) {
    for (bool conOrden : {true, false}) {
      SCOPED_TRACE(std::to_string(c.codigo) + (conOrden ? " con orden" : " sin orden"));
      Ticket t;
      t.e.ronda = c.codigo;
      // An empty id is what makes a ticket one without an order.
      if (!conOrden) t.e.ordenId.clear();
      EXPECT_EQ(t.comanda(), comandaEsperada(c.banner, c.etiqueta, conOrden));
    }
  }
}

// The company zone never fails here: a name the database lacks goes
// through the fixed table, then "VET".
TEST(ComandaEscPos, HoraEnLaZonaDeLaEmpresa) {
  // From 21:38 UTC, Caracas is four hours behind, Bogota five, and Madrid one ahead in December.
  // None of these crosses midnight, so one date serves all cases. Lower case still finds Caracas
  // here, unlike on the drawn page, where the name must match exactly.
  struct {
    const char* zona;
    const char* hora;
  } casos[] = {{"America/Caracas", "05:38 PM"}, {"america/caracas", "05:38 PM"}, {"", "05:38 PM"},
               {"Marte/Olympus", "05:38 PM"},   {"America/Bogota", "04:38 PM"},  {"Europe/Madrid", "10:38 PM"}};
  for (const auto& c : casos) {
    Ticket t;
    t.cfg.zona_horaria = c.zona;
    const std::string linea = "14/12/26 "s + c.hora;
    // The search includes the label and the line feed, so the time must be directly followed by
    // the label and nothing else on that line.
    EXPECT_NE(t.comanda().find(linea + " [Ronda 4]\n"), std::string::npos) << c.zona;
    EXPECT_NE(t.cancelacion().find(linea + " [Cancelado]\n"), std::string::npos) << c.zona;
  }
}

// The opening time is printed as given, between the staff line and the time of printing. Both are
// needed on a reprint: the first tells when the order began, the second when this paper came out.
TEST(ComandaEscPos, AperturaAntesDeLaHora) {
  Ticket t;
  t.e.ronda = -1;
  const auto b = t.comanda("01/12/26 09:05 AM");
  EXPECT_NE(b.find("Mesero: ANA\nApertura:   01/12/26 09:05 AM\n14/12/26 05:38 PM [Reimpresi\xA2n]\n"),
            std::string::npos);
}

TEST(ComandaEscPos, BloquesDeCoordinacionYDeOtrasEstaciones) {
  // The literal is split after \xA3 because the next letters, c and a, are hexadecimal digits and
  // would be swallowed by the escape. The area is trimmed and capitalised, and a blank area leaves
  // no brackets at all.
  const std::string coordinacion = kCentro + kNegrita + "COORDINACION CON OTRAS AREAS:\n" + kSinNegrita + kIzq + kS +
                                   " - 1X MOJITO [BARRA]\n" +
                                   "      >> sin az\xA3"
                                   "car\n" +
                                   " - 0.5X PAN\n" + kS;
  // One line per station, trimmed and in capitals, between a single pair of bold switches. Blank
  // names are skipped.
  const std::string otras = kCentro + kNegrita + "*** LLEVA PRODUCTO DE BARRA ***\n" +
                            "*** LLEVA PRODUCTO DE PARRILLA ***\n" + kSinNegrita + kIzq + kS;
  // The note's second part holds only a space and must vanish. The half portion shows that
  // quantities are not rounded to whole numbers.
  const std::vector<ItemCoordinacion> lineas = {{lineaComanda("Mojito", 1, "sin azúcar\n \n"), " barra "},
                                                {lineaComanda("Pan", 0.5), "  "}};
  // When both lists are filled the coordination block wins, since it already names the other
  // areas. The same input lines serve two cases to make the two outputs comparable byte for byte.
  struct {
    const char* caso;
    std::vector<ItemCoordinacion> coordinacion;
    std::vector<std::string> otras;
    std::string bloque;
  } casos[] = {
      {"coordinación", lineas, {}, coordinacion},
      {"otras estaciones", {}, {" Barra", "  ", "parrilla"}, otras},
      {"ambas: sólo la coordinación", lineas, {"Barra"}, coordinacion},
      // Every name blank: the block still opens and closes.
      {"otras en blanco", {}, {" "}, kCentro + kNegrita + kSinNegrita + kIzq + kS},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Ticket t;
    t.e.coordinacion = c.coordinacion;
    t.e.otrasEstaciones = c.otras;
    // Compares the whole ticket, so a block in the wrong place fails just like a block with the
    // wrong text.
    EXPECT_EQ(t.comanda(), comandaEsperada("", "[Ronda 4]", true, kEnfasis + "2X  CAFE\n", c.bloque));
  }
}

// A comment is cut at line feeds, each part is trimmed, which also drops the carriage return, and
// blank parts are left out, so five pieces become two notes. Emphasis goes off before the first
// note and on again before the next item; without the second switch AREPA would print in plain
// type.
TEST(ComandaEscPos, ComentarioDeVariasPartes) {
  Ticket t;
  t.e.items = {lineaComanda("Café", 2, "sin azúcar\r\n\n   \n  leche aparte "), lineaComanda("Arepa", 1)};
  EXPECT_EQ(t.comanda(), comandaEsperada("", "[Ronda 4]", true,
                                         kEnfasis + "2X  CAFE\n" + kSinEnfasis +
                                             "    >> sin az\xA3"
                                             "car\n" +
                                             "    >> leche aparte\n" + kEnfasis + "1X  AREPA\n"));
}

// The delivery amount is appended to the QR text after a bar with two decimals, while the delivery
// line itself still prints in the table like the others.
TEST(ComandaEscPos, QrConElDelivery) {
  Ticket t;
  t.e.items = {lineaComanda("Café", 2), lineaComanda("Delivery", 1, "", 3)};
  EXPECT_EQ(t.comanda(),
            comandaEsperada("", "[Ronda 4]", true, kEnfasis + "2X  CAFE\n" + "1X  DELIVERY\n", "", "7F3A|3.00"));
  // "Envio $2.50" priced 0, twice.
  t.e.items = {lineaComanda("Envio $2.50", 2)};
  // With a price of 0 the amount comes from the name: 2.50 x 2 units = 5.00.
  EXPECT_NE(t.comanda().find(qr("7F3A|5.00") + kCentro + "[ #7F3A ]\n"), std::string::npos);
}

// The item's own comment is replaced by the cancelled mark, and emphasis stays on throughout the
// table. There is no QR code, and the order row has two spaces after its colon where the kitchen
// ticket has six, so the two expected strings cannot share a helper.
TEST(ComandaEscPos, TicketDeCancelacion) {
  Ticket t;
  t.cfg.modo_operacion = "general";  // the label stays "Mesero"
  t.e.items = {lineaComanda("Café", 2, "sin azúcar"), lineaComanda("Tequeños", 12)};
  t.e.otrasEstaciones = {"Barra"};
  const std::string esperado =
      kInicio + kNormal + kCentro + kNegrita + "================================\n" + "*** CANCELADO (COCINA) ***\n" +
      "*** NO PREPARAR ***\n" + "================================\n" + kSinNegrita + kIzq + kS + kCentro + kGrande +
      "MESA 4\n" + kModoNormal + kNormal + kIzq + kS + "Mesero: ANA\n" + "14/12/26 05:38 PM [Cancelado]\n" +
      "Orden:  7F3A\n" + kS + kEnfasis + "2X  CAFE\n" + "    >> CANCELADO\n" + "12X  TEQUE\xA5OS\n" +
      "    >> CANCELADO\n" + kSinEnfasis + kS + kCentro + kNegrita + "*** LLEVA PRODUCTO DE BARRA ***\n" + kSinNegrita +
      kIzq + kS + kFin;
  EXPECT_EQ(t.cancelacion(), esperado);
}

// The limit is inclusive: "Terraza Sur 123" is 15 bytes and prints large, one more digit and it
// prints in normal mode. An unassigned table leaves out the name and also its separator, so no
// double rule appears.
TEST(ComandaEscPos, MesaGrandeHasta15BytesYSinMesa) {
  struct {
    const char* mesa;
    std::string bloque;
  } casos[] = {
      {"Terraza Sur 123", kCentro + kGrande + "TERRAZA SUR 123\n" + kModoNormal + kNormal + kIzq + kS},
      {"Terraza Sur 1234", kCentro + kModoNormal + "TERRAZA SUR 1234\n" + kModoNormal + kNormal + kIzq + kS},
      // 15 characters but 16 bytes.
      {"Terraza Peñón 2", kCentro + kModoNormal + "TERRAZA PE\xA5ON 2\n" + kModoNormal + kNormal + kIzq + kS},
      {"Mesa: Sin asignar", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mesa);
    Ticket t;
    t.e.mesa = c.mesa;
    const auto b = t.comanda();
    // Cuts out what lies between the heading's closing rule and the staff line. There is no banner
    // in these tickets, so the first match is the right one. With no table block both positions
    // coincide and the slice is empty.
    const std::string antes = kIzq + kS, despues = "Mesero: ANA\n";
    const auto ini = b.find(antes) + antes.size();
    EXPECT_EQ(b.substr(ini, b.find(despues) - ini), c.bloque);
  }
}

// Both copies of the station name are blank, one empty and one of spaces, so the heading falls
// back to DESPACHO. "Caja" as staff is printed as an order taken at the till, under the label of
// the general mode.
TEST(ComandaEscPos, ModoVendedorEstacionVaciaYSinLineas) {
  Ticket t;
  t.cfg.modo_operacion = "general";
  t.estacion.Nombre = "";
  t.e.estacion = "  ";
  t.e.mesero = "Caja";
  t.e.items.clear();
  const auto b = t.comanda();
  EXPECT_NE(b.find("=== ORDEN: DESPACHO ===\n"), std::string::npos);
  EXPECT_NE(b.find("Vendedor: PEDIDO EN CAJA\n"), std::string::npos);
  // With no items the emphasis is still switched on and off between the rules, which keeps the
  // printer's state the same for what follows.
  EXPECT_NE(b.find(kS + kEnfasis + kSinEnfasis + kS), std::string::npos);
  EXPECT_NE(t.cancelacion().find("*** CANCELADO (DESPACHO) ***\n"), std::string::npos);
}

TEST(ComandaEscPos, ReglaDelTamano) {
  const std::string pequeno = "\x1B\x4D\x01\x1D\x21\x00"s, alto = "\x1B\x4D\x00\x1D\x21\x01"s,
                    grande = "\x1B\x4D\x00\x1D\x21\x11"s;
  // A positive station scale other than 100 decides, as 85 does against 140. At 100 or below zero
  // the kitchen scale is used if it is positive, so -20 with 150 gives 150, and if neither helps
  // the result is 100. The fourth column is the byte band that the scale must produce.
  struct {
    int64_t estacion, cocina;
    int64_t escala;
    std::string banda;
  } casos[] = {
      {100, 125, 125, alto},  {100, 115, 115, alto}, {100, 100, 100, kNormal}, {100, 0, 100, kNormal},
      {85, 140, 85, pequeno}, {0, 0, 100, kNormal},  {-20, 150, 150, grande},  {-20, -5, 100, kNormal},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.estacion) + "/" + std::to_string(c.cocina));
    // Checks the rule by itself first, so a failure tells a wrong scale from a wrong band.
    EXPECT_EQ(escalaComanda(c.estacion, c.cocina), c.escala);
    Ticket t;
    t.estacion.TamanoFuente = c.estacion;
    t.pc.tamano_fuente_cocina = c.cocina;
    // The band follows the start and is repeated after the table.
    const auto b = t.comanda();
    EXPECT_TRUE(b.starts_with(kInicio + kEnfasis + c.banda + kCentro));
    EXPECT_NE(b.find(kModoNormal + c.banda + kIzq), std::string::npos);
    // The cancellation has no emphasis switch ahead of the band, unlike the kitchen ticket.
    EXPECT_TRUE(t.cancelacion().starts_with(kInicio + c.banda + kCentro));
  }
}

TEST(ComandaEscPos, TextosDeFueraNoLlevanComandos) {
  Ticket t;
  // Drawer kick, cut, reset and DLE DC4 hidden in every outside text.
  const std::string veneno = "\x1B\x70\x00\x19\x19\x1D\x56\x41\x10\x14\x1B\x40"s;
  // The same bytes go into both holders of the name, so it does not matter which of them a ticket
  // reads.
  t.e.estacion = t.estacion.Nombre = "Cocina" + veneno;
  t.e.mesa = "M" + veneno;
  t.e.mesero = "ana" + veneno;
  // Placed before the hyphen, since only that part of the id reaches the paper and the QR code.
  t.e.ordenId = "7f3a" + veneno + "-x";
  t.e.items = {lineaComanda("Café" + veneno, 1, "uno" + veneno + "\ndos")};
  t.e.coordinacion = {{lineaComanda("Mojito" + veneno, 1, veneno), "Barra" + veneno}};
  // The kitchen ticket leaves these out because it has coordination lines; the cancellation is the
  // one that prints them.
  t.e.otrasEstaciones = {"Barra" + veneno};
  for (const auto& b : {t.comanda(), t.cancelacion()}) {
    EXPECT_EQ(b.find("\x1B\x70"), std::string::npos);
    EXPECT_EQ(b.find("\x10\x14"), std::string::npos);
    // The last occurrence being at position 0 proves there is only one.
    EXPECT_EQ(b.rfind("\x1B\x40"), 0u);           // only the layout's own reset
    EXPECT_EQ(b.find("\x1D\x56"), b.size() - 4);  // only the final cut
  }
  // The text around the removed bytes must survive: dropping the whole note would also pass the
  // checks above.
  EXPECT_NE(t.comanda().find("    >> uno"), std::string::npos);
}

// An App with an in-memory database and a capture queue that knows one printer, "cocina". The
// constructor uses EXPECT because the ASSERT macros return from the function and cannot be used
// there.
struct ConBase {
  ConBase() {
    auto db = bd::InitDB(":memory:");
    EXPECT_TRUE(db) << (db ? "" : db.error().mensaje);
    app.fijarDb(*db);
    app.estado<ColaDeApp>().cola = &captura.cola;
  }
  // Stores the date as plain text without checking it, which lets the tests save empty and
  // unreadable dates. A failed ASSERT here leaves only this helper, not the calling test.
  void pedido(const std::string& id, const std::string& fecha) {
    auto r = app.db()->ejecutar(
        "INSERT INTO Pedidos (id, usuario_id, total, tipo, estado, fecha_creacion) VALUES (?, 'sistema', 0, "
        "'mesa', 'abierto', ?)",
        {id, fecha});
    ASSERT_TRUE(r) << r.error().mensaje;
  }
  // Declared before app, so the queue that app points to is destroyed after it.
  pruebas::Captura captura{{"cocina"}};
  App app{nullptr, nullptr};
};

TEST(ComandaApertura, DelPedidoGuardado) {
  // A stored time with no offset is read as UTC: 13:05 becomes 09:05 in Caracas, the same instant
  // as the row written with -04:00.
  ConBase b;
  b.pedido("utc", "2026-12-01 13:05:00");
  b.pedido("offset", "2026-12-01T09:05:00-04:00");
  b.pedido("vacia", "");
  b.pedido("ilegible", "ayer");
  // No date, a date that cannot be read and an unknown order all give no line rather than an
  // error, so a reprint is not lost over it.
  struct {
    const char* id;
    std::optional<std::string> linea;
  } casos[] = {
      {"utc", "01/12/26 09:05 AM"}, {"offset", "01/12/26 09:05 AM"}, {"vacia", std::nullopt},
      {"ilegible", std::nullopt},   {"no-existe", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(aperturaPedido(b.app, c.id, "America/Caracas"), c.linea) << c.id;
  // Another company zone reads the same instants at its own hour.
  EXPECT_EQ(aperturaPedido(b.app, "offset", "America/Bogota"), "01/12/26 08:05 AM");
}

// An App without a database behaves like an order that was not found.
TEST(ComandaApertura, SinBaseNoHayLinea) {
  App app{nullptr, nullptr};
  EXPECT_EQ(aperturaPedido(app, "x", ""), std::nullopt);
}

// Here the opening time is looked up from the order id, not handed in as in Ticket. The three
// prints follow a fixed order because raw(1), raw(2) and raw(3) number the jobs as they arrive.
TEST(ComandaEscPos, ImprimeUnDocumentoPorLaCola) {
  ConBase b;
  b.pedido("7f3a-b2", "2026-12-01 13:05:00");
  Ticket t;
  auto r = imprimirComandaEstacionRaw(b.app, "cocina", "7f3a-b2", t.e.items, -1, t.cfg, t.pc, t.estacion, {}, "Mesa 4",
                                      "ana", {});
  ASSERT_TRUE(r) << r.error().mensaje;
  const auto raw = b.captura.raw(1);
  EXPECT_NE(raw.find("Apertura:   01/12/26 09:05 AM\n"), std::string::npos);
  EXPECT_EQ(b.captura.documento(1)["printer"], "cocina");
  ASSERT_TRUE(imprimirComandaCancelacionEstacionRaw(b.app, "cocina", "7f3a-b2", t.e.items, t.cfg, t.pc, t.estacion,
                                                    "Mesa 4", "ana", {}));
  EXPECT_TRUE(b.captura.raw(2).starts_with(kInicio + kNormal));
  // Round 1 of a stored order: no "Apertura:".
  ASSERT_TRUE(
      imprimirComandaEstacionRaw(b.app, "cocina", "7f3a-b2", t.e.items, 1, t.cfg, t.pc, t.estacion, {}, "", "", {}));
  EXPECT_EQ(b.captura.raw(3).find("Apertura:"), std::string::npos);
}

// The ticket functions must pass on the queue's message as it is, with no prefix of their own,
// unlike the drawn pages, which add the station and printer.
TEST(ComandaEscPos, ErroresDelEnvioSinCambios) {
  ConBase b;
  Ticket t;
  auto vacia = imprimirComandaEstacionRaw(b.app, "", "1", t.e.items, 1, t.cfg, t.pc, t.estacion, {}, "", "", {});
  ASSERT_FALSE(vacia);
  EXPECT_EQ(vacia.error().mensaje, "no hay impresora configurada");
  auto c = imprimirComandaCancelacionEstacionRaw(b.app, "", "1", t.e.items, t.cfg, t.pc, t.estacion, "", "", {});
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().mensaje, "no hay impresora configurada");
  // A second queue whose writes to "cocina" are made to fail. It replaces the one set by ConBase
  // for the rest of the test.
  auto otra =
      impresion::ColaCaptura({b.captura.dir.ruta(), {"cocina"}, impresion::analizarFallosCaptura("cocina:write")});
  b.app.estado<ColaDeApp>().cola = &otra;
  // The same failure without a ticket supplies the expected message, so the test does not depend
  // on its wording.
  auto directa = otra.imprimirRaw("cocina", "x");
  auto viaTicket =
      imprimirComandaEstacionRaw(b.app, "cocina", "1", t.e.items, 1, t.cfg, t.pc, t.estacion, {}, "", "", {});
  ASSERT_FALSE(viaTicket);
  ASSERT_FALSE(directa);
  EXPECT_EQ(viaTicket.error().mensaje, directa.error().mensaje);
}

}  // namespace
}  // namespace tarvo
