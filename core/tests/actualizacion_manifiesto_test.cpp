/*
 * Checks how the update manifest is found, parsed and compared with the installed version, 1.0.99
 * in these expectations. Two loopback servers play the sources: comprobarActualizaciones asks the
 * cloud storage first, then the web application's API and then its downloads path, and stops at
 * the first usable manifest. The tests count requests to see where it stopped. Its failures travel
 * inside the result's error field, while fetchManifest, which reads a single address, returns them
 * as a failed call.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/actualizacion/actualizacion.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;
using nube_local::Json;

TEST(CompareVersions, OrdenaPiezaAPiezaSobreLaListaMasLarga) {
  struct Caso {
    const char* a;
    const char* b;
    int esperado;
  };
  // In "1.0.99-beta" the piece "99-beta" is no number and counts as 0, which makes it equal to
  // 1.0.0. In "vv1.2" one "v" is removed and "v1" remains, again 0, so it equals 0.2.
  const Caso casos[] = {
      {"1.0.99", "1.0.99", 0},  {"1.0.100", "1.0.99", 1}, {"v1.0.100", "1.0.99", 1}, {"v1.1", "1.0.99", 1},
      {"1.0.9", "1.0.99", -1},  {"1.1", "1.1.0", 0},      {"1.1.0.1", "1.1", 1},     {"  v2.0  ", "1.9.9", 1},
      // A non-numeric piece reads as 0, so a pre-release sorts below its release.
      {"1.0.99-beta", "1.0.0", 0}, {"1.0.99-beta", "1.0.99", -1}, {"1.x.5", "1.0.5", 0},
      // Only one "v" and only in front.
      {"vv1.2", "0.2", 0},      {"V1.2", "0.2", 0},        {"", "0", 0},             {"", "0.0.1", -1},
      {"10.0", "9.99", 1},      {"+2.0", "2", 0},          {"1.2", "1.-3", 1},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(compareVersions(c.a, c.b), c.esperado) << c.a << " vs " << c.b;
    // The swapped call must give the opposite sign, which catches a loop that only walks the
    // pieces of its first argument.
    EXPECT_EQ(compareVersions(c.b, c.a), -c.esperado) << c.b << " vs " << c.a;
  }
}

TEST(ResultadoActualizacion, ElErrorSoloViajaCuandoLoHay) {
  UpdateCheckResult r;
  // A fresh result already carries the installed version, and its changelog is an empty array and
  // not null, so the page can go through it unchecked. The error key is left out while the text is
  // empty.
  Json j = r;
  EXPECT_FALSE(j.contains("error"));
  EXPECT_EQ(j["current_version"], "1.0.99");
  EXPECT_EQ(j["changelog"], Json::array());
  r.error = "sin red";
  EXPECT_EQ(Json(r)["error"], "sin red");
}

// Public members let the case lambdas prepare the servers through a reference to the fixture.
class FuentesManifiestoTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    ASSERT_TRUE(web.iniciar().has_value());
  }
  FuentesManifiesto fuentes() const { return {nube.url(), web.url()}; }
  // The fields in extra are merged last, so they add to the three basic ones or replace them.
  static std::string manifiesto(const std::string& version, Json extra = Json::object()) {
    Json m = {{"version", version}, {"build_date", "2026-12-01"}, {"min_version", "1.0.0"}};
    m.update(extra);
    return m.dump();
  }
  void publicarEnNube(const std::string& cuerpo) { nube.ponerObjeto("pos-releases", "version.json", cuerpo); }
  // Counts by path alone: the manifest is asked with a changing query, which the server keeps
  // separately in consulta.
  std::size_t pedidos(nube_local::NubeLocal& n, const std::string& ruta) { return n.solicitudes("GET", ruta).size(); }

  static constexpr const char* kRutaNube = "/storage/v1/object/public/pos-releases/version.json";
  nube_local::NubeLocal nube;
  nube_local::NubeLocal web;  // the makers' web application
  http::Cliente cliente{7s};
};

// The first case relies on the cloud holding nothing yet, which gives its 404. Objects and pages
// stay from one case to the next, so a source that should not be asked often does hold a different
// version that would show in the result.
TEST_F(FuentesManifiestoTest, LaPrimeraFuenteQueRespondeDecideYLasDemasNoSeConsultan) {
  struct Caso {
    const char* nombre;
    std::function<void(FuentesManifiestoTest&)> preparar;
    const char* version;
    bool hayActualizacion;
    std::size_t pedidos;  // sources asked, in order, until one answered
  };
  // In order: each case leaves the stand-ins as the next one expects.
  const Caso casos[] = {
      {"api web tras un 404 de la nube",
       [](auto& t) { t.web.ponerPagina("/api/pos/version", manifiesto("v1.1")); }, "v1.1", true, 2},
      {"descargas web tras nube caída y api con 500",
       [](auto& t) {
         // A version that no case expects: if the cut connection were somehow heard, 9.9.9 would
         // appear in the result.
         t.publicarEnNube(manifiesto("9.9.9"));
         t.nube.fallar("GET", kRutaNube, Falla{.cortarConexion = true});
         t.web.fallar("GET", "/api/pos/version", Falla{.estado = 500});
         t.web.ponerPagina("/downloads/version.json", manifiesto("1.0.99"));
       },
       "1.0.99", false, 3},
      {"api web tras un manifiesto ilegible en la nube",
       [](auto& t) {
         // Replaces the 9.9.9 manifest. A successful answer that is not JSON counts as a failed
         // source, and the search goes on to the API.
         t.publicarEnNube("<html>mantenimiento</html>");
         t.web.ponerPagina("/api/pos/version", manifiesto("1.0.9"));
       },
       "1.0.9", false, 2},
      {"nube", [](auto& t) { t.publicarEnNube(manifiesto("1.0.100")); }, "1.0.100", true, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Removes only the faults and the recorded requests. What was published remains, which is why
    // the order of the cases matters.
    nube.quitarFallas();
    web.quitarFallas();
    nube.limpiarSolicitudes();
    web.limpiarSolicitudes();
    c.preparar(*this);
    // A client of its own: on a connection kept from the case before, a
    // cut with no answer is sent again by the transport and counts twice.
    http::Cliente propio{7s};
    auto r = comprobarActualizaciones(fuentes(), propio);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.current_version, "1.0.99");
    EXPECT_EQ(r.latest_version, c.version);  // copied verbatim, "v" included
    EXPECT_EQ(r.has_update, c.hayActualizacion);
    // The sum covers the three addresses. 2 with the API's version means cloud, then API; in the
    // last case 1 shows that the web pages still in place were not asked.
    EXPECT_EQ(pedidos(nube, kRutaNube) + pedidos(web, "/api/pos/version") + pedidos(web, "/downloads/version.json"),
              c.pedidos);
  }
}

TEST_F(FuentesManifiestoTest, SiFallanLasTresElErrorEsElDeLaUltima) {
  // The three sources fail in different ways, a 404 from the empty cloud, a cut connection and a
  // 503, so the text tells which one was reported.
  web.fallar("GET", "/api/pos/version", Falla{.cortarConexion = true});
  web.fallar("GET", "/downloads/version.json", Falla{.estado = 503, .cuerpo = "ocupado"});
  auto r = comprobarActualizaciones(fuentes(), cliente);
  EXPECT_EQ(r.error, "No se pudo conectar al servidor de actualizaciones: HTTP 503");
  EXPECT_FALSE(r.has_update);
  // A failed check reports the installed version as the latest, so nothing looks like an update.
  EXPECT_EQ(r.latest_version, "1.0.99");
  // The default address is built from the cloud's base and is filled in even when no manifest was
  // read.
  EXPECT_EQ(r.download_url, nube.url() + "/storage/v1/object/public/pos-releases/tarvo-pos-setup.exe");
  EXPECT_EQ(Json(r)["error"], r.error);

  // Without a web address the last source cannot even be asked.
  r = comprobarActualizaciones({nube.url(), ""}, cliente);
  EXPECT_EQ(r.error, "No se pudo conectar al servidor de actualizaciones: dirección del manifiesto no configurada");

  // A web application that is down: the text names the transport failure.
  web.detener();
  r = comprobarActualizaciones(fuentes(), cliente);
  EXPECT_NE(r.error.find("connection refused"), std::string::npos) << r.error;
}

TEST_F(FuentesManifiestoTest, CopiaElManifiestoYGuardaLaDireccionPorDefectoSiNoTraeOtra) {
  publicarEnNube(manifiesto("1.2.0", {{"title", "Cierres más rápidos"},
                                       {"changelog", {"Cuadre por turno", "Menos espera al imprimir"}},
                                       {"mandatory", true}}));
  auto r = comprobarActualizaciones(fuentes(), cliente);
  EXPECT_TRUE(r.has_update);
  EXPECT_EQ(r.title, "Cierres más rápidos");
  EXPECT_EQ(r.changelog, (std::vector<std::string>{"Cuadre por turno", "Menos espera al imprimir"}));
  EXPECT_TRUE(r.mandatory);
  EXPECT_EQ(r.download_url, nube.url() + "/storage/v1/object/public/pos-releases/tarvo-pos-setup.exe");

  // An address in the manifest replaces the default and is copied as it stands.
  publicarEnNube(manifiesto("1.2.0", {{"download_url", "https://descargas.example/tarvo-1.2.0"}}));
  EXPECT_EQ(comprobarActualizaciones(fuentes(), cliente).download_url, "https://descargas.example/tarvo-1.2.0");
}

TEST_F(FuentesManifiestoTest, ElManifiestoSePideSinCacheYSinCredencialesDeNube) {
  web.ponerPagina("/api/pos/version", manifiesto("1.0.99"));
  ASSERT_TRUE(fetchManifest(cliente, web.url() + "/api/pos/version").has_value());
  ASSERT_TRUE(fetchManifest(cliente, web.url() + "/api/pos/version?canal=estable").has_value());

  auto s = web.solicitudes("GET", "/api/pos/version");
  ASSERT_EQ(s.size(), 2u);
  // The t parameter is joined with "?" to a plain address and with "&" to one that already has a
  // query, which must be kept. The changing value keeps caches from matching an earlier answer.
  EXPECT_TRUE(std::regex_match(s[0].consulta, std::regex("t=[0-9]{10,}")));
  EXPECT_TRUE(std::regex_match(s[1].consulta, std::regex("canal=estable&t=[0-9]{10,}")));
  for (const auto& p : s) {
    EXPECT_EQ(p.cabecera("Cache-Control"), "no-cache, no-store, must-revalidate");
    EXPECT_EQ(p.cabecera("Pragma"), "no-cache");
    EXPECT_EQ(p.cabecera("User-Agent"), "TarvoPOS/1.0.99");
    // The manifest is public, and the web application must not receive the cloud's key or a
    // session token.
    EXPECT_EQ(p.cabecera("apikey"), "");
    EXPECT_EQ(p.cabecera("Authorization"), "");
  }
}

TEST_F(FuentesManifiestoTest, UnManifiestoMalFormadoEsUnFalloConMotivo) {
  struct Caso {
    const char* cuerpo;
    const char* contiene;
  };
  // The ways to be malformed: text that does not parse, an array where an object is needed, a
  // version given as a number and a changelog given as a single string.
  const Caso casos[] = {
      {"no es json", "manifiesto inválido"},
      {"[1,2]", "manifiesto inválido"},
      {R"({"version": 100})", "manifiesto inválido"},
      {R"({"version": "1.1", "changelog": "uno"})", "manifiesto inválido"},
  };
  for (const auto& c : casos) {
    web.ponerPagina("/m.json", c.cuerpo);
    auto m = fetchManifest(cliente, web.url() + "/m.json");
    ASSERT_FALSE(m.has_value()) << c.cuerpo;
    EXPECT_NE(m.error().mensaje.find(c.contiene), std::string::npos) << m.error().mensaje;
  }
  // A null address is not an error: it reads as if the field were missing and stays empty here. It
  // is comprobarActualizaciones that puts the default in.
  web.ponerPagina("/m.json", R"({"version": "1.1", "download_url": null})");
  auto m = fetchManifest(cliente, web.url() + "/m.json");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->download_url, "");
  // The bare reason, without the "No se pudo conectar" prefix that comprobarActualizaciones adds.
  EXPECT_EQ(fetchManifest(cliente, web.url() + "/nada.json").error().mensaje, "HTTP 404");
}

}  // namespace
}  // namespace tarvo
