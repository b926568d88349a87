// The receipt and pre-bill as ESC/POS bytes, compared whole with a fixed
// clock: the lines block alone for every currency word and paper, then
// whole documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/escpos/qr.h"
#include "printing/recibos/moneda_ticket.h"
#include "printing/recibos/ticket_escpos.h"
#include "printing/tests/recibos_entorno.h"

namespace tarvo {
namespace {

using pruebas::lineaVenta;
using namespace std::string_literals;
using pos::ItemCarrito;

// Assembles expected printer output from command fragments and compares it with what the ticket
// builders return. The first test feeds escribirItemsYTotalesESCPOS alone at 48 and 32 columns;
// the others pass sale data, company settings and printer settings through ticketESCPOS.
// reciboCompleto and precuentaMesa return fresh data on each call, so a test can change its copy
// without affecting another. Where a whole document would hide the point, the later tests search
// for fragments instead.
const std::string kInicio = "\x1B\x40\x1C\x2E\x1B\x74\x02\x1B\x45\x01\x1B\x47\x01"s;
// ESC M selects the font and GS ! 0 the single character size. The s suffix is needed here: the
// sequence holds zero bytes, and a plain C string would end at the first one.
const std::string kNormal = "\x1B\x4D\x00\x1D\x21\x00"s;
const std::string kPequeno = "\x1B\x4D\x01\x1D\x21\x00"s;
const std::string kCentro = "\x1B\x61\x01"s;
const std::string kIzq = "\x1B\x61\x00"s;
const std::string kBold = "\x1B\x45\x01"s;
const std::string kSinBold = "\x1B\x45\x00"s;
const std::string kFin = "\n\n\n\n\n\x1D\x56\x41\x03"s;
const std::string kFecha = "Fecha:     14/12/2026 09:38 PM\n";

// Gaps are the paper width less both texts. At 48 columns "  2 x 10,00 $" takes 13 and "20,00 $"
// takes 7, leaving sp(28); at 32 columns the same line leaves sp(12).
std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string sep(int w) { return std::string(static_cast<std::size_t>(w), '-') + "\n"; }

std::tm relojFijo() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 11 is December. Hour 21 must print as 09 PM to
  // match kFecha.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 14;
  t.tm_hour = 21;
  t.tm_min = 38;
  return t;
}

// Prices and total are in dollars whatever moneda says; the bolívar figures are worked out from
// the rate passed in the loop. w is the paper width in columns.
struct CasoBloque {
  const char* nombre;
  std::string moneda;
  int w;
  std::vector<ItemCarrito> lineas;
  double total;
  std::string esperado;
};

TEST(RecibosESCPOS, BloqueDeLineasYTotales) {
  const std::vector<ItemCarrito> cafe{lineaVenta("Café", 2, 10)};
  const std::string usd48 = "CAFE\n  2 x 10,00 $" + sp(28) + "20,00 $\n\n" + sep(48) + "Articulos: 2\n" + sep(48) +
                            kBold + "TOTAL:" + sp(35) + "20,00 $\n" + kSinBold + sep(48) + "\n";
  const std::string bs48 = "CAFE\n  2 x 400,00 Bs" + sp(24) + "800,00 Bs\n\n" + sep(48) + "Articulos: 2\n" +
                           sep(48) + kBold + "TOTAL:" + sp(33) + "800,00 Bs\n" + kSinBold + sep(48) + "\n";
  // With both currencies, the bolívar amount takes its own right-aligned line: "800,00 Bs" is 9
  // characters, so 39 blanks precede it. TOTAL is repeated once per currency.
  const std::string ambos48 = "CAFE\n  2 x 10,00 $" + sp(28) + "20,00 $\n" + sp(39) + "800,00 Bs\n\n" + sep(48) +
                              "Articulos: 2\n" + sep(48) + kBold + "TOTAL:" + sp(35) + "20,00 $\n" + "TOTAL:" +
                              sp(33) + "800,00 Bs\n" + kSinBold + sep(48) + "\n";
  const std::string usd32 = "CAFE\n  2 x 10,00 $" + sp(12) + "20,00 $\n\n" + sep(32) + "Articulos: 2\n" + sep(32) +
                            kBold + "TOTAL:" + sp(19) + "20,00 $\n" + kSinBold + sep(32) + "\n";
  const std::string bs32 = "CAFE\n  2 x 400,00 Bs" + sp(8) + "800,00 Bs\n\n" + sep(32) + "Articulos: 2\n" + sep(32) +
                           kBold + "TOTAL:" + sp(17) + "800,00 Bs\n" + kSinBold + sep(32) + "\n";
  const std::string ambos32 = "CAFE\n  2 x 10,00 $" + sp(12) + "20,00 $\n" + sp(23) + "800,00 Bs\n\n" + sep(32) +
                              "Articulos: 2\n" + sep(32) + kBold + "TOTAL:" + sp(19) + "20,00 $\n" + "TOTAL:" +
                              sp(17) + "800,00 Bs\n" + kSinBold + sep(32) + "\n";
  // With "ñx" added the name is 32 bytes long. The expected cut after 30 bytes falls between the
  // two bytes of ñ, and the broken half must print as one blank, not as a stray byte.
  const std::string largo29(29, 'A');
  // An empty currency word means dollars and an unknown one means both; "USD" counts as unknown
  // because case matters. A discount is capped at the line's amount: 5 less 8 prints 0,00 with a
  // discount of -5,00. A return has no such floor and keeps -7,00. The subtotal appears when it
  // clearly exceeds the total: 17.004 against 17 prints none, while 20 against 17 prints SUBTOTAL
  // and a discount of 3, even with no line discount.
  const std::vector<CasoBloque> casos{
      {"usd 80 mm", "usd", 48, cafe, 20, usd48},
      {"bs 80 mm", "bs", 48, cafe, 20, bs48},
      {"ambos 80 mm", "ambos", 48, cafe, 20, ambos48},
      {"vacío 80 mm: dólares", "", 48, cafe, 20, usd48},
      {"palabra desconocida 80 mm: ambas", "dolares", 48, cafe, 20, ambos48},
      {"usd 58 mm", "usd", 32, cafe, 20, usd32},
      {"bs 58 mm", "bs", 32, cafe, 20, bs32},
      {"ambos 58 mm", "ambos", 32, cafe, 20, ambos32},
      {"vacío 58 mm: dólares", "", 32, cafe, 20, usd32},
      {"palabra desconocida 58 mm: ambas", "USD", 32, cafe, 20, ambos32},
      {"descuento de la línea",
       "usd",
       48,
       {lineaVenta("Pan", 2, 10, 3)},
       17,
       "PAN\n  2 x 10,00 $" + sp(28) + "17,00 $\n  Desc: -3,00 $\n\n" + sep(48) + "Articulos: 2\n" + sep(48) +
           "SUBTOTAL:" + sp(32) + "20,00 $\nDESCUENTO:" + sp(31) + "-3,00 $\n" + sep(48) + kBold + "TOTAL:" +
           sp(35) + "17,00 $\n" + kSinBold + sep(48) + "\n"},
      {"descuento de la línea en bolívares",
       "bs",
       48,
       {lineaVenta("Pan", 2, 10, 3)},
       17,
       "PAN\n  2 x 400,00 Bs" + sp(24) + "680,00 Bs\n  Desc: -120,00 Bs\n\n" + sep(48) + "Articulos: 2\n" +
           sep(48) + "SUBTOTAL:" + sp(30) + "800,00 Bs\nDESCUENTO:" + sp(28) + "-120,00 Bs\n" + sep(48) + kBold +
           "TOTAL:" + sp(33) + "680,00 Bs\n" + kSinBold + sep(48) + "\n"},
      {"descuento mayor que la línea: la línea en 0",
       "usd",
       48,
       {lineaVenta("Pan", 1, 5, 8)},
       0,
       "PAN\n  1 x 5,00 $" + sp(30) + "0,00 $\n  Desc: -5,00 $\n\n" + sep(48) + "Articulos: 1\n" + sep(48) +
           "SUBTOTAL:" + sp(33) + "5,00 $\nDESCUENTO:" + sp(31) + "-5,00 $\n" + sep(48) + kBold + "TOTAL:" +
           sp(36) + "0,00 $\n" + kSinBold + sep(48) + "\n"},
      {"devolución: la línea conserva su importe negativo",
       "usd",
       48,
       {lineaVenta("Pan", -1, 7)},
       -7,
       "PAN\n  -1 x 7,00 $" + sp(28) + "-7,00 $\n\n" + sep(48) + "Articulos: -1\n" + sep(48) + kBold + "TOTAL:" +
           sp(35) + "-7,00 $\n" + kSinBold + sep(48) + "\n"},
      {"subtotal por debajo del umbral",
       "usd",
       48,
       {lineaVenta("Pan", 1, 17.004)},
       17,
       "PAN\n  1 x 17,00 $" + sp(28) + "17,00 $\n\n" + sep(48) + "Articulos: 1\n" + sep(48) + kBold + "TOTAL:" +
           sp(35) + "17,00 $\n" + kSinBold + sep(48) + "\n"},
      {"subtotal por encima del umbral",
       "usd",
       48,
       {lineaVenta("Pan", 2, 10)},
       17,
       "PAN\n  2 x 10,00 $" + sp(28) + "20,00 $\n\n" + sep(48) + "Articulos: 2\n" + sep(48) + "SUBTOTAL:" +
           sp(32) + "20,00 $\nDESCUENTO:" + sp(31) + "-3,00 $\n" + sep(48) + kBold + "TOTAL:" + sp(35) +
           "17,00 $\n" + kSinBold + sep(48) + "\n"},
      // 1.000125 × 40 is 40.005 exactly, 40.00499… in binary: the page's figure, 40,01.
      {"bolívares con el redondeo de la pantalla",
       "bs",
       48,
       {lineaVenta("Pan", 1, 1.000125)},
       1.000125,
       "PAN\n  1 x 40,01 Bs" + sp(26) + "40,01 Bs\n\n" + sep(48) + "Articulos: 1\n" + sep(48) + kBold + "TOTAL:" +
           sp(34) + "40,01 Bs\n" + kSinBold + sep(48) + "\n"},
      {"nombre cortado dentro de un carácter de dos bytes",
       "usd",
       32,
       {lineaVenta(largo29 + "ñx", 1, 1)},
       1,
       largo29 + " \n  1 x 1,00 $" + sp(14) + "1,00 $\n\n" + sep(32) + "Articulos: 1\n" + sep(32) + kBold +
           "TOTAL:" + sp(20) + "1,00 $\n" + kSinBold + sep(32) + "\n"},
  };
  for (const auto& c : casos) {
    const auto m = monedasTicket(c.moneda);
    std::string b;
    // The function writes into b, so each case starts with an empty string. The last argument is
    // the rate: at 40, a 20 dollar total prints as 800,00 Bs.
    escribirItemsYTotalesESCPOS(b, c.lineas, c.w, sep(c.w), m.dolares, m.bolivares, c.total, 40);
    EXPECT_EQ(b, c.esperado) << c.nombre;
  }
}

// A receipt with everything: both currencies, a discount, the subtotal, a
// tip, a payment, the customer and the QR code.
struct Documento {
  DatosTicket d;
  ConfigLocal cfg;
  PrinterConfig pc;
};

// The total follows from the lines: 2 x 10 - 3 + 5 = 22. The tip of 2 is kept apart from it, so
// the total paid is 24, and the 30 in cash covers that without a pending balance.
Documento reciboCompleto() {
  Documento x;
  x.d = DatosTicket{.pedido_id = "abc-123",
                    .lineas = {lineaVenta("Café", 2, 10, 3), lineaVenta("Jugo", 1, 5)},
                    .total = 22,
                    .tasa = 40,
                    .cliente = "José Pérez",
                    .documento = "V-123",
                    .telefono = "0414",
                    .mesero = "maría",
                    .cajero = "Ana",
                    .solicitante = {},
                    .propina = 2,
                    .pagos = {pos::Pago{.tipo_pago = "Efectivo", .monto = 30}},
                    .precuenta = false};
  x.cfg.nombre_empresa = "Café Tarvo";
  x.cfg.recibo_nombre = true;
  x.cfg.cabecera_recibo = "Calle 1";
  x.cfg.recibo_moneda = "ambos";
  x.pc.papel_recibo = "80mm";
  x.pc.tamano_fuente_recibo = 100;
  return x;
}

// Only the font band varies between callers. The order id "abc-123" is printed as the part before
// the hyphen, in capitals, and the QR code carries that same short form. Line names lose their
// accents in capitals, while the customer keeps them as single bytes of the selected code page,
// \x82 being é.
std::string reciboCompletoEsperado(const std::string& banda = kNormal) {
  return kInicio + banda + kCentro + kBold + "CAFE TARVO\n" + kSinBold + "Calle 1\n" +
         "\n    RECIBO DE VENTA\n  DOCUMENTO NO FISCAL\n\n" + kIzq + "No. Orden: ABC\n" + kFecha +
         "Atendido:  MARIA\nCajero:    ANA\n" + sep(48) + "Cliente:   Jos\x82 P\x82rez\nCI/RIF:    V-123\n" +
         "Telefono:  0414\n" + sep(48) + "CAFE\n  2 x 10,00 $" + sp(28) + "17,00 $\n" + sp(39) + "680,00 Bs\n" +
         "  Desc: -3,00 $\n\nJUGO\n  1 x 5,00 $" + sp(30) + "5,00 $\n" + sp(39) + "200,00 Bs\n\n" + sep(48) +
         "Articulos: 3\n" + sep(48) + "SUBTOTAL:" + sp(32) + "25,00 $\nDESCUENTO:" + sp(31) + "-3,00 $\n" +
         "SUBTOTAL:" + sp(28) + "1.000,00 Bs\nDESCUENTO:" + sp(28) + "-120,00 Bs\n" + sep(48) + kBold + "TOTAL:" +
         sp(35) + "22,00 $\nTOTAL:" + sp(33) + "880,00 Bs\n" + kSinBold + sep(48) + "\n" +
         "PROPINA: 2,00 $ / 80,00 Bs\n" + kBold + "TOTAL PAGADO: 24,00 $ / 960,00 Bs\n" + kSinBold + sep(48) +
         "METODOS DE PAGO:\n  EFECTIVO" + sp(31) + "30,00 $\n" + sep(48) + "Gracias por su visita!!!\n" +
         buildEscPosQRCode("ABC") + kCentro + "[ No. Orden: ABC ]\n" + kIzq + kFin;
}

Documento precuentaMesa() {
  Documento x;
  x.d = DatosTicket{.pedido_id = "mesa5-xyz",
                    .lineas = {lineaVenta("Té", 1, 10)},
                    .total = 10,
                    .tasa = 40,
                    .cliente = "Mesa 5",
                    .mesero = "Luis",
                    .cajero = "Caja",
                    .solicitante = "LUIS",
                    .precuenta = true};
  // With this on, the expected pre-bill lists totals that already include the tip: 10,00 at 12%
  // gives 11,20.
  x.cfg.recibo_propina = true;
  x.cfg.recibo_moneda = "usd";
  x.cfg.pie_recibo = "Vuelva pronto";
  x.pc.papel_recibo = "58mm";
  return x;
}

// solicitado is a complete line with its own line feed, placed between the waiter and the cashier;
// left empty, it adds nothing to the document.
std::string precuentaEsperada(const std::string& solicitado = "") {
  return kInicio + kNormal + kCentro + "\n       PRECUENTA\n    DOCUMENTO NO FISCAL\n\n" + kIzq +
         "No. Orden: MESA5\n" + kFecha + "Atendido:  LUIS\n" + solicitado + "Cajero:    CAJA\n" + sep(32) +
         "Cliente:   Mesa 5\n" + sep(32) + "TE\n  1 x 10,00 $" + sp(12) + "10,00 $\n\n" + sep(32) +
         "Articulos: 1\n" + sep(32) + kBold + "TOTAL:" + sp(19) + "10,00 $\n" + kSinBold + sep(32) + "\n" +
         "PROPINA SUGERIDA:\n  5% -> 10,50 $\n  8% -> 10,80 $\n  12% -> 11,20 $\n\nVuelva pronto\n" + kFin;
}

struct CasoDocumento {
  const char* nombre;
  Documento x;
  std::string esperado;
};

TEST(RecibosESCPOS, DocumentosCompletos) {
  // The rows below are adjusted by position after the list is built, so a row inserted in the
  // middle shifts the indexes used further down.
  std::vector<CasoDocumento> casos{
      {"recibo completo en ambas monedas", reciboCompleto(), reciboCompletoEsperado()},
      {"tamaño de letra 0: banda normal", reciboCompleto(), reciboCompletoEsperado()},
      {"tamaño de letra -5: letra pequeña", reciboCompleto(), reciboCompletoEsperado(kPequeno)},
      {"recibo sin propina, sin pagos y sin cliente, en dólares", reciboCompleto(),
       kInicio + kNormal + kCentro + "\n    RECIBO DE VENTA\n  DOCUMENTO NO FISCAL\n\n" + kIzq + "No. Orden: \n" +
           kFecha + sep(48) + "PAN\n  1 x 4,00 $" + sp(30) + "4,00 $\n\n" + sep(48) + "Articulos: 1\n" + sep(48) +
           kBold + "TOTAL:" + sp(36) + "4,00 $\n" + kSinBold + sep(48) + "\n" + "Pie\n" + kFin},
      {"propina en bolívares", reciboCompleto(), ""},
      {"precuenta: el solicitante es el mesero en otra letra", precuentaMesa(), precuentaEsperada()},
      {"precuenta pedida por otro", precuentaMesa(), precuentaEsperada("Solicitado: PEDRO\n")},
  };
  // Size 0 must give the same bytes as 100; a negative size selects the small font.
  casos[1].x.pc.tamano_fuente_recibo = 0;
  casos[2].x.pc.tamano_fuente_recibo = -5;
  {
    auto& x = casos[3].x;
    // A sale with no order id, people or payments: the order line stays with nothing after it, the
    // other lines disappear, and no QR code is printed.
    x.d = DatosTicket{.lineas = {lineaVenta("Pan", 1, 4)}, .total = 4, .tasa = 40};
    x.cfg = ConfigLocal{};
    x.cfg.recibo_moneda = "usd";
    x.cfg.pie_recibo = "Pie";
  }
  {
    auto& x = casos[4].x;
    // One line of 22 matches the total, so no subtotal appears. At a rate of 40 the total is 880,
    // the tip 80 and the sum 960; the tip section prints even with no payments.
    x.d.lineas = {lineaVenta("Pan", 1, 22)};
    x.d.cliente.clear();
    x.d.mesero.clear();
    x.d.cajero.clear();
    x.d.pagos.clear();
    x.cfg.recibo_nombre = false;
    x.cfg.cabecera_recibo.clear();
    x.cfg.recibo_moneda = "bs";
    casos[4].esperado = kInicio + kNormal + kCentro + "\n    RECIBO DE VENTA\n  DOCUMENTO NO FISCAL\n\n" + kIzq +
                        "No. Orden: ABC\n" + kFecha + sep(48) + "PAN\n  1 x 880,00 Bs" + sp(24) + "880,00 Bs\n\n" +
                        sep(48) + "Articulos: 1\n" + sep(48) + kBold + "TOTAL:" + sp(33) + "880,00 Bs\n" +
                        kSinBold + sep(48) + "\n" + "PROPINA: 80,00 Bs\n" + kBold + "TOTAL PAGADO: 960,00 Bs\n" +
                        kSinBold + sep(48) + "Gracias por su visita!!!\n" + buildEscPosQRCode("ABC") + kCentro +
                        "[ No. Orden: ABC ]\n" + kIzq + kFin;
  }
  // "LUIS" and "Luis" count as the same person, so the row before prints no requester line; a
  // different name does.
  casos[6].x.d.solicitante = "Pedro";
  for (const auto& c : casos) EXPECT_EQ(ticketESCPOS(c.x.d, c.x.cfg, c.x.pc, relojFijo()), c.esperado) << c.nombre;
}

// A part-paid sale's receipt says what is still owed, in each currency.
TEST(RecibosESCPOS, LoQueQuedaPorPagarSeImprime) {
  auto x = reciboCompleto();
  x.d.lineas = {lineaVenta("Pan", 1, 10.5)};
  x.d.total = 10.5;
  // With no tip, the balance depends on total and payment alone: 10.5 - 5 = 5.5 dollars, or 220
  // bolívares at 40.
  x.d.propina = 0;
  x.d.pagos = {pos::Pago{.tipo_pago = "Efectivo USD", .monto = 5}};
  const std::string t = ticketESCPOS(x.d, x.cfg, x.pc, relojFijo());
  EXPECT_NE(t.find("METODOS DE PAGO:\n  EFECTIVO USD" + sp(28) + "5,00 $\n" + kBold + "SALDO PENDIENTE:" + sp(26) +
                   "5,50 $\nSALDO PENDIENTE:" + sp(23) + "220,00 Bs\n" + kSinBold + sep(48)),
            std::string::npos)
      << t;
  // Paying exactly the total leaves nothing owed, and the balance line must vanish instead of
  // showing zero.
  x.d.pagos = {pos::Pago{.tipo_pago = "Efectivo USD", .monto = 10.5}};
  EXPECT_EQ(ticketESCPOS(x.d, x.cfg, x.pc, relojFijo()).find("SALDO PENDIENTE"), std::string::npos);
}

// A debt payment's voucher: its title, the document number whole and the
// line's note with the balance left.
TEST(RecibosESCPOS, UnComprobanteDeAbono) {
  auto x = reciboCompleto();
  // Replaces the sale's data but leaves the company and printer settings as they were. Unlike
  // "abc-123", the id F-000090 must not be cut at its hyphen.
  pruebas::comoComprobanteAbono(x.d);
  const std::string t = ticketESCPOS(x.d, x.cfg, x.pc, relojFijo());
  for (const std::string& parte : {"\nCOMPROBANTE DE ABONO\n  DOCUMENTO NO FISCAL\n"s, "No. Orden: F-000090\n"s,
                                   "  Deuda Ant: $10.00 | Saldo Rest: $8.00\n\n"s, "[ No. Orden: F-000090 ]"s})
    EXPECT_NE(t.find(parte), std::string::npos) << parte;
  EXPECT_EQ(t.find("RECIBO DE VENTA"), std::string::npos);
}

// Outside text never carries printer commands: ESC p (the drawer) and GS V
// (the cutter) in a customer, a line name or a payment method become blanks.
TEST(RecibosESCPOS, TextoDeFueraSinComandos) {
  auto x = reciboCompleto();
  // The s suffix keeps the zero byte and what follows it; without it the customer would end after
  // ESC p.
  x.d.cliente = "Ana\x1B\x70\x00\x19\x19"s;
  x.d.lineas[0].nombre = "Pan\x1D\x56\x41\x03"s;
  x.d.pagos[0].tipo_pago = "Zelle\x1B@";
  x.d.documento = "V\x10\x14";
  // The header may span lines, so its line feed survives while the carriage return is dropped. ESC
  // becomes a blank and the p after it stays as ordinary text.
  x.cfg.cabecera_recibo = "Hola\r\n\x1B\x70";
  // The same data goes through both kinds of document, since receipt and pre-bill print different
  // sections.
  for (bool precuenta : {false, true}) {
    x.d.precuenta = precuenta;
    const auto b = ticketESCPOS(x.d, x.cfg, x.pc, relojFijo());
    EXPECT_EQ(b.find("\x1B\x70"), std::string::npos);
    // The first and last positions coincide when the sequence occurs once, as in the closing cut.
    EXPECT_EQ(b.find("\x1D\x56"), b.rfind("\x1D\x56")) << "solo el corte del final";
    EXPECT_EQ(b.find("\x10\x14"), std::string::npos);
    // Searching from position 1 skips the reset that opens the document.
    EXPECT_EQ(b.find("\x1B@", 1), std::string::npos) << "solo el reinicio del principio";
    EXPECT_NE(b.find("Hola\n p\n"), std::string::npos) << "la cabecera conserva su salto";
  }
}

}  // namespace
}  // namespace tarvo
