// The waiter operations through the real executable's bridge, as the page
// calls them, and fed arguments no page would send.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <thread>

#include "tests_comun/terminal_sin_ventana.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Starts the till's executable without a window for each test and calls its operations through the
// bridge. Every reply is folded into one string, the status, a space and the body, so a single
// comparison covers both. TearDown requires the process to be still running and then to exit with
// 0 on SIGTERM, so each test also fails if its calls brought the till down.
class OperacionesMesero : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.listo()) << t.proceso().stderrTexto();
    // Polls up to 200 times, 50 ms apart, since the bridge may not answer yet. Running out of
    // tries fails nothing here; the test's own first call shows it.
    for (int i = 0; i < 200 && !llamar("GetConfig", Json::array()).starts_with("200 "); ++i)
      std::this_thread::sleep_for(50ms);
  }
  void TearDown() override {
    // A wait of 0 ms has no value while the process is alive. This has to come before the signal,
    // which ends it.
    EXPECT_FALSE(t.proceso().esperar(0ms).has_value()) << "el terminal se cayó:\n" << t.proceso().stderrTexto();
    t.proceso().senal(SIGTERM);
    EXPECT_EQ(t.proceso().esperar(20s), 0) << t.proceso().stderrTexto();
  }
  std::string llamar(const std::string& op, const Json& args) { return enviar(op, args.dump()); }
  // With the body already written: a body of megabytes is dumped once.
  std::string enviar(const std::string& op, const std::string& cuerpo) {
    auto r = t.llamar(op, cuerpo);
    // No reply gives a text without a status, so it can never pass for a "200 " answer.
    return r ? std::to_string(r->status) + " " + r->body : std::string("sin respuesta");
  }
  pruebas::TerminalSinVentana t;
};

TEST_F(OperacionesMesero, RespondenPorElPuenteYElSegundoTrabajadorSeRechaza) {
  EXPECT_EQ(llamar("EstaEnReposo", Json::array()), "200 false");
  const std::string codigo = llamar("ObtenerCodigoTerminal", Json::array());
  // The four characters leave out I, O, 0 and 1.
  EXPECT_TRUE(std::regex_match(codigo, std::regex(R"(200 "MESA-[A-HJ-NP-Z2-9]{4}")"))) << codigo;
  // substr(4) drops the "200 " in front of the body. Generating when a code exists has to give
  // that same code.
  EXPECT_EQ("200 " + llamar("GenerarCodigoTerminal", Json::array()).substr(4), codigo);
  EXPECT_EQ(llamar("GetAlertasPagoCount", Json::array()), "200 0");
  EXPECT_EQ(llamar("ObtenerAlertasPago", Json::array()), "200 []");
  EXPECT_EQ(llamar("DismissAlertaPago", Json::array({"no-existe"})), "200 null");
  EXPECT_EQ(llamar("ToggleModuloMesero", Json::array({true})), "200 null");
  EXPECT_EQ(llamar("ProcesarComandasEnVivo", Json::array()), "200 null");
  EXPECT_EQ(llamar("StartMeseroSyncWorker", Json::array()), "200 null");
  EXPECT_EQ(llamar("StartMeseroSyncWorker", Json::array()), "200 null");
  // Both starts answer null, so the refusal shows only in the process's stderr, which is polled
  // because it may arrive after the reply.
  for (int i = 0; i < 200 && t.proceso().stderrTexto().find("ignorando instancia duplicada") == std::string::npos; ++i)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(t.proceso().stderrTexto().find("[MeseroSync] Worker ya está activo, ignorando instancia duplicada."),
            std::string::npos)
      << t.proceso().stderrTexto();
  const std::string otro = llamar("RegenerarCodigoTerminal", Json::array());
  EXPECT_TRUE(otro.starts_with("200 \"MESA-")) << otro;
  EXPECT_EQ(llamar("ObtenerCodigoTerminal", Json::array()), otro);
}

TEST_F(OperacionesMesero, LosArgumentosHostilesDanUnErrorClaroYNadaCambia) {
  // Switched on first so that a bad argument read as false, such as 0, null or none at all, would
  // show in the configuration read at the end.
  ASSERT_EQ(llamar("ToggleModuloMesero", Json::array({true})), "200 null");
  const std::string codigo = llamar("ObtenerCodigoTerminal", Json::array());
  // 10 x 1024 x 1024 is the 10485760 that the id's error message reports.
  const std::string grande(10 * 1024 * 1024, 'x');
  const std::string kInterruptor = "500 indique si el módulo de meseros queda activo (verdadero o falso)";
  struct Caso {
    const char* op;
    Json args;
    std::string respuesta;
  };
  const Caso casos[] = {
      {"ToggleModuloMesero", Json::array({"no"}), kInterruptor},
      {"ToggleModuloMesero", Json::array({nullptr}), kInterruptor},
      {"ToggleModuloMesero", Json::array(), kInterruptor},
      {"ToggleModuloMesero", Json::array({0}), kInterruptor},
      {"ToggleModuloMesero", Json::array({grande}), kInterruptor},
      {"DismissAlertaPago", Json::array({grande}), "500 id de la alerta inválido: tiene 10485760 caracteres (como máximo 128)"},
      {"DismissAlertaPago", Json::array({nullptr}), "500 falta el id de la alerta"},
      {"DismissAlertaPago", Json::array({"  "}), "500 falta el id de la alerta"},
      {"DismissAlertaPago", Json::array({5}), "500 argumentos inválidos para DismissAlertaPago: el argumento 1 debe ser un texto"},
      {"DismissAlertaPago", Json::array({Json::object()}), "500 argumentos inválidos para DismissAlertaPago: el argumento 1 debe ser un texto"},
  };
  for (const auto& c : casos) {
    const std::string cuerpo = c.args.dump();
    // Cut to 40 characters, or a failure would print the ten-megabyte body.
    SCOPED_TRACE(c.op + (" " + cuerpo.substr(0, 40)));
    EXPECT_EQ(enviar(c.op, cuerpo), c.respuesta);
  }
  // The operations without arguments ignore whatever comes.
  const std::string cualquiera = Json::array({grande, nullptr, Json::object()}).dump();
  for (const char* op : {"EstaEnReposo", "ObtenerCodigoTerminal", "GenerarCodigoTerminal", "GetAlertasPagoCount",
                         "ObtenerAlertasPago"})
    EXPECT_TRUE(enviar(op, cualquiera).starts_with("200 ")) << op;
  // GenerarCodigoTerminal was among the calls above, so this also shows that it did not replace
  // the code.
  EXPECT_EQ(llamar("ObtenerCodigoTerminal", Json::array()), codigo);
  const Json cfg = Json::parse(llamar("GetConfig", Json::array()).substr(4));
  EXPECT_EQ(cfg.value("modulo_mesero_activo", false), true) << cfg.dump().substr(0, 200);
}

}  // namespace
}  // namespace tarvo
