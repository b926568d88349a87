// The real executable in capture mode: after a sale, the X reading, the Z
// closing and its reprint through the bridge.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/bcrypt/bcrypt.h"
#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/terminal_sin_ventana.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Drives the real process through one working day over its bridge: choose a capture printer, sell,
// read the X, try the Z without and then with approval, list it and reprint it. The steps lean on
// each other, so their order matters: the sale supplies the figures, the Z moves them into a
// stored report, and the history gives the id that the reprint asks for. Printed documents land in
// the capture folder as files numbered in printing order.
TEST(InformesE2E, XZYReimpresionPorElPuente) {
  pruebas::CarpetaTemporal captura;
  // The installation's fallback manager PIN approves the Z.
  pruebas::TerminalSinVentana t({{"TARVO_PRINT_CAPTURE_DIR", captura.ruta().string()},
                                 {"TARVO_PRINT_CAPTURE_PRINTERS", "caja"},
                                 {"PIN_GERENTE_RESPALDO", *bcrypt::generarHash("4321", 4)}});
  ASSERT_TRUE(t.listo()) << t.proceso().stderrTexto();
  // A missing reply becomes status 0, which no check here accepts, so a lost connection shows up
  // as a failed comparison and not as an access to an empty result.
  auto llamar = [&](const std::string& op, const json& args) -> std::pair<int, std::string> {
    auto r = t.llamar(op, args.dump());
    return r ? std::pair{r->status, r->body} : std::pair{0, std::string("sin respuesta")};
  };
  // A started process may not answer this operation with 200 yet, so poll: 200 tries with 50 ms
  // between them, about 10 seconds of sleep at most.
  for (int i = 0; i < 200 && llamar("GetPrinterConfig", json::array()).first != 200; ++i)
    std::this_thread::sleep_for(50ms);
  // The configuration is read, changed and sent back whole, so the fields not touched here go back
  // as they were received.
  auto pc = json::parse(llamar("GetPrinterConfig", json::array()).second);
  pc["impresora_recibo"] = "caja";
  pc["tipo_impresora_recibo"] = "escpos";
  ASSERT_EQ(llamar("SavePrinterConfig", json::array({pc})).first, 200);

  // 2 x 5 = 10, settled by one payment of 10; the same 10 comes back below as venta_neta in the
  // history.
  const json lineas = json::array({{{"producto_id", "p1"}, {"nombre", "Arepa"}, {"cantidad", 2}, {"precio_unitario", 5}}});
  const json pagos = json::array({{{"tipo_pago", "Pago Movil"}, {"monto", 10}}});
  // The sale names the till's branch, as the page does once it read the settings.
  auto venta = llamar("FinalizarVenta", {"", "sede-default", "", "", "", "", "", "", lineas, pagos, 10, 10, 40, 0, 0});
  ASSERT_EQ(venta.first, 200) << venta.second;

  ASSERT_EQ(llamar("ImprimirReporteX", {json::object(), "usd"}), (std::pair<int, std::string>{200, "null"}));
  const std::string x = pruebas::leerArchivo(captura.ruta() / "000001.raw");
  EXPECT_NE(x.find("===  REPORTE X  ==="), std::string::npos);
  EXPECT_NE(x.find("  Pago M\xa2vil:"), std::string::npos);  // ó in CP850

  EXPECT_EQ(llamar("ProcesarCierreZ", {json::object(), "ambos"}),
            (std::pair<int, std::string>{500, "Se requiere la aprobación de un gerente para procesar el Cierre Z"}));
  ASSERT_EQ(llamar("ProcesarCierreZ", {json::object(), "ambos", "4321"}).first, 200);
  EXPECT_NE(pruebas::leerArchivo(captura.ruta() / "000002.raw").find("===  REPORTE Z  ==="), std::string::npos);
  const auto detalle = json::parse(llamar("ObtenerDetalleCierre", json::array()).second);
  // The Z just made took number 1, so the open period is number 2 and holds no sales.
  EXPECT_EQ(detalle["numero_informe"], 2);
  EXPECT_EQ(detalle["cantidad_ventas"], 0);
  EXPECT_EQ(detalle["ventas_brutas"], 0);

  const auto historial = json::parse(llamar("ObtenerHistorialCierresZ", json::array()).second);
  ASSERT_EQ(historial.size(), 1u);
  EXPECT_EQ(historial[0]["venta_neta"], 10);
  ASSERT_EQ(llamar("ReimprimirReporteZ", {historial[0]["id"], "usd"}).first, 200);
  const std::string re = pruebas::leerArchivo(captura.ruta() / "000003.raw");
  EXPECT_NE(re.find("===  REPORTE Z  ==="), std::string::npos);
  // Nobody counted: the reprint, like its original, shows no count.
  EXPECT_EQ(re.find("CONTEO FISICO:"), std::string::npos);

  t.proceso().senal(SIGTERM);
  EXPECT_EQ(t.proceso().esperar(15s), 0) << t.proceso().stderrTexto();
}

}  // namespace
}  // namespace tarvo
