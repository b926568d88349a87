// The bridge: who may call, how calls and errors travel, and the event stream.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/aleatorio.h"
#include "platform/puente/servidor.h"

namespace tarvo::puente {
namespace {

// Exercises a running ServidorPuente through httplib: access checks, calls and their errors, page
// files and the event stream. The fixture registers three small operations, starts the server on a
// free port and keeps a client connected to the port it returned. Calls go through llamar with
// headers chosen by the test, usually from conSecreto, which adds the server's secret. The event
// test uses its own clients on separate threads, because a stream occupies its client until one
// side ends it.
const ArchivoPagina kPagina[] = {{"/index.html", "<title>tarvo-pos</title>"}, {"/assets/app.js", "1"}};

class PuenteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ops.agregar("Sumar", [](double a, double b) { return a + b; });
    ops.agregar("Saludar", [](std::string n) -> Resultado<std::string> {
      if (n.empty()) return fallo("nombre vacío");
      return "hola " + n;
    });
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // exception must come back as a 500 whose text starts with the operation's name.
    ops.agregar("Romper", []() -> int { throw std::runtime_error("se rompió"); });
    OpcionesServidor o;
    o.puerto = 0;
    o.secreto = secretoAleatorioHex(32);
    srv = std::make_unique<ServidorPuente>(ops, kPagina, o);
    auto p = srv->iniciar();
    ASSERT_TRUE(p.has_value());
    cli = std::make_unique<httplib::Client>("127.0.0.1", *p);
    cli->set_read_timeout(5, 0);
  }

  // Takes the headers by value and adds the secret to that copy, so a row can combine a valid
  // secret with a Host or Origin of its own.
  httplib::Headers conSecreto(httplib::Headers h = {}) {
    h.emplace("X-Tarvo-Secreto", srv->secreto());
    return h;
  }

  httplib::Result llamar(const std::string& op, const std::string& cuerpo, httplib::Headers h) {
    return cli->Post(("/api/" + op).c_str(), h, cuerpo, "application/json");
  }

  // Declared before the server, so it is destroyed after it.
  RegistroOperaciones ops;
  std::unique_ptr<ServidorPuente> srv;
  std::unique_ptr<httplib::Client> cli;
};

// The Host and Origin rows carry the right secret, so their status depends on that header alone:
// 421 for a Host with another name or port, 403 for a foreign or "null" Origin. A missing Origin
// is accepted.
TEST_F(PuenteTest, RechazaPeticionesSinElSecretoODeOtroOrigen) {
  const std::string host = "127.0.0.1:" + std::to_string(srv->puerto());
  struct Caso {
    const char* nombre;
    httplib::Headers cabeceras;
    int estado;
  } casos[] = {
      {"sin secreto", {}, 403},
      {"secreto equivocado", {{"X-Tarvo-Secreto", std::string(64, 'a')}}, 403},
      {"secreto recortado", {{"X-Tarvo-Secreto", srv->secreto().substr(0, 63)}}, 403},
      {"Host ajeno", conSecreto({{"Host", "evil.example:" + std::to_string(srv->puerto())}}), 421},
      {"Host con otro puerto", conSecreto({{"Host", "127.0.0.1:1"}}), 421},
      {"Origin ajeno", conSecreto({{"Origin", "http://evil.example"}}), 403},
      {"Origin null", conSecreto({{"Origin", "null"}}), 403},
      {"Origin propio", conSecreto({{"Origin", "http://" + host}}), 200},
      {"sin Origin", conSecreto(), 200},
  };
  for (const auto& c : casos) {
    auto r = llamar("Sumar", "[1,2]", c.cabeceras);
    ASSERT_TRUE(r) << c.nombre;
    EXPECT_EQ(r->status, c.estado) << c.nombre;
  }
  // The event stream takes the secret in its query (EventSource cannot set headers).
  auto ev = cli->Get("/api/eventos?secreto=malo");
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->status, 403);
  auto lista = cli->Get("/api/operaciones");
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->status, 403);
}

// 400 means the body is not a JSON list, 404 that the operation is unknown, and 500 that the
// arguments did not fit or the operation failed. Saludar is registered without argument names, so
// null becomes an empty text and the operation's own check answers "nombre vacío".
TEST_F(PuenteTest, LlamadasDevuelvenSuResultadoOSuTextoDeError) {
  struct Caso {
    const char* op;
    const char* cuerpo;
    int estado;
    const char* respuesta;
  } casos[] = {
      {"Sumar", "[2, 3.5]", 200, "5.5"},
      {"Sumar", "[2]", 200, "2.0"},                  // a missing argument is its type's empty value
      {"Sumar", "[]", 200, "0.0"},
      {"Sumar", "", 400, "los argumentos deben ser una lista JSON"},
      {"Saludar", "[\"Ana\"]", 200, "\"hola Ana\""},
      {"Saludar", "[null]", 500, "nombre vacío"},
      {"Saludar", "[5]", 500, "argumentos inválidos para Saludar: el argumento 1 debe ser un texto"},
      {"Romper", "[]", 500, "Romper: se rompió"},
      {"NoExiste", "[]", 404, "NoExiste no disponible"},
      {"Sumar", "{\"a\":1}", 400, "los argumentos deben ser una lista JSON"},
      {"Sumar", "[1,", 400, "el cuerpo no es JSON válido"},
  };
  for (const auto& c : casos) {
    auto r = llamar(c.op, c.cuerpo, conSecreto());
    ASSERT_TRUE(r) << c.op << " " << c.cuerpo;
    EXPECT_EQ(r->status, c.estado) << c.op << " " << c.cuerpo;
    EXPECT_EQ(r->body, c.respuesta) << c.op << " " << c.cuerpo;
  }
}

TEST_F(PuenteTest, ListaLasOperacionesYSirveLaPaginaSinSecreto) {
  auto lista = cli->Get("/api/operaciones", conSecreto());
  ASSERT_TRUE(lista);
  // The list comes in alphabetical order, although the fixture registers Sumar first and Romper
  // last.
  EXPECT_EQ(Json::parse(lista->body), Json({"Romper", "Saludar", "Sumar"}));

  auto raiz = cli->Get("/");
  ASSERT_TRUE(raiz);
  EXPECT_EQ(raiz->status, 200);
  EXPECT_EQ(raiz->body, "<title>tarvo-pos</title>");
  EXPECT_EQ(raiz->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto js = cli->Get("/assets/app.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // A path that matches no entry in kPagina gets a 404 rather than the index page.
  auto falta = cli->Get("/../etc/passwd");
  ASSERT_TRUE(falta);
  EXPECT_EQ(falta->status, 404);
}

TEST_F(PuenteTest, LosEventosLleganEnOrdenYElCierreNoEsperaAlFlujo) {
  // Written only by the reading thread and read here only after join, so it needs no lock;
  // abierto, which both threads use meanwhile, is atomic.
  std::string recibido;
  std::atomic<bool> abierto{false};
  std::thread lector([&] {
    httplib::Client c("127.0.0.1", srv->puerto());
    c.set_read_timeout(15, 0);
    c.Get(("/api/eventos?secreto=" + srv->secreto()).c_str(), [&](const char* d, size_t n) {
      recibido.append(d, n);
      // Set by the first bytes of the stream. The test emits nothing until it sees this, so the
      // server has to send something as soon as the stream opens.
      abierto = true;
      // Returning false makes httplib abandon the request, which ends the thread once the second
      // event shows up.
      return recibido.find("event: dos") == std::string::npos;
    });
  });
  // Waits at most about 2.5 s, 500 steps of 5 ms.
  for (int i = 0; i < 500 && !abierto; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(abierto);
  srv->emitir("uno", Json{{"n", 1}});
  srv->emitir("dos", "ñandú");
  lector.join();
  // An event is its name line, a data line with the value as JSON and an empty line; a text value
  // is therefore quoted, with its accents unescaped.
  auto uno = recibido.find("event: uno\ndata: {\"n\":1}\n\n");
  auto dos = recibido.find("event: dos\ndata: \"ñandú\"\n\n");
  ASSERT_NE(uno, std::string::npos) << recibido;
  ASSERT_NE(dos, std::string::npos) << recibido;
  EXPECT_LT(uno, dos);

  // A stream still open must not hold the server's stop for its 10 s wait.
  std::thread otro([&] {
    httplib::Client c("127.0.0.1", srv->puerto());
    c.Get(("/api/eventos?secreto=" + srv->secreto()).c_str(), [](const char*, size_t) { return true; });
  });
  // Gives the second stream time to open; its receiver always returns true, so the client never
  // ends it by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto antes = std::chrono::steady_clock::now();
  srv->detener();
  otro.join();
  // Measured after the join, so it covers both the server's stop and the end of the client's
  // stream.
  EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(5));
}

TEST(SecretosTest, ComparaTodoElTexto) {
  EXPECT_TRUE(secretosIguales("abc", "abc"));
  EXPECT_FALSE(secretosIguales("abc", "abd"));
  // A text that is only the beginning of the other is not equal to it.
  EXPECT_FALSE(secretosIguales("abc", "ab"));
  EXPECT_FALSE(secretosIguales("", "a"));
}

}  // namespace
}  // namespace tarvo::puente
