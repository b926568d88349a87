// A Z closing reaches paper even when the till dies right after it: killed
// once the cut is committed, the restarted till prints the Z; killed after
// its copy was sent, it prints it again marked as a reprint, since nothing
// can tell whether the first reached paper.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/bcrypt/bcrypt.h"
#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/terminal_sin_ventana.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

struct Caja {
  Caja(const pruebas::CarpetaTemporal& conf, const pruebas::CarpetaTemporal& captura, const std::string& caida)
      : t({{"XDG_CONFIG_HOME", conf.ruta().string()},
           {"TARVO_OPERACIONES_PRUEBA", "1"},
           {"TARVO_PRUEBA_CAIDA", caida},
           {"TARVO_PRINT_CAPTURE_DIR", captura.ruta().string()},
           {"TARVO_PRINT_CAPTURE_PRINTERS", "caja"},
           {"PIN_GERENTE_RESPALDO", *bcrypt::generarHash("4321", 4)}}) {
    EXPECT_TRUE(t.listo()) << t.proceso().stderrTexto();
    for (int i = 0; t.listo() && i < 200 && !llamar("GetPrinterConfig", json::array()).starts_with("200 "); ++i)
      std::this_thread::sleep_for(50ms);
  }
  std::string llamar(const std::string& op, const json& args) {
    auto r = t.llamar(op, args.dump());
    return r ? std::to_string(r->status) + " " + r->body : std::string("sin respuesta");
  }
  pruebas::TerminalSinVentana t;
};

// The captured receipts, in print order.
std::vector<std::string> recibos(const pruebas::CarpetaTemporal& captura) {
  std::vector<std::string> r;
  for (int n = 1;; ++n) {
    char nombre[16];
    std::snprintf(nombre, sizeof nombre, "%06d.raw", n);
    if (!std::filesystem::exists(captura.ruta() / nombre)) return r;
    r.push_back(pruebas::leerArchivo(captura.ruta() / nombre));
  }
}

TEST(CierreZCaida, UnCierreZGuardadoSeImprimeTrasMatarElTerminal) {
  struct Caso {
    const char* punto;
    std::size_t antes;  // receipts on paper when the till dies
    bool reimpresion;
  } casos[] = {{"cierre-z-confirmado", 0, false}, {"cierre-z-impreso", 1, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.punto);
    pruebas::CarpetaTemporal conf, captura;
    {
      Caja a(conf, captura, c.punto);
      ASSERT_TRUE(a.t.listo());
      auto pc = json::parse(a.llamar("GetPrinterConfig", json::array()).substr(4));
      pc["impresora_recibo"] = "caja";
      pc["tipo_impresora_recibo"] = "escpos";
      ASSERT_EQ(a.llamar("SavePrinterConfig", json::array({pc})), "200 null");
      // The Z's answer never comes: the till dies inside the call.
      std::thread z([&a] { (void)a.llamar("ProcesarCierreZ", {json::object(), "usd", "4321"}); });
      const bool llego = a.t.proceso().esperarSalida(std::string("detenido para la prueba de caída en: ") + c.punto, pruebas::Proceso::kEsperaHolgada);
      a.t.proceso().senal(SIGKILL);
      z.join();
      ASSERT_TRUE(llego) << a.t.proceso().stderrTexto();
      ASSERT_TRUE(a.t.proceso().esperar(10s).has_value());
    }
    EXPECT_EQ(recibos(captura).size(), c.antes);
    Caja b(conf, captura, "");
    ASSERT_TRUE(b.t.listo());
    const std::string impreso = "[Cierre] Cierre Z #1 impreso tras el arranque";
    for (int i = 0; i < 400 && b.t.proceso().stderrTexto().find(impreso) == std::string::npos; ++i)
      std::this_thread::sleep_for(50ms);
    const auto r = recibos(captura);
    ASSERT_EQ(r.size(), c.antes + 1);
    EXPECT_NE(r.back().find("===  REPORTE Z  ==="), std::string::npos);
    EXPECT_EQ(r.back().find("*** REIMPRESI") != std::string::npos, c.reimpresion);
    const auto historial = json::parse(b.llamar("ObtenerHistorialCierresZ", json::array()).substr(4));
    EXPECT_EQ(historial.size(), 1u);
    EXPECT_NE(b.t.proceso().stderrTexto().find(impreso), std::string::npos) << b.t.proceso().stderrTexto();
    b.t.proceso().senal(SIGTERM);
    EXPECT_EQ(b.t.proceso().esperar(20s), 0) << b.t.proceso().stderrTexto();
    EXPECT_EQ(recibos(captura).size(), c.antes + 1);
  }
}

}  // namespace
}  // namespace tarvo
