// The real executable's bridge fed bodies no operation should see: each gets
// its refusal, the terminal stays up and the database keeps what it had.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <regex>

#include "tests_comun/terminal_sin_ventana.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

TEST(PuenteHostilTest, CadaCuerpoHostilRecibeSuRechazoYNadaCambia) {
  pruebas::TerminalSinVentana t(std::map<std::string, std::string>{{"TARVO_OPERACIONES_PRUEBA", "1"}});
  auto& p = t.proceso();
  ASSERT_TRUE(t.listo()) << p.stderrTexto();
  auto llamar = [&](const std::string& op, const std::string& cuerpo, const char* tipo = "application/json") {
    return t.llamar(op, cuerpo, tipo);
  };
  // Gives a null Json when there is no answer or the status is not 200, so the start-up loop can
  // simply ask again.
  auto config = [&] {
    auto r = llamar("GetConfig", "[]");
    return r && r->status == 200 ? Json::parse(r->body) : Json();
  };
  // Start-up opens the database after the bridge, then gives the till its
  // instance id: what is compared is read once both are done.
  Json antes;
  // The object check must come first, because value() throws on a null Json.
  const auto arrancado = [](const Json& c) { return c.is_object() && !c.value("pos_instance_id", "").empty(); };
  // Up to 600 tries with 50 ms after each, so at least 30 seconds before giving up. The last
  // reading stays in antes as the reference for the end.
  for (int i = 0; i < 600 && !arrancado(antes); ++i, std::this_thread::sleep_for(50ms)) antes = config();
  ASSERT_TRUE(arrancado(antes)) << antes.dump();

  // The % stands for the fourth argument. It is replaced as plain text so that each number reaches
  // the bridge as written: conFilas("1.5") gives ["es", "oscuro", "compacto", 1.5, 4, true, 100].
  const std::string apariencia = R"(["es", "oscuro", "compacto", %, 4, true, 100])";
  auto conFilas = [&](const std::string& n) { return std::regex_replace(apariencia, std::regex("%"), n); };
  // Status 400 goes with bodies that are not a JSON list or nest too deep, 500 with lists that
  // parse but hold arguments the operation refuses. The nested bodies are balanced, valid JSON, so
  // depth alone is the reason for refusal. Of the numbers, 1e19 and 2^64-1 both exceed the signed
  // 64-bit maximum of about 9.22e18, and 1.5 has a fraction.
  struct Caso {
    const char* nombre;
    std::string op, cuerpo;
    const char* tipo;
    int estado;
    std::string respuesta;
  } casos[] = {
      {"vacío", "SaveConfigBasica", "", "application/json", 400, "los argumentos deben ser una lista JSON"},
      {"multipart", "SaveConfigBasica", "--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--x--\r\n",
       "multipart/form-data; boundary=x", 400, "el cuerpo no es JSON válido"},
      {"objeto", "SaveConfigBasica", R"({"nombre_empresa":"X"})", "application/json", 400,
       "los argumentos deben ser una lista JSON"},
      {"20.000 listas", "PruebaEco", std::string(20000, '[') + std::string(20000, ']'), "application/json", 400,
       "los argumentos anidan más de 64 niveles"},
      {"10.000 objetos", "SaveConfigBasica", "[" + [] {
         std::string s;
         for (int i = 0; i < 10000; ++i) s += "{\"a\":";
         return s + "1" + std::string(10000, '}');
       }() + "]",
       "application/json", 400, "los argumentos anidan más de 64 niveles"},
      {"1e19", "SaveConfigApariencia", conFilas("1e19"), "application/json", 500,
       "argumentos inválidos para SaveConfigApariencia: el argumento 4 (filas_cuadricula) debe ser un número entero"},
      {"2^64-1", "SaveConfigApariencia", conFilas("18446744073709551615"), "application/json", 500,
       "argumentos inválidos para SaveConfigApariencia: el argumento 4 (filas_cuadricula) debe ser un número entero"},
      {"1.5", "SaveConfigApariencia", conFilas("1.5"), "application/json", 500,
       "argumentos inválidos para SaveConfigApariencia: el argumento 4 (filas_cuadricula) debe ser un número entero"},
      {"fecha de propinas sin ceros", "ObtenerPropinasCaja", R"(["local", "2026-3-1", ""])", "application/json", 500,
       "fecha inválida «2026-3-1»: se espera AAAA-MM-DD, por ejemplo 2026-03-01"},
      {"fecha de propinas con comillas", "ObtenerPropinasCaja", R"(["sede", "", "2026-03-01' --"])",
       "application/json", 500, "fecha inválida «2026-03-01' --»: se espera AAAA-MM-DD, por ejemplo 2026-03-01"},
      {"número por modo de propinas", "ObtenerPropinasCaja", R"([1, "", ""])", "application/json", 500,
       "argumentos inválidos para ObtenerPropinasCaja: el argumento 1 debe ser un texto"},
  };
  for (const auto& c : casos) {
    auto r = llamar(c.op, c.cuerpo, c.tipo);
    // Stops at the first silent case, since r is dereferenced next and a terminal that is gone
    // would fail all the later cases too.
    ASSERT_TRUE(r) << c.nombre << ": el terminal no respondió";
    EXPECT_EQ(r->status, c.estado) << c.nombre;
    EXPECT_EQ(r->body, c.respuesta) << c.nombre;
  }
  // An error carries a few hundred bytes of an argument, not all of it.
  auto eco = llamar("PruebaFallar", Json::array({"dirección " + std::string(4 << 20, 'x')}).dump());
  ASSERT_TRUE(eco);
  EXPECT_EQ(eco->status, 500);
  // The argument holds 4 << 20 = 4,194,304 letters x after its prefix, so a body of at most 410
  // bytes can only carry a small part of it.
  EXPECT_LE(eco->body.size(), 410u);

  // A wait of zero only asks for the state: no value means that the process has not ended.
  EXPECT_FALSE(p.esperar(0ms).has_value()) << "el terminal se cayó:\n" << p.stderrTexto();
  // Compares the whole configuration, so a refused save that wrote just some fields would show. A
  // failed read gives null, which differs from antes as well.
  EXPECT_EQ(config(), antes);
  p.senal(SIGTERM);
  EXPECT_EQ(p.esperar(15s), 0) << p.stderrTexto();
}

}  // namespace
}  // namespace tarvo
