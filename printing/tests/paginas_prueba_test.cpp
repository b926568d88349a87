// The drawn test pages, the ESC/POS test page and the printer test that
// chooses between them, on a capture spooler of each test's own.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "printing/cola_app.h"
#include "printing/dibujo/documento.h"
#include "printing/escpos/comandos.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"
#include "printing/paginas_prueba/test_impresora.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo {
namespace {

using nlohmann::json;
using pruebas::Captura;
using pruebas::opsDe;
using pruebas::textosDe;
using namespace std::string_literals;

// Runs the printer test pages through an App whose print queue is a capture queue, then inspects
// the JSON, PDF or raw files left in its folder. Caja does the wiring: the drawn-page tests hand
// their PrinterConfig straight to the call, while the test that chooses between drawn and ESC/POS
// pages first calls tipo() to store the printer kind in a database. Failure cases name a printer
// and a stage for the capture queue to fail at. The last test skips the App and draws eight
// documents at once on one queue.
struct Caja {
  explicit Caja(std::vector<std::string> impresoras = {"caja"}, std::string fallos = "")
      : captura(std::move(impresoras), std::move(fallos)) {
    app.estado<ColaDeApp>().cola = &captura.cola;
  }
  // Gives the app a new in-memory database with this printer kind and a receipt size of 120, the
  // scale the raw page is later checked for. It returns void because gtest's fatal assertions need
  // that.
  void tipo(const std::string& t) {
    auto db = bd::InitDB(":memory:");
    ASSERT_TRUE(db);
    app.fijarDb(*db);
    ASSERT_TRUE((*db)->ejecutar("UPDATE Configuracion_Local SET tipo_impresora_recibo = '" + t +
                                "', tamano_fuente_recibo = 120"));
  }
  // Declared before app, so it is built first and destroyed last: app keeps a pointer to this
  // queue.
  Captura captura;
  App app{nullptr, nullptr};
};

// The text drawn after `etiqueta`.
std::string valorDe(const json& ops, const std::string& etiqueta) {
  // Relies on a label and its value being recorded as consecutive texts; if the value wrapped,
  // only its first line would come back. A missing label gives a marker that cannot be taken for
  // an empty value.
  auto t = textosDe(ops);
  auto i = std::find(t.begin(), t.end(), etiqueta);
  return i != t.end() && i + 1 != t.end() ? *(i + 1) : "<sin valor>";
}

// The hour must be 01 to 12, so 00 or 13 would not match.
const std::regex kFechaHora12(R"(\d\d/\d\d/\d{4} (0[1-9]|1[0-2]):[0-5]\d:[0-5]\d (AM|PM))");

TEST(TestImpresoraGDI, PaginaCompleta) {
  Caja c;
  PrinterConfig cfg;
  cfg.fuente_recibo = "Courier New";
  cfg.papel_recibo = "80mm";
  cfg.tamano_fuente_recibo = 100;
  ASSERT_TRUE(TestImpresoraGDI(c.app, "caja", cfg));
  auto doc = c.captura.documento(1);
  EXPECT_EQ(doc["printer"], "caja");
  EXPECT_EQ(doc["doc_name"], "Pagina de Prueba Tarvo POS");
  auto ops = doc["ops"];
  auto textos = textosDe(ops);
  // Fatal on purpose: the lines below index into the vector.
  ASSERT_EQ(textos.size(), 15u);
  // The date changes from run to run, so its shape is checked and the text then replaced by a
  // fixed word, which lets the whole page be compared at once.
  EXPECT_TRUE(std::regex_match(textos[12], kFechaHora12)) << textos[12];
  textos[12] = "<fecha>";
  EXPECT_EQ(textos, (std::vector<std::string>{"=== TARVO POS ===", "Pagina de Prueba Inteligente",
                                               "[Ticket de Recibo]", "Impresora:", "caja", "Fuente:",
                                               "Courier New", "Escala:", "100%", "Papel:", "80mm", "Fecha y Hora:",
                                               "<fecha>", "Impresion Inteligente OK", "Tipografia TrueType activa"}));
  // Title 13.5 pt bold, bold 10 pt, small 8.5 pt; three dividers.
  auto fuentes = opsDe(ops, "font");
  ASSERT_EQ(fuentes.size(), 3u);
  EXPECT_EQ(std::vector<int>({fuentes[0]["px"], fuentes[1]["px"], fuentes[2]["px"]}), std::vector<int>({38, 28, 24}));
  EXPECT_EQ(fuentes[0]["face"], "Courier New");
  EXPECT_EQ(opsDe(ops, "line").size(), 3u);
  // The page must open first and close just before the document ends, with nothing recorded after
  // that.
  EXPECT_EQ(ops.front()["op"], "startpage");
  EXPECT_EQ(ops[ops.size() - 2]["op"], "endpage");
  EXPECT_EQ(ops.back()["op"], "enddoc");
  EXPECT_TRUE(c.captura.pdf(1).starts_with("%PDF-"));
}

// The kitchen page is chosen when the two names match after trimming blanks, with case respected,
// and it takes the kitchen size; otherwise the receipt size applies. A size of 0 counts as 100. A
// size of 300 is printed as it is but drawn at the renderer's limit: 13.5 pt is 38.06 px, so the
// title is 76 px at 200 %.
TEST(TestImpresoraGDI, TipoYEscala) {
  struct {
    const char* nombre;
    std::string impresora, cocina;
    int64_t recibo, tamCocina;
    std::string tipo, escala;
    int pxTitulo;  // 13.5 pt at the scale drawn
  } casos[] = {
      {"la cocina con blancos alrededor", " Cocina ", "Cocina  ", 100, 120, "[Comanda de Cocina]", "120%", 46},
      {"otra mayúscula es otra impresora", "cocina", "Cocina", 100, 120, "[Ticket de Recibo]", "100%", 38},
      {"cocina de tamaño 0", "Cocina", "Cocina", 100, 0, "[Comanda de Cocina]", "100%", 38},
      {"recibo de 300: se muestra, se dibuja a 200", "caja", "Cocina", 300, 100, "[Ticket de Recibo]", "300%", 76},
      {"recibo 0 y cocina 130", "caja", "Cocina", 0, 130, "[Ticket de Recibo]", "100%", 38},
      {"sin cocina configurada", "caja", "", 90, 130, "[Ticket de Recibo]", "90%", 34},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each spelling is a printer of its own here, so a case cannot fail merely because its name is
    // unknown to the queue.
    Caja caja({"caja", " Cocina ", "cocina", "Cocina"});
    PrinterConfig cfg;
    cfg.impresora_cocina = c.cocina;
    cfg.tamano_fuente_recibo = c.recibo;
    cfg.tamano_fuente_cocina = c.tamCocina;
    ASSERT_TRUE(TestImpresoraGDI(caja.app, c.impresora, cfg));
    auto ops = caja.captura.documento(1)["ops"];
    // At 200 % the kind wraps onto two lines.
    std::string todo;
    for (const auto& t : textosDe(ops)) todo += t + " ";
    EXPECT_NE(todo.find(c.tipo), std::string::npos) << todo;
    EXPECT_EQ(valorDe(ops, "Escala:"), c.escala);
    // The page shows the name as it was passed, blanks included; trimming serves only the
    // comparison.
    EXPECT_EQ(valorDe(ops, "Impresora:"), c.impresora);
    EXPECT_EQ(opsDe(ops, "font")[0]["px"], c.pxTitulo);
  }
}

// A station scale of 0 also becomes 100 %. The station name is put in capitals on the page but
// stays as given in the document name.
TEST(TestImpresoraEstacionGDI, Pagina) {
  Caja c;
  PrinterConfig cfg;
  ASSERT_TRUE(TestImpresoraEstacionGDI(c.app, "caja", "barra", 0, cfg));
  auto doc = c.captura.documento(1);
  EXPECT_EQ(doc["doc_name"], "Prueba Estacion barra");
  auto textos = textosDe(doc["ops"]);
  ASSERT_EQ(textos.size(), 12u);
  EXPECT_TRUE(std::regex_match(textos[8], kFechaHora12)) << textos[8];
  textos[8] = "<fecha>";
  // 31 characters of 18 px are wider than the 487 px usable: two lines.
  EXPECT_EQ(textos, (std::vector<std::string>{"=== TARVO POS ===", "PRUEBA DE ESTACION", "[BARRA]", "Impresora:",
                                               "caja", "Escala:", "100%", "Fecha y Hora:", "<fecha>",
                                               "Estacion de Impresion", "Operativa", "Segmentacion de comandas lista"}));
  auto fuentes = opsDe(doc["ops"], "font");
  ASSERT_EQ(fuentes.size(), 4u);
  EXPECT_EQ(fuentes[0]["face"], "Arial");  // no face set: the renderer's
  EXPECT_EQ(std::vector<int>({fuentes[0]["px"], fuentes[1]["px"], fuentes[2]["px"], fuentes[3]["px"]}),
            std::vector<int>({39, 30, 28, 24}));
  EXPECT_EQ(opsDe(doc["ops"], "line").size(), 4u);
}

// A document that does not start, or does not end, is the page's error and
// leaves nothing; the open error passes unchanged.
TEST(PaginasDePrueba, Fallos) {
  // Each fault is written as printer:stage. A document that cannot start and one that cannot end
  // give the same message, while an unknown printer and a device that will not open share another.
  // Every case runs for both the general page and the station page.
  struct {
    const char* fallos;
    std::string impresora, error;
  } casos[] = {
      {"", "", "debes seleccionar una impresora primero"},
      {"", "otra", "error al conectar con impresora del sistema 'otra'"},
      {"caja:gdi-open", "caja", "error al conectar con impresora del sistema 'caja'"},
      {"caja:gdi-startdoc", "caja", "error al iniciar impresión en 'caja'"},
      {"caja:gdi-enddoc", "caja", "error al iniciar impresión en 'caja'"},
  };
  for (const auto& c : casos) {
    for (bool estacion : {false, true}) {
      SCOPED_TRACE(std::string(c.fallos) + (estacion ? " (estación)" : ""));
      Caja caja({"caja"}, c.fallos);
      auto r = estacion ? TestImpresoraEstacionGDI(caja.app, c.impresora, "barra", 100, {})
                        : TestImpresoraGDI(caja.app, c.impresora, {});
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().mensaje, c.error);
      // Holds for the gdi-enddoc case too, where the page has already been drawn by the time the
      // failure comes.
      EXPECT_TRUE(caja.captura.archivos().empty());
    }
  }
}

TEST(PaginaPruebaEscPos, Bytes) {
  // tm counts months from 0 and years from 1900, so 2 and 126 mean March 2026. The ESC/POS page
  // prints a 24-hour time, unlike the drawn pages.
  std::tm t{};
  t.tm_mday = 5;
  t.tm_mon = 2;
  t.tm_year = 126;
  t.tm_hour = 14;
  t.tm_min = 7;
  t.tm_sec = 9;
  // The pieces holding zero bytes need the s suffix, since a plain literal would end at the first
  // zero. In order they are initialisation, the size band for 130 (double height only), a centred
  // bold title, a plain left-aligned body, a centred closing line, and the feed and cut.
  const std::string esperado = "\x1B\x40\x1C\x2E\x1B\x74\x02"s + "\x1B\x4D\x00\x1D\x21\x01"s + "\x1B\x61\x01\x1B\x45\x01"s +
                               "=== TARVO POS ===\n" + "\x1B\x45\x00\x1B\x61\x00"s + "Pagina de prueba\n" +
                               "Escala: 130%\n" + "05/03/2026 14:07:09\n" + "\x1B\x61\x01"s + "Impresora OK!\n" +
                               "\n\n\n\x1D\x56\x41\x03";
  EXPECT_EQ(paginaPruebaEscPos(130, t), esperado);
}

// The drawn page is tried first unless the kind is escpos, and the raw page follows if drawing
// fails. A drawing that failed leaves no file and uses up no number, so the raw document is still
// 000001. When both ways fail, the raw sender's error is the one returned; an empty name is
// refused with its own message.
TEST(TestImpresora, EligeLaPagina) {
  struct {
    const char* nombre;
    std::string tipo, fallos, impresora;
    std::vector<std::string> archivos;
    std::string error;
  } casos[] = {
      {"windows: solo la dibujada", "windows", "", "caja", {"000001.json", "000001.pdf"}, ""},
      {"sin tipo: la dibujada", "", "", "caja", {"000001.json", "000001.pdf"}, ""},
      {"escpos: solo la ESC/POS", "escpos", "", "caja", {"000001.json", "000001.raw"}, ""},
      {"la dibujada falla: la ESC/POS", "windows", "caja:gdi-startdoc", "caja", {"000001.json", "000001.raw"}, ""},
      {"nombre vacío", "windows", "", "", {}, "debes seleccionar una impresora primero"},
      {"impresora desconocida: el error del envío crudo", "windows", "", "otra", {},
       "no se pudo abrir la impresora 'otra': la impresora no existe"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Caja caja({"caja"}, c.fallos);
    caja.tipo(c.tipo);
    auto r = TestImpresora(caja.app, c.impresora);
    // An empty string stands for success, so one comparison covers both outcomes.
    EXPECT_EQ(r ? "" : r.error().mensaje, c.error);
    EXPECT_EQ(caja.captura.archivos(), c.archivos);
    // The names come sorted, so .json is first and the second one tells which kind of page was
    // made.
    if (c.archivos.size() == 2 && c.archivos[1].ends_with(".raw")) {
      const std::string raw = caja.captura.raw(1);
      // The stored size of 120 falls in the 111 to 130 band, which is double height.
      EXPECT_TRUE(raw.starts_with("\x1B\x40\x1C\x2E\x1B\x74\x02"s + std::string(escpos::kTamanoAlto)));
      EXPECT_NE(raw.find("Escala: 120%\n"), std::string::npos);
      EXPECT_TRUE(raw.ends_with("Impresora OK!\n\n\n\n\x1D\x56\x41\x03"));
    }
  }
}

// Each document makes its own fonts and device: eight at once stay whole.
TEST(PaginasDibujadas, OchoALaVez) {
  Captura captura;
  // Each thread writes only its own slot, so the vector needs no lock.
  std::vector<std::string> errores(8);
  std::vector<std::thread> tareas;
  for (int i = 0; i < 8; ++i) {
    // The number is copied because the loop variable changes while the threads run; the rest may
    // be captured by reference because all threads are joined before it goes away.
    tareas.emplace_back([&, i] {
      PaginaDibujada p{"caja", "Documento " + std::to_string(i), "Arial", 100, "", "no empezó"};
      auto r = dibujarPagina(captura.cola, p, [i](GDITicketRenderer& r) {
        // Odd documents use the bold font, so neighbouring threads ask for different ones.
        auto f = r.createFontPoint(i % 2, 10);
        for (int l = 0; l < 40; ++l) r.drawKeyValue("Linea " + std::to_string(l), "doc " + std::to_string(i), f);
        r.drawQRCode("documento " + std::to_string(i));
      });
      if (!r) errores[i] = r.error().mensaje;
    });
  }
  for (auto& t : tareas) t.join();
  std::set<std::string> titulos;
  // Documents are numbered by the queue and not by thread, so document n need not be the one
  // thread n − 1 drew; the title tells whose it is. The error slots are simply walked by the same
  // counter.
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(errores[n - 1], "");
    auto doc = captura.documento(n);
    titulos.insert(doc["doc_name"].get<std::string>());
    // "Documento " is 10 characters long, so what remains is the thread's number.
    const std::string i = doc["doc_name"].get<std::string>().substr(10);
    // The QR code is recorded as rectangles, so the last text is still the value of the last row.
    EXPECT_EQ(textosDe(doc["ops"]).back(), "doc " + i);
    const std::string pdf = captura.pdf(n);
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << n;
    EXPECT_TRUE(pdf.ends_with("%%EOF\n")) << n;
  }
  // Eight different titles mean that no document was lost or overwritten by another.
  EXPECT_EQ(titulos.size(), 8u);
}

}  // namespace
}  // namespace tarvo
