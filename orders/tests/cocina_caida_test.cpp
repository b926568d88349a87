// A round the till acknowledged reaches the kitchen even when the terminal
// dies right after: killed before the print, after it and once its job is
// gone, the restarted terminal prints what is owed, and only a print that
// had begun comes out twice, marked as a reprint. Told to stop between
// copies, the terminal prints no more and ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/terminal_sin_ventana.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

struct Arranque {
  Arranque(const pruebas::CarpetaTemporal& conf, const pruebas::CarpetaTemporal& captura, const std::string& pausa)
      : t({{"XDG_CONFIG_HOME", conf.ruta().string()},
           {"TARVO_OPERACIONES_PRUEBA", "1"},
           {"TARVO_PRUEBA_PAUSA_COCINA", pausa},
           {"TARVO_PRINT_CAPTURE_DIR", captura.ruta().string()},
           {"TARVO_PRINT_CAPTURE_PRINTERS", "Cocina"}}) {
    EXPECT_TRUE(t.listo()) << t.proceso().stderrTexto();
    for (int i = 0; t.listo() && i < 200 && !llamar("GetPrinterConfig", Json::array()).starts_with("200 "); ++i)
      std::this_thread::sleep_for(50ms);
  }
  std::string llamar(const std::string& op, const Json& args) {
    auto r = t.llamar(op, args.dump());
    return r ? std::to_string(r->status) + " " + r->body : std::string("sin respuesta");
  }
  pruebas::TerminalSinVentana t;
};

Json linea(const std::string& producto, bool enviada) {
  Json l = {{"id", "l-" + producto}, {"producto_id", producto}, {"nombre", producto}, {"cantidad", 1},
            {"precio_unitario", 5}, {"impreso_cocina", enviada}};
  if (enviada) l["ronda"] = 1;
  return l;
}

// The round label of every captured kitchen ticket, in print order.
std::vector<std::string> etiquetas(const pruebas::CarpetaTemporal& captura) {
  std::vector<std::string> r;
  for (int n = 1;; ++n) {
    char nombre[16];
    std::snprintf(nombre, sizeof nombre, "%06d.json", n);
    if (!std::filesystem::exists(captura.ruta() / nombre)) return r;
    const Json doc = Json::parse(pruebas::leerArchivo(captura.ruta() / nombre));
    // A drawn line may wrap at its blanks: the texts joined back.
    std::string todo;
    for (const auto& texto : pruebas::textosDe(doc["ops"])) todo += texto + " ";
    std::string e = "?";
    for (const char* marca : {"[Ronda 1]", "[Ronda 2]", "[Reimpresión]"})
      if (todo.find(marca) != std::string::npos) e = marca;
    r.push_back(e);
  }
}

void esperarEtiqueta(const pruebas::CarpetaTemporal& captura, const std::string& etiqueta) {
  for (int i = 0; i < 400; ++i, std::this_thread::sleep_for(50ms)) {
    const auto es = etiquetas(captura);
    if (std::find(es.begin(), es.end(), etiqueta) != es.end()) return;
  }
  ADD_FAILURE() << "no se imprimió " << etiqueta;
}

TEST(CocinaCaida, UnaRondaAceptadaSeImprimeTrasMatarElTerminal) {
  struct Caso {
    const char* punto;
    std::vector<std::string> esperadas;
  } casos[] = {
      {"antes", {"[Ronda 1]", "[Ronda 2]"}},
      {"impreso", {"[Ronda 1]", "[Reimpresión]", "[Ronda 2]"}},
      {"despues", {"[Ronda 1]", "[Ronda 2]"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.punto);
    pruebas::CarpetaTemporal conf, captura;
    std::string cuenta;
    {
      Arranque a(conf, captura, c.punto);
      ASSERT_TRUE(a.t.listo());
      ASSERT_EQ(a.llamar("SavePrinterConfig", {{{"impresora_cocina", "Cocina"}, {"copias_cocina", 1}}}), "200 null");
      const std::string r =
          a.llamar("GuardarComandaAbierta", {"", "S1", "", "", "Mesa 9", "", "", "ana", {linea("A", false)}, 5, 0});
      ASSERT_TRUE(r.starts_with("200 ")) << r;
      cuenta = Json::parse(r.substr(4)).get<std::string>();
      ASSERT_TRUE(a.t.proceso().esperarSalida(std::string("trabajo de cocina en pausa: ") + c.punto, pruebas::Proceso::kEsperaHolgada))
          << a.t.proceso().stderrTexto();
      a.t.proceso().senal(SIGKILL);
      ASSERT_TRUE(a.t.proceso().esperar(10s).has_value());
    }
    Arranque b(conf, captura, "");
    ASSERT_TRUE(b.t.listo());
    // The next round prints after whatever the crash left pending.
    const std::string r = b.llamar("GuardarComandaAbierta", {cuenta, "S1", "", "", "Mesa 9", "", "", "ana",
                                                             {linea("A", true), linea("B", false)}, 10, 0});
    ASSERT_EQ(r, "200 \"" + cuenta + "\"");
    esperarEtiqueta(captura, "[Ronda 2]");
    EXPECT_EQ(etiquetas(captura), c.esperadas);
    b.t.proceso().senal(SIGTERM);
    EXPECT_EQ(b.t.proceso().esperar(20s), 0) << b.t.proceso().stderrTexto();
  }
}

// Ten copies ordered and the program told to stop while it waits after
// the first: no further copy prints and the process ends by itself.
TEST(CocinaCaida, AlPararseNoImprimeMasCopiasYTermina) {
  pruebas::CarpetaTemporal conf, captura;
  Arranque a(conf, captura, "espera");
  ASSERT_TRUE(a.t.listo());
  ASSERT_EQ(a.llamar("SavePrinterConfig", {{{"impresora_cocina", "Cocina"}, {"copias_cocina", 1}}}), "200 null");
  const std::string r = a.llamar("GuardarComandaAbiertaConCopias",
                                 {"", "S1", "", "", "Mesa 9", "", "", "ana", {linea("A", false)}, 5, 0, 10});
  ASSERT_TRUE(r.starts_with("200 ")) << r;
  ASSERT_TRUE(a.t.proceso().esperarSalida("trabajo de cocina en pausa: espera", pruebas::Proceso::kEsperaHolgada)) << a.t.proceso().stderrTexto();
  EXPECT_EQ(etiquetas(captura), std::vector<std::string>{"[Ronda 1]"});
  a.t.proceso().senal(SIGTERM);
  EXPECT_EQ(a.t.proceso().esperar(20s), 0) << a.t.proceso().stderrTexto();
  EXPECT_EQ(etiquetas(captura), std::vector<std::string>{"[Ronda 1]"});
}

}  // namespace
}  // namespace tarvo
