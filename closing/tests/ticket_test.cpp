// The X and Z ticket byte for byte: golden tickets as hex files in datos/
// (TARVO_REGENERAR_TICKETS=1 rewrites them after a deliberate change).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "closing/reportes/ticket_cierre.h"

namespace tarvo::closing {
namespace {

namespace fs = std::filesystem;

// Writes 32 bytes to a line, so a failed comparison points at a short stretch of the ticket. The
// last byte closes its line even when that line is short: 33 bytes give one full line and one line
// with a single pair, and an empty string gives an empty text.
std::string aHex(const std::string& b) {
  std::string s;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // The cast keeps bytes from 80 up as plain two-digit values; where char is signed they would
    // be negative numbers.
    s += fmt::format("{:02x}", static_cast<unsigned char>(b[i]));
    s += (i % 32 == 31 || i + 1 == b.size()) ? '\n' : ' ';
  }
  return s;
}

// Undoes aHex by reading pairs parted by blanks or line breaks, so the line length carries no
// meaning. A word that does not start as a hex number makes std::stoi throw.
std::string deHex(const std::string& h) {
  std::string b;
  std::istringstream in(h);
  std::string par;
  while (in >> par) b.push_back(static_cast<char>(std::stoi(par, nullptr, 16)));
  return b;
}

fs::path dorado(const std::string& nombre) {
  return fs::path(TARVO_RAIZ_FUENTES) / "closing/tests/datos" / (nombre + ".hex");
}

// A fixed moment, so the ticket does not change with the clock: 14 December 2026, 21:05:09.
// tm_year counts from 1900 and tm_mon from zero, hence the 11.
std::tm tarde() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 14;
  t.tm_hour = 21;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

// A complete set of ticket inputs that already makes a valid X report. A test changes the fields
// it cares about and calls ticket(), which builds the text anew from the current values.
struct Datos {
  ConfigLocal cfg;
  PrinterConfig pc;
  DetalleCierre d;
  ConteoFisico conteo;
  std::string tipo = "X";
  std::string moneda = "ambos";
  std::tm ahora = tarde();

  Datos() {
    cfg.nombre_empresa = "Café Tarvo";
    cfg.rif_empresa = " J-12345678-9 ";
    cfg.direccion_empresa = "Av. Principal, Caracas";
    pc.papel_recibo = "80mm";
    pc.recibo_nombre = true;
    pc.cabecera_recibo = "GRACIAS POR SU COMPRA";
    pc.tamano_fuente_recibo = 100;
    d.ventas_brutas = 100;
    d.venta_neta = 100;
    d.cantidad_ventas = 3;
    d.numero_informe = 2;
    d.primer_documento = "0123456789ab";
    d.ultimo_documento = "abcdef012345";
    d.tasa_bcv = 40;
    d.metodos_ordenados = {"Efectivo USD", "Pago Móvil", "Crédito"};
    d.ventas_por_metodo = {{"Efectivo USD", 60}, {"Pago Móvil", 40}, {"Crédito", 0}};
    // Copied once, here: a case that later replaces ventas_por_metodo leaves por_metodo with these
    // three amounts.
    d.por_metodo = d.ventas_por_metodo;
  }
  // The braces fill the input by position, so this order has to follow the order of its members.
  std::string ticket() const { return construirTicketCierre({cfg, pc, d, conteo, tipo, moneda, ahora}); }
};

// Each case changes a fresh Datos, so none sees the changes of another. The case name is also the
// name of its hex file; renaming one means renaming the other.
TEST(TicketCierre, DoradosByteAByte) {
  struct Caso {
    const char* nombre;
    std::function<void(Datos&)> cambiar;
  };
  const Caso casos[] = {
      {"x_80mm_ambos", [](Datos&) {}},
      {"z_58mm_usd",
       [](Datos& x) {
         x.tipo = "Z";
         x.pc.papel_recibo = "58mm";
         x.moneda = "usd";
       }},
      {"x_bs", [](Datos& x) { x.moneda = " BS "; }},
      {"x_vacia_de_los_ajustes_usd", [](Datos& x) {
         // With the report's and the printer's currency both empty, the one in the general
         // settings is the only one left to choose.
         x.moneda = "";
         x.pc.recibo_moneda = "";
         x.cfg.recibo_moneda = "usd";
       }},
      {"x_vacia_sin_ajustes", [](Datos& x) { x.moneda = ""; }},
      {"x_eur", [](Datos& x) { x.moneda = "eur"; }},
      {"x_sin_empresa_ni_cabecera", [](Datos& x) {
         x.pc.recibo_nombre = false;
         x.pc.cabecera_recibo = "  ";
         x.cfg.cabecera_recibo = "";
       }},
      {"x_cabecera_y_pie_de_los_ajustes", [](Datos& x) {
         x.cfg.nombre_empresa = " ";
         x.cfg.nombre_local = "Sucursal Este";
         x.cfg.rif_empresa = "";
         x.pc.cabecera_recibo = "";
         x.cfg.cabecera_recibo = "Linea 1\nLinea 2";
         x.cfg.pie_recibo = "Vuelva pronto";
       }},
      {"z_conteo_sobrante", [](Datos& x) {
         x.tipo = "Z";
         x.moneda = "usd";
         x.conteo = {{"Total", 105}};
       }},
      {"z_conteo_diferencia", [](Datos& x) {
         x.tipo = "Z";
         // The counts add up to 100.002 against a net sale of 100, two thousandths apart, while
         // the methods do not match: 40 counted against 60 sold in Efectivo USD, and Zelle has no
         // sales at all.
         x.conteo = {{"Zelle", 60.002}, {"Efectivo USD", 40}};
       }},
      {"x_conteo_faltante_descuentos_y_devoluciones", [](Datos& x) {
         x.conteo = {{"Total", 90}};
         x.d.total_descuentos = 4.5;
         x.d.cantidad_descuentos = 2;
         x.d.total_reembolsos = 8;
         x.d.cantidad_devoluciones = 1;
         // 100 gross less 8 refunded; the 4.5 of discounts is not taken off here. The 90 counted
         // is therefore 2 under the net sale.
         x.d.venta_neta = 92;
         x.d.reembolsos_por_metodo = {{"Zelle", 3}, {"Pago Móvil", 5}, {"Otros", 0.001}};
       }},
      {"x_sin_documentos_ni_numero", [](Datos& x) {
         x.d.primer_documento = "";
         x.d.numero_informe = 0;
         x.d.tasa_bcv = 0;
         x.cfg.tasa_bcv_nube = 0.5;
       }},
      {"x_textos_con_control", [](Datos& x) {
         x.cfg.nombre_empresa = "Mal\x1Bpnombre\r";
         // The same name has to stand in the ordered list and in the amounts, or the row would
         // have no amount of its own to look up.
         x.d.metodos_ordenados = {"Zelle\x1B\x70\x00\x19"};
         x.d.ventas_por_metodo = {{"Zelle\x1B\x70\x00\x19", 5}};
         x.conteo = {{"Caja\x1D\x56", 5}};
       }},
  };
  // Being set is what counts: an empty value also turns rewriting on.
  const bool regenerar = std::getenv("TARVO_REGENERAR_TICKETS") != nullptr;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Datos x;
    c.cambiar(x);
    const std::string t = x.ticket();
    // Rewriting skips the comparison, so such a run proves nothing about the tickets; a second run
    // without the variable does the checking.
    if (regenerar) {
      std::ofstream(dorado(c.nombre)) << aHex(t);
      continue;
    }
    std::ifstream in(dorado(c.nombre));
    ASSERT_TRUE(in.good()) << dorado(c.nombre);
    std::stringstream ss;
    ss << in.rdbuf();
    // The stored text goes through deHex and aHex again, so upper-case digits or other line breaks
    // in the file make no difference; the bytes alone decide.
    EXPECT_EQ(aHex(t), aHex(deHex(ss.str())));
  }
}

// What the golden files hold, said in words for the rows most often wrong.
TEST(TicketCierre, FilasQueSeLeen) {
  Datos x;
  std::string t = x.ticket();
  EXPECT_EQ(t.substr(0, 13), std::string("\x1B\x40\x1C\x2E\x1B\x74\x02\x1B\x45\x01\x1B\x47\x01", 13));
  // The length is needed because the third byte is zero: without it the string would end after two
  // bytes. Three bytes, five line feeds and four bytes make 12.
  EXPECT_TRUE(t.ends_with(std::string("\x1B\x61\x00\n\n\n\n\n\x1D\x56\x41\x03", 12)));
  // The literal is split because C, A, F and E are hex digits and would be read as part of the
  // \x01 escape.
  EXPECT_NE(t.find("\x1B\x45\x01" "CAFE TARVO\n"), std::string::npos);  // capitals lose their accent
  EXPECT_NE(t.find("Hora:                                09:05:09 PM\n"), std::string::npos);
  EXPECT_NE(t.find("Tasa BCV:                               40,00 Bs\n"), std::string::npos);
  // 31 blanks: "  Crédito:" counts 11 bytes before é becomes one.
  const std::string credito = "  Cr\x82" "dito:" + std::string(31, ' ') + "0,00 $\n";
  // Stops the test if the row is missing, as the next check looks for an absence and would then
  // pass for the wrong reason.
  ASSERT_NE(t.find(credito), std::string::npos);
  EXPECT_EQ(t.find(credito + " "), std::string::npos);  // no "= … Bs" line under a zero
  EXPECT_NE(t.find("                                 = 4.000,00 Bs\n"), std::string::npos);  // the total
  EXPECT_NE(t.find("* SIN CERRAR TURNO *"), std::string::npos);
  EXPECT_EQ(t.find("CONTEO FISICO:"), std::string::npos);

  x.tipo = "z";  // only "Z" exactly closes
  EXPECT_EQ(x.ticket().find("REPORTE Z"), std::string::npos);
  x.tipo = "Z";
  x.moneda = "usd";
  x.conteo = {{"Total", 105}};
  t = x.ticket();
  EXPECT_NE(t.find("* TURNO CERRADO *"), std::string::npos);
  EXPECT_NE(t.find("Sobrante:                                +5,00 $\n"), std::string::npos);
  EXPECT_EQ(t.find("Tasa BCV:"), std::string::npos);
  EXPECT_EQ(t.find(" Bs"), std::string::npos);

  // None of these three gives the narrow ticket: "58MM" in capitals and an empty width print 48
  // columns just as "80mm" does.
  for (const char* papel : {"58MM", "", "80mm"}) {
    x.pc.papel_recibo = papel;
    EXPECT_NE(x.ticket().find(std::string(48, '-') + "\n"), std::string::npos) << papel;
  }
}

// Tests both sides of each limit: 94 and 95, 110 and 111, 130 and 131. A size of 0 gives the same
// bytes as 95 to 110, not those of the small band. The explicit lengths keep the zero bytes in the
// strings.
TEST(TicketCierre, BandasDeFuente) {
  const struct {
    int64_t tamano;
    std::string bytes;
  } casos[] = {
      {0, std::string("\x1B\x4D\x00\x1D\x21\x00", 6)},   {94, std::string("\x1B\x4D\x01\x1D\x21\x00", 6)},
      {95, std::string("\x1B\x4D\x00\x1D\x21\x00", 6)},  {110, std::string("\x1B\x4D\x00\x1D\x21\x00", 6)},
      {111, std::string("\x1B\x4D\x00\x1D\x21\x01", 6)}, {130, std::string("\x1B\x4D\x00\x1D\x21\x01", 6)},
      {131, std::string("\x1B\x4D\x00\x1D\x21\x11", 6)},
  };
  for (const auto& c : casos) {
    Datos x;
    x.pc.tamano_fuente_recibo = c.tamano;
    // The font bytes start right after the 13 opening bytes checked in FilasQueSeLeen; if that
    // opening changes length, this offset has to move with it.
    EXPECT_EQ(x.ticket().substr(13, 6), c.bytes) << c.tamano;
  }
}

TEST(TicketCierre, LineaDeDosColumnasCuentaBytes) {
  EXPECT_EQ(std::string_view("  Crédito:").size(), 11u);
  // 20 columns less 11 and 4 bytes leave 5 blanks, so the row shows 19 characters, one short for
  // the accent.
  EXPECT_EQ(cierreLineaDerechaCols(20, "  Crédito:", "1,00"), "  Crédito:     1,00");
  // When the texts do not fit they are kept whole with one blank between them: 14 and 9 bytes come
  // out as 24 in a width of 10.
  EXPECT_EQ(cierreLineaDerechaCols(10, "Etiqueta larga", "99.999,00"), "Etiqueta larga 99.999,00");
  EXPECT_EQ(cierreLineaDerechaCols(5, "", ""), "     ");
}

}  // namespace
}  // namespace tarvo::closing
