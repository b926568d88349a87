// The real executable fed calls no page would send: copies without end,
// texts of megabytes, amounts out of range, ids of nothing. Each gets a
// Spanish refusal that names what failed, nothing is written and the
// terminal stays up.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/terminal_sin_ventana.h"
#include "tests_comun/volcado_bd.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// The process's resident size and its peak so far, in kB.
std::pair<long, long> memoria(pid_t pid) {
  // The numbers come from the kernel's status text for the process. If the file cannot be opened
  // the loop reads no lines and both figures stay 0.
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  long rss = 0, pico = 0;
  for (std::string l; std::getline(f, l);) {
    // The label is six characters long; stol skips the blanks after it and stops at the unit, so
    // "VmRSS:   51200 kB" gives 51200.
    if (l.starts_with("VmRSS:")) rss = std::stol(l.substr(6));
    if (l.starts_with("VmHWM:")) pico = std::stol(l.substr(6));
  }
  return {rss, pico};
}

// Fixture that starts one terminal per test, with printing sent to a capture folder, and talks to
// it through its calls. A test compares answers as text, the database as a dump and the printed
// paper as numbered files in that folder.
class PuenteBlindaje : public ::testing::Test {
 protected:
  PuenteBlindaje()
      : t({{"TARVO_OPERACIONES_PRUEBA", "1"},
           {"TARVO_PRINT_CAPTURE_DIR", captura.ruta().string()},
           {"TARVO_PRINT_CAPTURE_PRINTERS", "Cocina"},
           {"TARVO_PRINT_CAPTURE_WIDTH", "576"}}) {}

  // The terminal can be ready before its printer settings answer, so this polls up to 200 times at
  // 50 ms, about 10 seconds. If they still do not answer, the save below fails the test.
  void SetUp() override {
    ASSERT_TRUE(t.listo()) << t.proceso().stderrTexto();
    for (int i = 0; i < 200 && !llamar("GetPrinterConfig", Json::array()).starts_with("200 "); ++i)
      std::this_thread::sleep_for(50ms);
    // The braces build an argument list holding one object. Naming a kitchen printer that the
    // capture knows gives kitchen tickets somewhere to go, with one copy each.
    ASSERT_EQ(llamar("SavePrinterConfig", {{{"impresora_cocina", "Cocina"}, {"copias_cocina", 1}}}), "200 null");
  }

  // GoogleTest runs this even after a fatal failure in the body. An empty result from a zero wait
  // means the process is still running; only then does the signal ask it to end, and it must leave
  // with code 0 within 20 seconds.
  void TearDown() override {
    EXPECT_FALSE(t.proceso().esperar(0ms).has_value()) << "el terminal se cayó:\n" << t.proceso().stderrTexto();
    t.proceso().senal(SIGTERM);
    EXPECT_EQ(t.proceso().esperar(20s), 0) << t.proceso().stderrTexto();
  }

  // Status and body are joined so that one comparison checks both. The callers that need the body
  // cut four characters, the length of "200 ", and must first know that the call succeeded.
  std::string llamar(const std::string& op, const Json& args) {
    auto r = t.llamar(op, args.dump());
    return r ? std::to_string(r->status) + " " + r->body : std::string("sin respuesta");
  }
  // The whole database as text, so that two dumps taken around a group of calls show whether a row
  // changed.
  std::string base() { return pruebas::volcarBaseDatos(t.configuracion().ruta() / "TarvoPOS" / "tarvo_pos.db"); }

  // The drawn document `n` of the capture folder, once it is whole.
  Json documento(int n) {
    // Room for ten digits, ".json" and the closing NUL; document 1 is "000001.json".
    char nombre[16];
    std::snprintf(nombre, sizeof nombre, "%06d.json", n);
    const auto ruta = captura.ruta() / nombre;
    // Printing goes on after the call has answered, so the file may come later: up to 400 waits of
    // 50 ms, 20 seconds.
    for (int i = 0; i < 400 && !std::filesystem::exists(ruta); ++i) std::this_thread::sleep_for(50ms);
    // With exceptions off, text that does not parse gives a discarded value, which the caller's
    // is_object check turns into a plain test failure.
    return Json::parse(pruebas::leerArchivo(ruta), nullptr, false);
  }

  // Declared before the terminal because the constructor passes this folder's path to it;
  // destruction runs in reverse, so the folder also outlives the process that writes there.
  pruebas::CarpetaTemporal captura;
  pruebas::TerminalSinVentana t;
};

// A list of pairs that each start with a string becomes a JSON object. The product id doubles as
// the name, so "A" is both.
Json linea(const std::string& producto, double cantidad, double precio) {
  return {{"producto_id", producto}, {"nombre", producto}, {"cantidad", cantidad}, {"precio_unitario", precio}};
}

TEST_F(PuenteBlindaje, CadaLlamadaHostilSeRechazaSinEscribirNada) {
  // An account to aim at, saved without going to the kitchen.
  const std::string guardada = llamar("GuardarComandaSinImprimir", {"", "S1", "", "", "Mesa 2", "", "", "ana",
                                                                    {linea("A", 1, 5)}, 5, 0});
  ASSERT_TRUE(guardada.starts_with("200 ")) << guardada;
  // The body is a JSON string, quotes included, so it is parsed to get the bare id.
  const std::string cuenta = Json::parse(guardada.substr(4)).get<std::string>();
  // Taken after the account is saved, so the account is in both dumps and any difference comes
  // from the hostile calls.
  const std::string antes = base();

  // One character past the limit of 128 that the refusals quote.
  const std::string largo(129, 'x');
  const Json venta = Json::array({linea("A", 1, 5)});
  // Builds a sale whose single payment equals its total, so that the one odd value of each case is
  // what gets refused and not a mismatch between the two.
  auto finalizar = [&](std::string id, Json lineas, double total = 5) {
    return Json{id, "S1", "cajero-1", "", "", "", "", "", lineas, {{{"tipo_pago", "Efectivo USD"}, {"monto", total}}},
                total, total, 40, 0, 0};
  };
  const std::string kCopias = "500 copias inválidas: 1000000000 (como máximo 10)";
  // Some cases sit just past a limit, such as 11 copies against 10, and others are extreme, such
  // as 1e308. The megabyte id expects its length, 1048576, in the refusal and not the text itself.
  struct Caso {
    const char* nombre;
    std::string op;
    Json args;
    std::string respuesta;
  } casos[] = {
      {"copias de una ronda", "ImprimirComandaRawRondaCopias", {cuenta, {linea("A", 1, 5)}, "Mesa 2", "ana", 1, 1000000000},
       kCopias},
      {"copias de una cuenta", "GuardarComandaAbiertaConCopias",
       {cuenta, "S1", "", "", "Mesa 2", "", "", "ana", {linea("A", 1, 5), linea("B", 1, 5)}, 10, 0, 1000000000},
       kCopias},
      {"copias de una estación", "SaveEstacionImpresion", {{{"nombre", "Barra"}, {"impresora", "Cocina"}, {"copias", 11}}},
       "500 copias inválidas: 11 (como máximo 10)"},
      {"copias de los ajustes", "SavePrinterConfig", {{{"impresora_cocina", "Cocina"}, {"copias_recibo", 50}}},
       "500 copias inválidas: 50 (como máximo 10)"},
      {"línea de un pedido que no existe", "CancelarItemComanda", {"fantasma", "", "A", "A", 1, "", ""},
       "500 pedido no encontrado: fantasma"},
      {"línea que no está en el pedido", "CancelarItemComanda", {cuenta, "", "Z", "Zumo", 1, "", ""},
       "500 línea no encontrada: Zumo"},
      {"método que la caja no conoce", "CambiarMetodoPagoVenta", {cuenta, "", "Bitcoin", "1234"},
       "500 método de pago desconocido: Bitcoin"},
      {"venta sin líneas", "FinalizarVenta", finalizar("", Json::array()),
       "500 venta no guardada: la venta no tiene líneas"},
      {"precio de -1e308", "FinalizarVenta", finalizar("", {linea("A", 1, -1e308)}),
       "500 venta no guardada: línea 1: precio_unitario inválido: debe ser un número entre -1000000000 y 1000000000"},
      {"cantidad de 1e308", "FinalizarVenta", finalizar("", {linea("A", 1e308, 5)}),
       "500 venta no guardada: línea 1: cantidad inválida: debe ser mayor que 0 y como máximo 1000000000"},
      {"cantidad 0", "FinalizarVenta", finalizar("", {linea("A", 0, 5)}),
       "500 venta no guardada: línea 1: cantidad inválida: debe ser mayor que 0 y como máximo 1000000000"},
      {"total de 1e12", "FinalizarVenta", finalizar("", venta, 1e12),
       "500 venta no guardada: total inválido: debe ser un número entre -1000000000 y 1000000000"},
      {"id de venta de 1 MB", "FinalizarVenta", finalizar(std::string(1 << 20, 'v'), venta),
       "500 venta no guardada: id de la venta inválido: tiene 1048576 caracteres (como máximo 128)"},
      {"sede larga en la configuración inicial", "SetupPaso2", {"", "", largo, 0},
       "500 sede inválido: tiene 129 caracteres (como máximo 128)"},
      {"sede larga en los ajustes", "UpdateConfig", {0, "", "", largo},
       "500 sede inválido: tiene 129 caracteres (como máximo 128)"},
  };
  // A failed expectation does not stop the loop, so the remaining cases still run against the same
  // terminal and the case's name tells which one failed.
  for (const auto& c : casos) EXPECT_EQ(llamar(c.op, c.args), c.respuesta) << c.nombre;

  // Bodies as they come: what is not JSON says so, a refusal names the
  // argument, and no control byte of the input comes back.
  const std::string kNoJson = "400 el cuerpo no es JSON válido";
  // These are sent as raw text because a Json value could not carry them: its dump writes NaN as
  // null and throws on bytes that are not UTF-8.
  struct Cuerpo {
    const char* nombre;
    std::string op, cuerpo, respuesta;
  } cuerpos[] = {
      {"NaN", "FinalizarVenta", "[NaN]", kNoJson},
      {"1e309", "FinalizarVenta", "[1e309]", kNoJson},
      {"bytes que no son UTF-8", "FinalizarVenta", "[\"\xff\xfe\"]", kNoJson},
      {"lista sin cerrar", "FinalizarVenta", "[1,", kNoJson},
      {"NUL y ESC devueltos", "CancelarItemComanda", R"(["a\u0000b\u001bc", "", "A", "A", 1])",
       "500 pedido no encontrado: a b c"},
      {"líneas de reembolso que no son JSON", "ProcesarReembolso", Json::array({cuenta, "{no", "Efectivo USD"}).dump(),
       "500 error leyendo detalles de reembolso: las líneas a devolver no son JSON válido"},
  };
  for (const auto& c : cuerpos) {
    auto r = t.llamar(c.op, c.cuerpo);
    EXPECT_EQ(r ? std::to_string(r->status) + " " + r->body : "sin respuesta", c.respuesta) << c.nombre;
  }
  // The first document captured would have this name, so its absence covers the calls of both
  // tables.
  EXPECT_FALSE(std::filesystem::exists(captura.ruta() / "000001.json")) << "se imprimió algo";
  EXPECT_EQ(base(), antes);
}

TEST_F(PuenteBlindaje, UnNombreDeCienMilCaracteresSeImprimeCortadoSinCrecer) {
  // Resident size before the big call, the base from which growth is measured.
  const long reposo = memoria(t.proceso().pid()).first;
  const std::string mesa(100000, 'M');
  // Four texts of 100,000 characters go in at once: the table, the waiter, the product's name and
  // its comment.
  const std::string r =
      llamar("GuardarComandaAbierta", {"", "S1", "", "", mesa, "", "", std::string(100000, 'w'),
                                       {{{"producto_id", "A"}, {"nombre", std::string(100000, 'n')}, {"cantidad", 1},
                                         {"precio_unitario", 5}, {"comentario", std::string(100000, 'c')}}},
                                       5, 0});
  ASSERT_TRUE(r.starts_with("200 ")) << r;
  const Json doc = documento(1);
  ASSERT_TRUE(doc.is_object());
  const auto textos = pruebas::textosDe(doc["ops"]);
  // The expected cut: 400 characters and an ellipsis.
  const std::string cortada = std::string(400, 'M') + "…";
  // The ticket wraps the long name over several lines: read them back in order.
  std::string seguido;
  for (const auto& texto : textos) seguido += texto;
  EXPECT_NE(seguido.find(cortada), std::string::npos);
  // Together with the match above this fixes the cut at exactly 400: one more M in a row would be
  // found here.
  EXPECT_EQ(seguido.find(std::string(401, 'M')), std::string::npos);
  // size() counts bytes and the ellipsis takes three in UTF-8, so a cut text of 403 bytes fits
  // within 420.
  for (const auto& texto : textos) EXPECT_LE(texto.size(), 420u);
  const auto [rss, pico] = memoria(t.proceso().pid());
  // Both figures are in kB, so the limit is 100 MB over the resting size. The peak is used because
  // memory taken and given back during the printing would not show in the current size.
  EXPECT_LT(pico - reposo, 100 * 1024) << "reposo " << reposo << " kB, pico " << pico << " kB";
  // The stored name is the one given.
  const std::string id = Json::parse(r.substr(4)).get<std::string>();
  const auto cuentas = Json::parse(llamar("ObtenerCuentasAbiertas", Json::array()).substr(4));
  ASSERT_TRUE(cuentas.is_array());
  ASSERT_EQ(cuentas.size(), 1u);
  // The cut belongs to the paper alone: the account keeps all 100,000 characters.
  EXPECT_EQ(cuentas[0].value("nombre_eventual", ""), mesa);
}

}  // namespace
}  // namespace tarvo
