// The real executable in capture mode: the printer test called through the
// bridge draws its page, or sends the ESC/POS one for an "escpos" printer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <string>

#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(TestImpresoraE2E, PaginaDibujadaYLuegoCruda) {
  pruebas::CarpetaTemporal conf, salida, captura;
  pruebas::Proceso p({TARVO_EJECUTABLE},
                     {{"XDG_CONFIG_HOME", conf.ruta().string()},
                      {"TARVO_SIN_VENTANA", "1"},
                      {"TARVO_SALTAR_MENSAJE", "1"},
                      {"TARVO_PUERTO", "0"},
                      {"TARVO_PUERTO_BLOQUEO", "0"},
                      {"TARVO_PRINT_CAPTURE_DIR", captura.ruta().string()},
                      {"TARVO_PRINT_CAPTURE_PRINTERS", "Caja 80mm"}},
                     salida.ruta().string());
  ASSERT_TRUE(p.inicio());
  ASSERT_TRUE(p.esperarSalida("#secreto=", 20s)) << p.stderrTexto();
  std::smatch m;
  const std::string linea = p.stdoutTexto();
  ASSERT_TRUE(std::regex_search(linea, m, std::regex(R"(127\.0\.0\.1:(\d+)/#secreto=([0-9a-f]+))"))) << linea;
  httplib::Client cli("127.0.0.1", std::stoi(m[1]));
  cli.set_read_timeout(20, 0);
  const httplib::Headers h{{"X-Tarvo-Secreto", m[2]}};
  auto llamar = [&](const std::string& op, const json& args) {
    auto r = cli.Post(("/api/" + op).c_str(), h, args.dump(), "application/json");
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
  EXPECT_TRUE(leer("000002.raw").ends_with("Impresora OK!\n\n\n\n\x1D\x56\x41\x03"));
  EXPECT_FALSE(std::filesystem::exists(captura.ruta() / "000002.pdf"));

  EXPECT_EQ(llamar("TestImpresora", {""}), "500 debes seleccionar una impresora primero");
  p.senal(SIGTERM);
  EXPECT_TRUE(p.esperar(15s));
}

}  // namespace
}  // namespace tarvo
