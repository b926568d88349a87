// The real executable in capture mode: the printer test called through the
// bridge draws its page, or sends the ESC/POS one for an "escpos" printer.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/terminal_sin_ventana.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Starts the program with its print output redirected to a temporary folder and reads back the
// numbered files each bridge call leaves there. Order matters: the drawn page must be document 1
// before the settings change to "escpos", because the next call is looked up as document 2. The
// run ends with SIGTERM and an expected exit status of 0.
TEST(TestImpresoraE2E, PaginaDibujadaYLuegoCruda) {
  pruebas::CarpetaTemporal captura;
  pruebas::TerminalSinVentana t(
      {{"TARVO_PRINT_CAPTURE_DIR", captura.ruta().string()}, {"TARVO_PRINT_CAPTURE_PRINTERS", "Caja 80mm"}});
  ASSERT_TRUE(t.listo()) << t.proceso().stderrTexto();
  // Joins status and body so one comparison checks both. A call without a reply becomes "sin
  // respuesta", which matches none of the expected texts.
  auto llamar = [&](const std::string& op, const json& args) {
    auto r = t.llamar(op, args.dump());
    return r ? std::to_string(r->status) + " " + r->body : std::string("sin respuesta");
  };
  auto leer = [&](const char* nombre) { return pruebas::leerArchivo(captura.ruta() / nombre); };
  // Start-up opens the database just after the bridge answers.
  for (int i = 0; i < 200 && !llamar("GetPrinterConfig", json::array()).starts_with("200 "); ++i)
    std::this_thread::sleep_for(50ms);

  EXPECT_EQ(llamar("TestImpresora", {"Caja 80mm"}), "200 null");
  auto dibujada = json::parse(leer("000001.json"));
  EXPECT_EQ(dibujada["printer"], "Caja 80mm");
  EXPECT_EQ(dibujada["doc_name"], "Pagina de Prueba Tarvo POS");
  EXPECT_EQ(dibujada["ops"].back()["op"], "enddoc");
  EXPECT_TRUE(leer("000001.pdf").starts_with("%PDF-"));

  ASSERT_EQ(llamar("SavePrinterConfig", {{{"tipo_impresora_recibo", "escpos"}}}), "200 null");
  EXPECT_EQ(llamar("TestImpresora", {"Caja 80mm"}), "200 null");
  auto cruda = json::parse(leer("000002.json"));
  EXPECT_EQ(cruda["datatype"], "RAW");
  // Four line feeds come before the cut command so that the last line is fed out first.
  EXPECT_TRUE(leer("000002.raw").ends_with("Impresora OK!\n\n\n\n\x1D\x56\x41\x03"));
  EXPECT_FALSE(std::filesystem::exists(captura.ruta() / "000002.pdf"));

  EXPECT_EQ(llamar("TestImpresora", {""}), "500 debes seleccionar una impresora primero");
  t.proceso().senal(SIGTERM);
  EXPECT_EQ(t.proceso().esperar(15s), 0) << t.proceso().stderrTexto();
}

}  // namespace
}  // namespace tarvo
