// The real executable in capture mode: a closing summary sent through the
// bridge prints as one drawn X report.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/terminal_sin_ventana.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(ImprimirCierreGDIE2E, LecturaXPorElPuente) {
  // Declared before the terminal so that it is destroyed after it: the process must be gone before
  // its output folder is.
  pruebas::CarpetaTemporal captura;
  pruebas::TerminalSinVentana t(
      {{"TARVO_PRINT_CAPTURE_DIR", captura.ruta().string()}, {"TARVO_PRINT_CAPTURE_PRINTERS", "Caja 80mm"}});
  ASSERT_TRUE(t.listo()) << t.proceso().stderrTexto();
  // Status and body are joined in one string, so a call with no reply is compared like any other
  // answer.
  auto llamar = [&](const std::string& op, const json& args) {
    auto r = t.llamar(op, args.dump());
    return r ? std::to_string(r->status) + " " + r->body : std::string("sin respuesta");
  };
  // A terminal that is up may not answer operations yet. This polls for up to 200 × 50 ms, about
  // ten seconds; if time runs out, the first check below fails.
  for (int i = 0; i < 200 && !llamar("GetPrinterConfig", json::array()).starts_with("200 "); ++i)
    std::this_thread::sleep_for(50ms);

  const json detalle = {{"ventas_brutas", 30}, {"venta_neta", 30}, {"cantidad_ventas", 2},
                        {"metodos_ordenados", {"Zelle"}}, {"ventas_por_metodo", {{"Zelle", 30}}}};
  EXPECT_EQ(llamar("ImprimirCierreGDI", {"Caja 80mm", nullptr, nullptr, detalle, {{"Total", 30}}, "X", "usd"}),
            "200 null");
  const auto doc = json::parse(pruebas::leerArchivo(captura.ruta() / "000001.json"));
  EXPECT_EQ(doc["doc_name"], "Reporte X - Lectura Parcial");
  const auto textos = pruebas::textosDe(doc["ops"]);
  // The count of 30 equals the net sale of 30, hence "Diferencia:" and neither a surplus nor a
  // shortage.
  for (const char* t : {"=== REPORTE X ===", "Zelle:", "30,00 $", "Diferencia:", "* SIN CERRAR TURNO *"})
    EXPECT_NE(std::find(textos.begin(), textos.end(), t), textos.end()) << t;
  EXPECT_TRUE(pruebas::leerArchivo(captura.ruta() / "000001.pdf").starts_with("%PDF-"));
  // One call must leave exactly one document.
  EXPECT_FALSE(std::filesystem::exists(captura.ruta() / "000002.json"));

  EXPECT_EQ(llamar("ImprimirCierreGDI", {"", nullptr, nullptr, detalle, json::object(), "Z", ""}),
            "500 no hay impresora configurada");
  // The terminal has to end by itself on SIGTERM with exit code 0.
  t.proceso().senal(SIGTERM);
  EXPECT_EQ(t.proceso().esperar(15s), 0) << t.proceso().stderrTexto();
}

}  // namespace
}  // namespace tarvo
