// Drawn pages through a private scheduler: the PDF a queue receives, the
// resolution and width a driver's PPD gives, the failures of a queue that
// refuses; and the QR code of a drawn page read back from its picture.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "core/app/app.h"
#include "platform/impresion/cola_cups.h"
#include "printing/cierre/pagina_cierre_gdi.h"
#include "printing/cola_app.h"
#include "printing/dibujo/documento.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"
#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/proceso.h"
#include "tests_comun/programador_cups.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;

// 80 mm media, 4 mm side margins, 300 dpi; the filter passes the PDF on.
constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PRUEBA80.PPD"
*Manufacturer: "Prueba"
*Product: "(Prueba 80)"
*ModelName: "Prueba 80"
*ShortNickName: "Prueba 80"
*NickName: "Prueba 80"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*cupsFilter: "application/pdf 0 -"
*OpenUI *Resolution/Resolution: PickOne
*DefaultResolution: 300dpi
*Resolution 300dpi/300 DPI: ""
*CloseUI: *Resolution
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: X80MMY200MM
*PageSize X80MMY200MM/80 x 200 mm: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: X80MMY200MM
*PageRegion X80MMY200MM/80 x 200 mm: ""
*CloseUI: *PageRegion
*DefaultImageableArea: X80MMY200MM
*ImageableArea X80MMY200MM/80 x 200 mm: "11.34 0 215.43 566.93"
*DefaultPaperDimension: X80MMY200MM
*PaperDimension X80MMY200MM/80 x 200 mm: "226.77 566.93"
)PPD";

// The content shared by the PDF test and the QR test. ElQrDelPdfSeLee expects the QR text below to
// the letter, so the two have to change together.
void dibujarAlgo(GDITicketRenderer& r) {
  auto f = r.createFontPoint(true, 12);
  r.drawCentered("TARVO POS", f);
  r.drawDivider();
  r.drawKeyValue("Total:", "12,50", f);
  r.drawQRCode("V-12345678|12.50");
}

// Counts the page objects in the PDF's text. The [^s] keeps out "/Type /Pages", the node that
// groups them and would add one. It works only while those objects are written uncompressed.
int paginas(const std::string& pdf) {
  static const std::regex kPagina(R"(/Type\s*/Page[^s])");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), kPagina), std::sregex_iterator()));
}

// Height of the first page box that starts at 0 0, in points of 1/72 inch. Without a match it
// gives -1, which no page height can equal, so the comparison fails instead of passing by chance.
double altoEnPuntos(const std::string& pdf) {
  static const std::regex kCaja(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])");
  std::smatch m;
  return std::regex_search(pdf, m, kCaja) ? std::stod(m[2]) : -1;
}

// The page is as long as what was drawn on it, not a fixed sheet: its height must be where the
// cursor stood when drawing ended.
TEST(DispositivoCups, UnaPaginaPdfDelAltoDelCursor) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  auto& impresora = cups.agregarCola("dibujo");
  auto cola = impresion::crearColaCups();
  int alto = 0;
  auto r = dibujarPagina(*cola, {"dibujo", "Pagina de Prueba Tarvo POS", "Arial", 100, "", "no empezó"},
                         [&](GDITicketRenderer& g) {
                           dibujarAlgo(g);
                           // Taken after the last drawing call, since each one can move the cursor
                           // down; the renderer itself is only at hand inside this callback.
                           alto = g.curY;
                         });
  ASSERT_TRUE(r) << r.error().mensaje << "\n" << cups.registro();
  // An ASSERT, because the next line reads element 0 and must not run on an empty list.
  ASSERT_EQ(impresora.trabajos().size(), 1u);
  const std::string pdf = impresora.trabajos()[0];
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_EQ(paginas(pdf), 1);
  // Turns printer dots into points. This queue has no PPD, so the renderer uses 203 dots per inch:
  // a cursor at 406 would be 2 inches, or 144 points.
  EXPECT_NEAR(altoEnPuntos(pdf), alto * 72.0 / 203, 0.01);
  // The title given to dibujarPagina reaches the scheduler as the job's name.
  EXPECT_EQ(cups.trabajos("dibujo", false), std::vector<std::string>{"Pagina de Prueba Tarvo POS"});
}

TEST(DispositivoCups, ResolucionYAnchoDelPpd) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  cups.agregarColaConPpd("termica", kPpd);
  cups.agregarCola("cruda");
  auto cola = impresion::crearColaCups();
  struct {
    const char* cola;
    // The first pair is what the device reports and the second what the renderer works with. A
    // queue without a PPD reports 0 for both, and the renderer then falls back to 203 dpi and the
    // same 72 mm of printable width: 72 / 25.4 * 203 is 575.4, cut to 575. For the PPD queue, 72 /
    // 25.4 * 300 is 850.4, cut to 850.
    int dpi, ancho, dpiY, pageWidth;
  } casos[] = {
      // (80 − 4 − 4) mm at 300 dpi.
      {"termica", 300, 850, 300, 850},
      {"cruda", 0, 0, 203, 575},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cola);
    auto dc = cola->abrirDispositivo(c.cola);
    ASSERT_TRUE(dc) << dc.error().mensaje;
    EXPECT_EQ((*dc)->resolucion(), c.dpi);
    EXPECT_EQ((*dc)->ancho(), c.ancho);
    // Built on the device just opened, with no page started: the resolution and width are already
    // settled in the constructor.
    GDITicketRenderer r(**dc, "", 100, 0, 0);
    EXPECT_EQ(r.dpiY, c.dpiY);
    EXPECT_EQ(r.pageWidth, c.pageWidth);
  }
}

// A document that does not start (the queue refuses jobs) or does not
// print (nobody listens) is the test page's error, and no job is left.
TEST(DispositivoCups, ColasQueNoImprimen) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  cups.agregarCola("rechaza");
  ASSERT_TRUE(cups.rechazarTrabajos("rechaza"));
  ASSERT_TRUE(cups.agregarColaApagada("apagada"));
  // A short limit keeps the test quick, and the error for the silent printer quotes it as "1 s",
  // so the two must agree.
  auto cola = impresion::crearColaCups({.limiteTrabajo = 1s});
  App app(nullptr, nullptr);
  // The app receives a plain pointer and does not own the spooler. As cola is declared before app,
  // it is destroyed after it.
  app.estado<ColaDeApp>().cola = cola.get();
  for (const char* nombre : {"rechaza", "apagada", "no-existe"}) {
    SCOPED_TRACE(nombre);
    auto r = TestImpresoraGDI(app, nombre, {});
    ASSERT_FALSE(r);
    // A queue that never prints is named with its wait.
    const std::string n = nombre;
    // Each queue fails at a different step: the unknown one when it is opened, the refusing one
    // when the document starts, and the silent one only after the job was accepted and the wait
    // ran out.
    EXPECT_EQ(r.error().mensaje, n == "no-existe" ? "error al conectar con impresora del sistema 'no-existe'"
                                 : n == "apagada" ? "la impresora 'apagada' no respondió en 1 s"
                                                  : "error al iniciar impresión en '" + n + "'");
    // Matters most for the silent queue, whose job had been accepted: left there, it could print
    // later, after the user was told it had failed.
    EXPECT_TRUE(cups.trabajos(nombre, true).empty());
  }
}

TEST(DispositivoCaptura, ElQrDelPdfSeLee) {
  pruebas::Captura captura;
  ASSERT_TRUE(dibujarPagina(captura.cola, {"caja", "qr", "Arial", 100, "", "no empezó"}, &dibujarAlgo));
  pruebas::CarpetaTemporal salida;
  // pdftoppm turns the PDF into pixels at 203 per inch. With -singlefile it adds only ".png" to
  // the name, without a page number, which is why the next line can open pagina.png.
  pruebas::correrHerramienta({"/usr/bin/pdftoppm", "-r", "203", "-png", "-singlefile", captura.ruta(1, ".pdf"), salida / "pagina"}, salida);
  // With --raw zbarimg prints the decoded text without the symbol type before it, and ends it with
  // a line break, hence the "\n" expected here.
  EXPECT_EQ(pruebas::correrHerramienta({"/usr/bin/zbarimg", "-q", "--raw", salida / "pagina.png"}, salida), "V-12345678|12.50\n");
}

// The receipt printer's test page as a picture, kept in artefactos/ for
// whoever looks at a run.
TEST(DispositivoCaptura, PaginaDePruebaEnImagen) {
  pruebas::Captura captura;
  App app(nullptr, nullptr);
  // The app borrows the capture's spooler, so captura has to outlive the call that prints.
  app.estado<ColaDeApp>().cola = &captura.cola;
  PrinterConfig cfg;
  cfg.fuente_recibo = "Courier New";
  cfg.papel_recibo = "80mm";
  // Only the side margins are given; the page has to print with the other keys absent from the
  // JSON.
  cfg.margen_recibo = R"({"izquierda":2,"derecha":2})";
  ASSERT_TRUE(TestImpresoraGDI(app, "caja", cfg));
  const auto carpeta = std::filesystem::path(TARVO_RAIZ_FUENTES) / "artefactos";
  std::filesystem::create_directories(carpeta);
  pruebas::CarpetaTemporal salida;
  pruebas::correrHerramienta({"/usr/bin/pdftoppm", "-r", "203", "-png", "-singlefile", captura.ruta(1, ".pdf"),
          (carpeta / "pagina-prueba-dibujada").string()},
         salida);
  // Only checks that a picture with some content came out, and file_size throws if there is none.
  // The layout itself is left to whoever opens the image.
  EXPECT_GT(std::filesystem::file_size(carpeta / "pagina-prueba-dibujada.png"), 1000u);
}

// A Z report as the queue receives it, kept as a picture in artefactos/.
TEST(DispositivoCups, ReporteZEnImagen) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  auto& impresora = cups.agregarCola("caja");
  auto cola = impresion::crearColaCups();
  App app(nullptr, nullptr);
  app.estado<ColaDeApp>().cola = cola.get();
  ConfigLocal cfg;
  cfg.nombre_empresa = "Bodega La Esquina";
  cfg.rif_empresa = "J-12345678-9";
  cfg.direccion_empresa = "Av. Principal, Caracas";
  PrinterConfig pc;
  pc.recibo_nombre = true;
  pc.recibo_moneda = "ambos";
  pc.fuente_recibo = "Courier New";
  pc.tamano_fuente_recibo = 100;
  pc.margen_recibo = R"({"arriba":2,"izquierda":2,"derecha":2})";
  pc.pie_recibo = "Gracias";
  DetalleCierre d;
  // The figures agree with each other, so the picture can be checked by hand: the three methods
  // below add up to 120 + 80.5 + 50 = 250.5, and less the 10 refunded that leaves the net 240.5.
  // The discounts of 4 are not taken off again.
  d.ventas_brutas = 250.5, d.total_descuentos = 4, d.cantidad_descuentos = 1;
  d.total_reembolsos = 10, d.cantidad_devoluciones = 1, d.venta_neta = 240.5;
  d.cantidad_ventas = 17, d.numero_informe = 12, d.primer_documento = "a1b2c3", d.ultimo_documento = "f9e8d7";
  d.tasa_bcv = 45.2;
  // Names the methods in a set order; the same spellings are the keys of the two maps below, so a
  // name changed here has to change there as well.
  d.metodos_ordenados = {"Efectivo USD", "Pago Móvil", "Punto de Venta"};
  d.ventas_por_metodo = {{"Efectivo USD", 120}, {"Pago Móvil", 80.5}, {"Punto de Venta", 50}};
  d.reembolsos_por_metodo = {{"Efectivo USD", 10}};
  // The amounts passed here hold 110 for "Efectivo USD", the 120 sold less the 10 refunded, and
  // leave out "Punto de Venta", so the report must also cope with a method that has no entry. The
  // "Z" shows up in the job title checked below.
  ASSERT_TRUE(ImprimirCierreGDI(app, "caja", cfg, pc, d, {{"Efectivo USD", 110}, {"Pago Móvil", 80.5}}, "Z", ""));
  ASSERT_EQ(impresora.trabajos().size(), 1u);
  EXPECT_EQ(cups.trabajos("caja", false), std::vector<std::string>{"Reporte Z - Cierre de Turno"});
  pruebas::CarpetaTemporal salida;
  {
    // The inner block closes the file, and so writes out its buffer, before pdftoppm opens it.
    // Binary mode keeps the PDF's bytes as the queue received them.
    std::ofstream f(salida / "z.pdf", std::ios::binary);
    f << impresora.trabajos()[0];
  }
  const auto carpeta = std::filesystem::path(TARVO_RAIZ_FUENTES) / "artefactos";
  std::filesystem::create_directories(carpeta);
  pruebas::correrHerramienta({"/usr/bin/pdftoppm", "-r", "203", "-png", "-singlefile", salida / "z.pdf",
          (carpeta / "reporte-z-dibujado").string()},
         salida);
  EXPECT_GT(std::filesystem::file_size(carpeta / "reporte-z-dibujado.png"), 1000u);
}

}  // namespace
}  // namespace tarvo
