#include <gtest/gtest.h>

#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "core/tests/nube_entorno.h"

namespace tarvo::nube {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;

TEST(DestinoNubeTest, DireccionYClaveRecortadas) {
  struct Caso {
    std::string url, clave, urlEsperada, claveEsperada;
    bool configurado;
  };
  // Surrounding blanks and repeated trailing slashes go, so "  / " shrinks to an empty address,
  // and an empty address or key leaves the destination unconfigured.
  const std::vector<Caso> casos = {
      {" https://x.supabase.co/ ", " pk \n", "https://x.supabase.co", "pk", true},
      {"http://127.0.0.1:54321//", "pk", "http://127.0.0.1:54321", "pk", true},
      {"https://x.supabase.co", "", "https://x.supabase.co", "", false},
      {"  / ", "pk", "", "pk", false},
  };
  for (const auto& c : casos) {
    auto d = destinoNube(c.url, c.clave);
    EXPECT_EQ(d.url, c.urlEsperada) << c.url;
    EXPECT_EQ(d.clave, c.claveEsperada);
    EXPECT_EQ(d.configurado(), c.configurado);
  }
}

TEST(EscaparConsultaTest, IdsNormalesIntactosYElRestoEscapado) {
  struct Caso {
    std::string valor, esperado;
  };
  // Escaping works byte by byte: ñ is two bytes in UTF-8 and gives %C3%B1. The plus in a timestamp
  // must become %2B, as a query may read a bare one as a space.
  const std::vector<Caso> casos = {
      {"6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b02", "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b02"},
      {"sede_default.1~", "sede_default.1~"},
      {"a&b", "a%26b"},
      {"a,b", "a%2Cb"},
      {"(x)#y", "%28x%29%23y"},
      {"2026-03-05T14:05:09+00:00", "2026-03-05T14%3A05%3A09%2B00%3A00"},
      {"a b=c", "a%20b%3Dc"},
      {"ñ", "%C3%B1"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(escaparConsulta(c.valor), c.esperado) << c.valor;
}

TEST(CabecerasNubeTest, SoloLasQueElLlamadorPide) {
  DestinoNube d{"http://h", "pk"};
  EXPECT_EQ(cabecerasNube(d, {}), (http::Cabeceras{{"apikey", "pk"}}));
  EXPECT_EQ(cabecerasNube(d, "tok", true, "return=minimal"),
            (http::Cabeceras{{"apikey", "pk"},
                             {"Authorization", "Bearer tok"},
                             {"Content-Type", "application/json"},
                             {"Prefer", "return=minimal"}}));
}

class EnviarRenovandoTest : public pruebas::EntornoNube {};

// Which statuses renew depends on the caller; there is exactly one repeat.
TEST_F(EnviarRenovandoTest, PoliticaPorEstado) {
  struct Caso {
    Renueva politica;
    int estado;
    bool renueva;
  };
  const std::vector<Caso> casos = {
      {Renueva::Solo401, 401, true},     {Renueva::Solo401, 403, false},   {Renueva::En401y403, 401, true},
      {Renueva::En401y403, 403, true},   {Renueva::En401y403, 500, false}, {Renueva::Nunca, 401, false},
      {Renueva::En401y403, 200, false},
  };
  nube.insertar("t", nube_local::Json{{"id", "1"}});
  http::Cliente c(2s);
  for (const auto& caso : casos) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(caso.politica) << " " << caso.estado);
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    // Ten seconds pass the renewer's reuse window; without this a row could be given the token of
    // an earlier row, with no renewal to count.
    avanzar(10s);
    // The fault stays in place, so the repeat meets it too: the final status is still the injected
    // one, and two reads prove that no third attempt follows.
    if (caso.estado != 200) nube.fallar("GET", "/rest/v1/t", Falla{.estado = caso.estado});
    std::string t = token;
    auto r = enviarRenovando(
        c, [&](const std::string& tok) { return http::Peticion{"GET", nube.url() + "/rest/v1/t", cabecerasNube(destino(), tok), {}}; },
        t, caso.politica, renovar());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->estado, caso.estado);
    EXPECT_EQ(renovaciones(), caso.renueva ? 1u : 0u);
    // One read is the original request; the second appears just in the rows whose policy covers
    // the status.
    EXPECT_EQ(nube.solicitudes("GET", "/rest/v1/t").size(), caso.renueva ? 2u : 1u);
    EXPECT_EQ(t != token, caso.renueva);
    // Carries a renewed token into the next row, which then starts from the latest session.
    token = t;
  }
}

}  // namespace
}  // namespace tarvo::nube
