// The seeded fault plan and the tool's fault options.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <map>

#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"
#include "tests_comun/socket_crudo.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/opciones_falla.h"

namespace tarvo::nube_local {
namespace {

// One route for the plans, the requests and the look-ups in the log, so that the three agree.
const char* kRuta = "/rest/v1/productos";

// An empty `productos` table and one user; whether a faulted write took effect is read from the
// table, and which fault it met from the request log.
class PlanFallasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.crearTabla("productos");
    nube.agregarUsuario("a@b", "c", "u1");
  }
  httplib::Headers con(const std::string& token) const {
    return {{"apikey", nube.clave()}, {"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}};
  }
  // A product written by POST; the status, or -1 when no answer came.
  int escribir(const std::string& id, const std::string& token, int esperaMs = 2000) {
    // A client per write means a connection per write, so no request here travels on a reused one.
    httplib::Client c(nube.url());
    // The arguments are seconds and microseconds: 100 ms becomes 100000.
    c.set_read_timeout(0, esperaMs * 1000);
    auto r = c.Post(kRuta, con(token), Json{{"id", id}}.dump(), "application/json");
    return r ? r->status : -1;
  }
  // The fault of each logged POST in order of arrival, empty for a request that was left alone.
  std::vector<std::string> nombresFallas() {
    std::vector<std::string> r;
    for (const auto& s : nube.solicitudes("POST", kRuta)) r.push_back(s.falla);
    return r;
  }

  NubeLocal nube;
};

// Rates of 1 make the outcome certain, so each kind of fault is checked by what the caller sees,
// by whether the row exists and by the name in the log.
TEST_F(PlanFallasTest, CadaClaseHaceLoQueDiceYElRegistroLaNombra) {
  struct Caso {
    const char* nombre;
    TasasFallas tasas;
    int estado;          // what the caller sees
    // `corte` and `tragar` both look like -1 to the caller; just this field tells a request lost
    // before the route from an answer lost after it.
    bool escrita;        // whether the route ran
  } casos[] = {
      {"5xx", {.error5xx = 1}, 503, false},
      {"demora", {.demora = 1}, -1, false},
      {"corte", {.corte = 1}, -1, false},
      {"tragar", {.tragar = 1}, -1, true},
      {"sesion_vencida", {.sesionVencida = 1}, 401, false},
      {"", {}, 201, true},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.limpiarSolicitudes();
    // The delay of 300 ms outlasts the 100 ms the write below waits, which is what turns `demora`
    // into -1.
    nube.planificarFallas({.semilla = 7, .rutas = {{"POST", kRuta, c.tasas}}, .demora = std::chrono::milliseconds(300)});
    // A session per case, so the one that meets `sesion_vencida` is not used again by the next.
    const auto s = nube.emitirSesion("u1");
    // A new id each time, or a row written by an earlier case would count as this one's.
    const std::string id = "p" + std::to_string(++n);
    EXPECT_EQ(escribir(id, s.access_token, 100), c.estado);
    bool escrita = false;
    for (const auto& f : nube.filas("productos")) escrita = escrita || f["id"] == id;
    EXPECT_EQ(escrita, c.escrita);
    // The log was emptied at the start of the case, so this also requires that exactly one POST
    // arrived.
    EXPECT_EQ(nombresFallas(), std::vector<std::string>{c.nombre});
  }
  // Other routes and methods are left alone, and quitarFallas ends the plan.
  nube.planificarFallas({.rutas = {{"POST", kRuta, {.error5xx = 1}}}});
  httplib::Client c(nube.url());
  EXPECT_EQ(c.Get(kRuta, con(nube.clave()))->status, 200);
  nube.quitarFallas();
  EXPECT_EQ(escribir("fin", nube.clave()), 201);
}

// One request written by hand, so the test sees every byte the stand-in sends.
std::string peticionCruda(const std::string& clave, const std::string& id) {
  // The body is built first because its size in bytes goes into `Content-Length`.
  const std::string cuerpo = Json{{"id", id}}.dump();
  return "POST " + std::string(kRuta) + " HTTP/1.1\r\nHost: x\r\napikey: " + clave +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(cuerpo.size()) + "\r\n\r\n" +
         cuerpo;
}

// A closing fault sends no byte at all: a client that meets it on a reused
// connection may send the request again, and only then does a repeat show.
TEST_F(PlanFallasTest, LasFallasDeCierreNoEnvianNingunByte) {
  struct Caso {
    const char* clase;
    bool reusada;  // the faulted request is the connection's second
    bool escrita;
  } casos[] = {{"corte", false, false}, {"tragar", false, true}, {"reusada", true, true}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.clase);
    nube.quitarFallas();
    // Gives, for example, `POST /rest/v1/productos=cortex1`: the fault named `corte`, applied
    // once.
    auto f = leerFalla(std::string("POST ") + kRuta + "=" + c.clase + "x1");
    ASSERT_TRUE(f.has_value()) << f.error().mensaje;
    nube.fallar(f->metodo, f->ruta, f->falla);
    // The port is whatever follows the last colon of the address.
    pruebas::Socket s(static_cast<std::uint16_t>(std::stoi(nube.url().substr(nube.url().rfind(':') + 1))));
    ASSERT_TRUE(s.abierto());
    if (c.reusada) {
      // The first request of the connection passes untouched.
      const std::string primero = "q" + std::to_string(++n);
      ASSERT_TRUE(s.enviar(peticionCruda(nube.clave(), primero)));
      std::string r;
      char b[512];
      // Reads up to the blank line that ends the headers, as the answer may come in several
      // pieces; a close or an error before it fails the test.
      while (r.find("\r\n\r\n") == std::string::npos) {
        const ssize_t leidos = ::recv(s.fd(), b, sizeof b, 0);
        ASSERT_GT(leidos, 0);
        r.append(b, static_cast<std::size_t>(leidos));
      }
      // The first twelve characters are the protocol and the status code.
      EXPECT_EQ(r.substr(0, 12), "HTTP/1.1 201");
    }
    const std::string id = "c" + std::to_string(++n);
    ASSERT_TRUE(s.enviar(peticionCruda(nube.clave(), id)));
    EXPECT_EQ(s.leerHastaCierre(std::chrono::seconds(10)), "");
    // An empty read alone would not tell a closed connection from one that merely stayed silent.
    EXPECT_TRUE(s.cerradoPorElOtro());
    bool escrita = false;
    for (const auto& fila : nube.filas("productos")) escrita = escrita || fila["id"] == id;
    EXPECT_EQ(escrita, c.escrita);
    // The log is not emptied between these cases, so the request just sent is its last entry.
    EXPECT_EQ(nube.solicitudes("POST", kRuta).back().falla, c.clase);
  }
}

// The faults are drawn from the seed, so a failing run can be repeated: the same seed and the same
// requests in the same order give the same list.
TEST_F(PlanFallasTest, LaMismaSemillaDaLasMismasFallas) {
  auto correr = [&](std::uint64_t semilla) {
    nube.limpiarSolicitudes();
    // The empty method takes in the POSTs sent below. Out of 40 requests the rates give about 12
    // `5xx`, 8 `corte` and 20 untouched, enough for the checks below to find some of each.
    nube.planificarFallas({.semilla = semilla, .rutas = {{"", kRuta, {.error5xx = 0.3, .corte = 0.2}}}});
    for (int i = 0; i < 40; ++i) escribir("r" + std::to_string(i), nube.clave());
    return nombresFallas();
  };
  const auto primera = correr(42);
  EXPECT_EQ(correr(42), primera);
  // Guards against a plan that ignores its seed, which the comparison above would not notice.
  EXPECT_NE(correr(43), primera);
  std::map<std::string, int> cuenta;
  for (const auto& f : primera) ++cuenta[f];
  EXPECT_GT(cuenta["5xx"], 0);
  EXPECT_GT(cuenta["corte"], 0);
  EXPECT_GT(cuenta[""], 0);
}

// In the expected values a state of 0 means the fault sends no status, and -1 times means the
// entry gave no `x` count.
TEST(OpcionesFalla, LasEntradasYSusErrores) {
  struct Caso {
    const char* entrada;
    const char* metodo;  // nullptr: refused
    int estado, veces;
    bool corte, tragar;
  } casos[] = {
      {"POST /rest/v1/rpc/upsert_venta_pos=503x3", "POST", 503, 3, false, false},
      {"  GET /rest/v1/sedes=corte ", "GET", 0, -1, true, false},
      {"PATCH /rest/v1/ventas_pagos=tragarx1", "PATCH", 0, 1, false, true},
      {"POST /rest/v1/cierres_transacciones=reusada", "POST", 0, -1, false, true},
      {"POST /a=404", "POST", 404, -1, false, false},
      {"post /a=503", nullptr},
      {"POST a=503", nullptr},
      {"/a=503", nullptr},
      {"POST /a=cayó", nullptr},
      {"POST /a=99", nullptr},
      {"POST /a=503x0", nullptr},
      {"POST /a=503xdos", nullptr},
      {"POST /a", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    auto f = leerFalla(c.entrada);
    if (!c.metodo) {
      ASSERT_FALSE(f.has_value());
      // The message has to quote the whole entry as written, spaces included, so that it can be
      // found in a longer list.
      EXPECT_NE(f.error().mensaje.find("\"" + std::string(c.entrada) + "\""), std::string::npos) << f.error().mensaje;
      continue;
    }
    ASSERT_TRUE(f.has_value()) << f.error().mensaje;
    EXPECT_EQ(f->metodo, c.metodo);
    EXPECT_EQ(f->falla.estado, c.estado);
    EXPECT_EQ(f->falla.veces, c.veces);
    EXPECT_EQ(f->falla.cortarConexion, c.corte);
    // `reusada` sets this flag just as `tragar` does: in both, the route runs and its answer is
    // withheld.
    EXPECT_EQ(f->falla.tragarRespuesta, c.tragar);
  }
  // Blank pieces, as between the two semicolons and after the last, are skipped: two entries
  // remain.
  auto lista = leerFallasEntorno("POST /a=503x2; ;GET /b=corte;");
  ASSERT_TRUE(lista.has_value()) << lista.error().mensaje;
  ASSERT_EQ(lista->size(), 2u);
  EXPECT_EQ((*lista)[1].ruta, "/b");
  // One bad entry refuses the whole list, and the message names that entry rather than the good
  // one before it.
  auto mala = leerFallasEntorno("POST /a=503;GET /b=nada");
  ASSERT_FALSE(mala.has_value());
  EXPECT_NE(mala.error().mensaje.find("\"GET /b=nada\""), std::string::npos) << mala.error().mensaje;
}

// The variable and the option reach the tool's routes; a bad entry stops
// it before it serves anything.
TEST(OpcionesFalla, ElEjecutableLasAplicaOSeNiega) {
  pruebas::CarpetaTemporal carpeta;
  {
    // The option and the variable each bring a fault on a different route, so both have to be in
    // force at once.
    pruebas::Proceso p({TARVO_NUBE_LOCAL, "--puerto", "0", "--semilla", TARVO_SEMILLA_DEMO, "--falla",
                        "GET /rest/v1/sedes=503x1"},
                       {{"TARVO_NUBE_FALLAS", "GET /rest/v1/empresas=418"}}, carpeta.ruta().string());
    ASSERT_TRUE(p.inicio());
    ASSERT_TRUE(p.esperarSalida("DEMO_PIN=", pruebas::Proceso::kEsperaHolgada)) << p.stderrTexto();
    const std::string out = p.stdoutTexto();
    const auto u = out.find("SUPABASE_URL=") + 13;
    const auto k = out.find("SUPABASE_KEY=") + 13;
    httplib::Client c(out.substr(u, out.find('\n', u) - u));
    const std::string clave = out.substr(k, out.find('\n', k) - k);
    httplib::Headers h{{"apikey", clave}, {"Authorization", "Bearer " + clave}};
    EXPECT_EQ(c.Get("/rest/v1/sedes", h)->status, 503);
    // `x1` was used up by the request before, so the route answers normally again.
    EXPECT_EQ(c.Get("/rest/v1/sedes", h)->status, 200);
    EXPECT_EQ(c.Get("/rest/v1/empresas", h)->status, 418);
    p.senal(SIGTERM);
    EXPECT_EQ(p.esperar(std::chrono::seconds(20)), 0);
  }
  pruebas::Proceso p({TARVO_NUBE_LOCAL, "--puerto", "0", "--semilla", TARVO_SEMILLA_DEMO, "--falla", "GET /a=503"},
                     {{"TARVO_NUBE_FALLAS", "GET /b=503;POST /c=quizas"}}, carpeta.ruta().string());
  ASSERT_TRUE(p.inicio());
  // Of the variable's two entries the first is good, but the second stops the program with code 2.
  EXPECT_EQ(p.esperar(std::chrono::seconds(20)), 2);
  EXPECT_NE(p.stderrTexto().find("\"POST /c=quizas\""), std::string::npos) << p.stderrTexto();
  // Empty output means that no address was announced, so nobody could take the tool for started.
  EXPECT_EQ(p.stdoutTexto(), "");
}

}  // namespace
}  // namespace tarvo::nube_local
