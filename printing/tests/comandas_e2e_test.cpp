// The real executable in capture mode: a kitchen page sent through the
// bridge prints as one drawn document.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/terminal_sin_ventana.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Starts the terminal as a child process whose environment sends print jobs to a temporary folder,
// then calls its print operations with positional JSON arguments and reads the files left behind.
// Captured jobs are numbered in the order they were printed, so each call must finish before its
// file is read and the calls cannot be reordered. The folder is declared before the process
// object, so it is removed after that object is gone.
TEST(ImprimirComandaGDIE2E, ComandaPorElPuente) {
  pruebas::CarpetaTemporal captura;
  pruebas::TerminalSinVentana t({{"TARVO_PRINT_CAPTURE_DIR", captura.ruta().string()},
                                 {"TARVO_PRINT_CAPTURE_PRINTERS", "Cocina 80mm"},
                                 {"TARVO_PRINT_CAPTURE_WIDTH", "800"}});
  ASSERT_TRUE(t.listo()) << t.proceso().stderrTexto();
  // Joins status and body in one string, so a wrong status, a wrong body and no answer at all show
  // up in the same comparison.
  auto llamar = [&](const std::string& op, const json& args) {
    auto r = t.llamar(op, args.dump());
    return r ? std::to_string(r->status) + " " + r->body : std::string("sin respuesta");
  };
  // Waits for the bridge to answer, for up to 200 pauses of 50 ms, about 10 s. Running out of
  // tries is not a failure here; the first print call would show it.
  for (int i = 0; i < 200 && !llamar("GetPrinterConfig", json::array()).starts_with("200 "); ++i)
    std::this_thread::sleep_for(50ms);

  const json lineas = {{{"nombre", "Café"}, {"cantidad", 2}, {"precio_unitario", 1.5}, {"comentario", "sin azúcar"}},
                       {{"nombre", "Delivery"}, {"cantidad", 1}, {"precio_unitario", 3.5}}};
  // The two nulls stand where the C++ function takes cfg and pc. The last argument, -2, asks for a
  // copy.
  EXPECT_EQ(llamar("ImprimirComandaGDI", {"Cocina 80mm", nullptr, nullptr, "7f3a-b2", lineas, "Mesa 4", "ana", -2}),
            "200 null");
  const auto doc = json::parse(pruebas::leerArchivo(captura.ruta() / "000001.json"));
  EXPECT_EQ(doc["doc_name"], "Orden: DESPACHO");
  const auto textos = pruebas::textosDe(doc["ops"]);
  for (const char* t :
       {"=== ORDEN: DESPACHO ===", "*** COPIA ***", "MESA 4", "ANA", "CAFÉ", ">> sin azúcar", "[ #7F3A ]"})
    EXPECT_NE(std::find(textos.begin(), textos.end(), t), textos.end()) << t;
  EXPECT_TRUE(pruebas::leerArchivo(captura.ruta() / "000001.pdf").starts_with("%PDF-"));
  // One call must leave exactly one document.
  EXPECT_FALSE(std::filesystem::exists(captura.ruta() / "000002.json"));

  const json coordinacion = {{{"Item", {{"nombre", "Mojito"}, {"cantidad", 1}}}, {"AreaEtiqueta", "Barra"}}};
  EXPECT_EQ(llamar("ImprimirComandaEstacionGDI", {"Cocina 80mm",
                                                  nullptr,
                                                  nullptr,
                                                  "Cocina",
                                                  100,
                                                  "7f3a-b2",
                                                  lineas,
                                                  coordinacion,
                                                  "Mesa 4",
                                                  "ana",
                                                  1,
                                                  {"Barra"}}),
            "200 null");
  EXPECT_EQ(json::parse(pruebas::leerArchivo(captura.ruta() / "000002.json"))["doc_name"], "Orden: Cocina");
  // An empty printer name fails before any document starts, and the message reaches the caller as
  // the body of a 500.
  EXPECT_EQ(llamar("ImprimirComandaCancelacionGDI", {"", nullptr, nullptr, "7f3a-b2", lineas, "Mesa 4", "ana"}),
            "500 error abriendo impresora de 'DESPACHO' (): no hay impresora configurada");
  t.proceso().senal(SIGTERM);
  EXPECT_EQ(t.proceso().esperar(15s), 0) << t.proceso().stderrTexto();
}

}  // namespace
}  // namespace tarvo
