#include "platform/http/cliente.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "tests_comun/par_cierre_reusada.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::http {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;
using nube_local::NubeLocal;

bool contiene(const std::string& s, std::string_view parte) { return s.find(parte) != std::string::npos; }

std::string minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class ClienteHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.insertar("productos", nube_local::Json{{"id", "p1"}, {"nombre", "Café"}});
  }
  Cabeceras anon() const { return {{"apikey", nube.clave()}}; }
  std::string tabla() const { return nube.url() + "/rest/v1/productos"; }

  NubeLocal nube;
};

TEST_F(ClienteHttpTest, MetodosCuerposYCabecerasLleganTalCual) {
  nube.crearTabla("notas");
  Cliente c(2s);
  struct Caso {
    std::string metodo;
    std::string ruta;
    std::string cuerpo;
    int estado;
  };
  const std::vector<Caso> casos = {
      {"POST", "/rest/v1/notas", R"({"id":"n1","texto":"hola"})", 201},
      {"PATCH", "/rest/v1/notas?id=eq.n1", R"({"texto":"chao"})", 204},
      {"GET", "/rest/v1/notas?id=eq.n1", "", 200},
      {"DELETE", "/rest/v1/notas?id=eq.n1", "", 204},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.metodo);
    Cabeceras h = anon();
    h.emplace_back("Content-Type", "application/json");
    h.emplace_back("Prefer", "");
    auto r = c.enviar({caso.metodo, nube.url() + caso.ruta, h, caso.cuerpo});
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ(r->estado, caso.estado) << r->cuerpo;
    auto visto = nube.solicitudes().back();
    EXPECT_EQ(visto.metodo, caso.metodo);
    EXPECT_EQ(visto.cuerpo, caso.cuerpo);
    EXPECT_EQ(visto.cabecera("apikey"), nube.clave());
    EXPECT_TRUE(visto.cabecera("Expect").empty());
  }
  auto leido = c.get(nube.url() + "/rest/v1/notas", anon());
  ASSERT_TRUE(leido.has_value());
  EXPECT_EQ(leido->cuerpo, "[]");
}

TEST_F(ClienteHttpTest, UnClienteReusaSuConexion) {
  Cliente c(2s);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(c.get(tabla(), anon()).has_value());
  Cliente otro(2s);
  ASSERT_TRUE(otro.get(tabla(), anon()).has_value());
  auto s = nube.solicitudes();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].puertoRemoto, s[1].puertoRemoto);
  EXPECT_EQ(s[0].puertoRemoto, s[2].puertoRemoto);
  EXPECT_NE(s[0].puertoRemoto, s[3].puertoRemoto);
}

TEST_F(ClienteHttpTest, EstadosDeErrorSonRespuestasNoFallos) {
  nube.fallar("GET", "/rest/v1/productos", Falla{.estado = 503, .cuerpo = "en mantenimiento"});
  Cliente c(2s);
  auto r = c.get(tabla(), anon());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->estado, 503);
  EXPECT_FALSE(r->exito());
  EXPECT_EQ(r->cuerpo, "en mantenimiento");
}

// Each transport failure names its cause in the words the retry policy
// matches, shows the address without query or credentials, and leaves the
// client usable.
TEST_F(ClienteHttpTest, FallosDeTransporteNombranLaCausaSinSecretos) {
  NubeLocal apagada;
  ASSERT_TRUE(apagada.iniciar().has_value());
  const std::string cerrada = apagada.url();
  apagada.detener();

  nube.fallar("GET", "/rest/v1/lento", Falla{.demora = 600ms});
  nube.fallar("GET", "/rest/v1/cortado", Falla{.cortarConexion = true});

  struct Caso {
    std::string nombre;
    std::string url;
    std::string palabra;
    std::chrono::milliseconds limite;
  };
  // Only the time-out case runs on a short bound: a loaded machine may take
  // longer than that to resolve or to see a peer hang up.
  // Six digits: a port of the address (five at most) can never contain them.
  const std::string secretos = "?pin=864209&token=tok-secreto";
  const std::vector<Caso> casos = {
      {"time-out", nube.url() + "/rest/v1/lento" + secretos, "timeout", 200ms},
      {"rehusada", cerrada + "/rest/v1/productos" + secretos, "connection refused", 5s},
      {"cortada", nube.url() + "/rest/v1/cortado" + secretos, "eof", 5s},
      {"sin host", "http://no-existe.invalid/rest/v1/productos" + secretos, "no such host", 5s},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Cliente c(caso.limite);
    auto r = c.get(caso.url, {{"apikey", "clave-secreta"}, {"Authorization", "Bearer tok-secreto"}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Red);
    const std::string& m = r.error().mensaje;
    EXPECT_TRUE(contiene(minusculas(m), caso.palabra)) << m;
    EXPECT_TRUE(contiene(m, direccionVisible(caso.url))) << m;
    for (std::string_view oculto : {"864209", "tok-secreto", "clave-secreta", "?"}) EXPECT_FALSE(contiene(m, oculto)) << m;
    auto despues = c.get(tabla(), anon());
    ASSERT_TRUE(despues.has_value()) << despues.error().mensaje;
    EXPECT_EQ(despues->estado, 200);
  }
}

TEST_F(ClienteHttpTest, SoloHttpYHttpsYNadaSeEnviaAlRechazar) {
  Cliente c(1s);
  for (std::string url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1/", "127.0.0.1/sin-esquema",
                          "dict://usuario:clave@127.0.0.1/?q=1"}) {
    SCOPED_TRACE(url);
    auto r = c.get(url);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Validacion);
    EXPECT_FALSE(contiene(r.error().mensaje, "clave"));
  }
  // A value that would smuggle another header or request line.
  auto r = c.get(tabla(), {{"apikey", "x\r\nX-Otra: 1"}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Validacion);
  r = c.get(tabla() + "\r\nHost: otro");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(nube.solicitudes().empty());
  EXPECT_TRUE(c.get("HTTP://" + tabla().substr(7), anon()).has_value());
}

TEST(ClienteHttpRedireccionTest, SigueHttpPeroNoOtrosEsquemas) {
  httplib::Server srv;
  srv.Get("/a", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/b"); });
  srv.Get("/b", [](const httplib::Request&, httplib::Response& res) { res.set_content("fin", "text/plain"); });
  srv.Get("/archivo", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
  srv.Get("/ftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
  srv.Get("/bucle", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/bucle"); });
  int puerto = srv.bind_to_any_port("127.0.0.1");
  ASSERT_GT(puerto, 0);
  std::thread hilo([&] { srv.listen_after_bind(); });
  while (!srv.is_running()) std::this_thread::yield();
  const std::string base = "http://127.0.0.1:" + std::to_string(puerto);
  {
    Cliente c(2s);
    auto r = c.get(base + "/a");
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ(r->estado, 200);
    EXPECT_EQ(r->cuerpo, "fin");
    for (std::string ruta : {"/archivo", "/ftp", "/bucle"}) {
      SCOPED_TRACE(ruta);
      auto f = c.get(base + ruta);
      ASSERT_FALSE(f.has_value());
      EXPECT_NE(f.error().tipo, TipoError::Red);
    }
  }
  srv.stop();
  hilo.join();
}

TEST_F(ClienteHttpTest, CuerpoMasGrandeQueElLimiteEsUnError) {
  nube.ponerObjeto("b", "grande", std::string(4096, 'x'));
  nube.ponerObjeto("b", "justo", std::string(1024, 'y'));
  Cliente c(2s, 1024);
  auto r = c.get(nube.url() + "/storage/v1/object/public/b/grande");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(contiene(r.error().mensaje, "1024 bytes")) << r.error().mensaje;
  EXPECT_NE(r.error().tipo, TipoError::Red);
  auto justo = c.get(nube.url() + "/storage/v1/object/public/b/justo");
  ASSERT_TRUE(justo.has_value()) << justo.error().mensaje;
  EXPECT_EQ(justo->cuerpo.size(), 1024u);
}

TEST(ClienteHttpConcurrenciaTest, UnClienteCompartidoEntreHilos) {
  NubeLocal nube;
  ASSERT_TRUE(nube.iniciar().has_value());
  nube.insertar("t", nube_local::Json{{"id", "1"}});
  Cliente c(5s);
  std::vector<std::thread> hilos;
  std::atomic<int> bien{0};
  for (int i = 0; i < 4; ++i)
    hilos.emplace_back([&] {
      for (int k = 0; k < 20; ++k) {
        auto r = c.get(nube.url() + "/rest/v1/t", {{"apikey", nube.clave()}});
        if (r && r->estado == 200 && r->cuerpo == R"([{"id":"1"}])") ++bien;
      }
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(bien.load(), 80);
}

// A peer that runs a write and hangs up a reused connection without an
// answer: the write must not reach it a second time behind the caller's back.
// A write whose repeat is harmless (keyed) may ride the live connection.
TEST(ClienteHttpEscrituraTest, UnaEscrituraSinClaveNuncaSeReenvia) {
  for (std::string metodo : {"POST", "PUT", "PATCH", "DELETE"}) {
    SCOPED_TRACE(metodo);
    pruebas::ParCierraReusada par;
    ASSERT_TRUE(par.listo());
    Cliente c(5s);
    ASSERT_TRUE(c.get(par.url() + "/previa").has_value());
    auto r = c.enviar({metodo, par.url() + "/rest/v1/filas", {{"Content-Type", "application/json"}}, R"({"n":1})"});
    std::size_t escrituras = 0;
    for (const auto& v : par.recibidas()) escrituras += v.ruta == "/rest/v1/filas";
    EXPECT_EQ(escrituras, 1u);
    if (r) {
      EXPECT_EQ(r->estado, 200);
    }
  }
}

TEST(DireccionVisibleTest, QuitaConsultaFragmentoYCredenciales) {
  struct Caso {
    std::string entrada, salida;
  };
  const std::vector<Caso> casos = {
      {"https://x.supabase.co/rest/v1/perfiles?pin_seguridad=eq.1234", "https://x.supabase.co/rest/v1/perfiles"},
      {"http://u:clave@127.0.0.1:8080/a/b#frag", "http://127.0.0.1:8080/a/b"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"usuario:clave@host/ruta?x=1", "host/ruta"},
  };
  for (const auto& c : casos) EXPECT_EQ(direccionVisible(c.entrada), c.salida) << c.entrada;
}

}  // namespace
}  // namespace tarvo::http
