#include <gtest/gtest.h>

#include "core/nube/empresa.h"
#include "core/tests/nube_entorno.h"

namespace tarvo::nube {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;
using nube_local::Json;

class EmpresaTest : public pruebas::EntornoNube {
 protected:
  void SetUp() override {
    EntornoNube::SetUp();
    nube.insertar("sedes", Json::array({{{"id", "sede-1"}, {"empresa_id", "emp-sede"}},
                                        {{"id", "a&b,c"}, {"empresa_id", "emp-rara"}}}));
    nube.insertar("perfiles", Json{{"id", "u1"}, {"empresa_id", "emp-perfil"}});
  }

  // The callbacks point into the fixture, so the returned value must not outlive it. Reads are
  // counted to prove when the settings were not consulted; the saved id goes to a separate field,
  // so saving does not change what a later read returns.
  AccesoEmpresa acceso() {
    AccesoEmpresa a;
    a.destino = destino();
    a.leerEmpresaId = [this] {
      ++lecturasConfig;
      return empresaConfig;
    };
    a.guardarEmpresaId = [this](const std::string& e) { empresaGuardada = e; };
    a.renovar = renovar();
    return a;
  }

  // Calls share the fixture's cache, so a second call in the same test may be answered from it; a
  // test that needs a new search passes a cache of its own.
  EmpresaYToken resolver(const std::string& sede) { return resolverEmpresa(cliente, sede, token, acceso(), cache); }

  std::size_t lecturas(const std::string& tabla) const { return nube.solicitudes("GET", "/rest/v1/" + tabla).size(); }

  std::string empresaConfig;
  std::string empresaGuardada;
  int lecturasConfig = 0;
  CacheEmpresa cache;
  http::Cliente cliente{2s};
};

TEST_F(EmpresaTest, SinTokenFallaSinLeerNada) {
  token.clear();
  auto r = resolver("sede-1");
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->mensaje, "sin credenciales de nube");
  EXPECT_TRUE(r.empresa_id.empty());
  EXPECT_TRUE(r.token.empty());
  // The token is checked before anything else: not even the settings are read.
  EXPECT_EQ(lecturasConfig, 0);
  EXPECT_TRUE(nube.solicitudes().empty());
}

TEST_F(EmpresaTest, AjustesYLuegoCacheSinIrALaNube) {
  // The blanks and the tab must be trimmed before the id is used or cached.
  empresaConfig = "  emp-local \t";
  auto r = resolver("sede-1");
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.empresa_id, "emp-local");
  EXPECT_EQ(r.token, token);
  EXPECT_EQ(cache.leer(), "emp-local");

  empresaConfig.clear();  // the cache now serves
  r = resolver("sede-1");
  EXPECT_EQ(r.empresa_id, "emp-local");
  EXPECT_TRUE(nube.solicitudes().empty());
  // An id that came from the settings is not written back to them.
  EXPECT_TRUE(empresaGuardada.empty());
}

TEST_F(EmpresaTest, DesdeLaSedeSeCacheaYSeGuarda) {
  auto r = resolver("sede-1");
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.empresa_id, "emp-sede");
  EXPECT_EQ(r.token, token);
  EXPECT_EQ(empresaGuardada, "emp-sede");
  EXPECT_EQ(cache.leer(), "emp-sede");
  auto s = nube.solicitudes("GET", "/rest/v1/sedes");
  ASSERT_EQ(s.size(), 1u);
  // The limit keeps the answer to one row, and the id is an exact match.
  EXPECT_EQ(s[0].consulta, "id=eq.sede-1&select=empresa_id&limit=1");
  EXPECT_EQ(s[0].cabecera("Authorization"), "Bearer " + token);
  EXPECT_EQ(s[0].cabecera("apikey"), nube.clave());
  EXPECT_TRUE(s[0].cabecera("Prefer").empty());
  EXPECT_EQ(lecturas("perfiles"), 0u);
}

TEST_F(EmpresaTest, UnaSedeConCaracteresDeFiltroNoCambiaLaConsulta) {
  auto r = resolver("a&b,c");
  EXPECT_EQ(r.empresa_id, "emp-rara");
  auto s = nube.solicitudes("GET", "/rest/v1/sedes");
  ASSERT_EQ(s.size(), 1u);
  // The & and the comma travel as %26 and %2C, so they stay part of the id; a bare & would end the
  // filter and start another parameter.
  EXPECT_EQ(s[0].consulta, "id=eq.a%26b%2Cc&select=empresa_id&limit=1");

  // One that tries to add a filter finds nothing, so the profile decides.
  CacheEmpresa otra;
  // Needs its own cache, because the first lookup left emp-rara in the shared one and would answer
  // here without a request.
  auto i = resolverEmpresa(cliente, "x&id=neq.0", token, acceso(), otra);
  EXPECT_EQ(i.empresa_id, "emp-perfil");
}

TEST_F(EmpresaTest, Un401RenuevaYRepiteYDevuelveElTokenNuevo) {
  // Makes the fixture's token stale, so the first read gets a real 401 and the repeat can succeed
  // with the renewed one.
  nube.expirarTokens();
  auto r = resolver("sede-1");
  EXPECT_FALSE(r.error.has_value()) << r.error->mensaje;
  EXPECT_EQ(r.empresa_id, "emp-sede");
  EXPECT_NE(r.token, token);
  EXPECT_EQ(r.token, cred->sesion);
  EXPECT_EQ(empresaGuardada, "emp-sede");
  EXPECT_EQ(renovaciones(), 1u);
  auto s = nube.solicitudes("GET", "/rest/v1/sedes");
  ASSERT_EQ(s.size(), 2u);
  // The second request must carry the new token; sending the old one again would be refused the
  // same way.
  EXPECT_EQ(s[1].cabecera("Authorization"), "Bearer " + r.token);
}

TEST_F(EmpresaTest, Un401DelReintentoNoSeReintentaOtraVez) {
  // The fault has no count, so the repeat gets a 401 as well. The search then moves on to the
  // profile instead of renewing again.
  nube.fallar("GET", "/rest/v1/sedes", Falla{.estado = 401, .cuerpo = R"({"message":"JWT expired"})"});
  auto r = resolver("sede-1");
  EXPECT_EQ(lecturas("sedes"), 2u);
  EXPECT_EQ(renovaciones(), 1u);
  // The profile is read with the new token.
  EXPECT_EQ(r.empresa_id, "emp-perfil");
  EXPECT_EQ(r.token, cred->sesion);
  EXPECT_EQ(nube.solicitudes("GET", "/rest/v1/perfiles")[0].cabecera("Authorization"), "Bearer " + r.token);
}

TEST_F(EmpresaTest, Un403NoRenuevaYVaAlPerfil) {
  // A 403 is a refusal that this search does not answer with a new session: it goes straight to
  // the profile with the same token.
  nube.fallar("GET", "/rest/v1/sedes", Falla{.estado = 403});
  auto r = resolver("sede-1");
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.empresa_id, "emp-perfil");
  EXPECT_EQ(r.token, token);
  EXPECT_EQ(renovaciones(), 0u);
  EXPECT_EQ(empresaGuardada, "emp-perfil");
  auto p = nube.solicitudes("GET", "/rest/v1/perfiles");
  ASSERT_EQ(p.size(), 1u);
  // The profile query names neither user nor branch; it asks for a single row under the caller's
  // token.
  EXPECT_EQ(p[0].consulta, "select=empresa_id&limit=1");
}

TEST_F(EmpresaTest, RenovacionFallidaDejaLaPrimeraRespuestaYElTokenDado) {
  nube.expirarTokens();
  // With no refresh token the renewal fails before sending anything, so the 401 stands, there is
  // no second read of sedes and the caller keeps its token.
  cred->refresco.clear();
  auto r = resolver("sede-1");
  EXPECT_EQ(r.token, token);
  EXPECT_EQ(lecturas("sedes"), 1u);
  // The profile read with the expired token is refused too: nothing found.
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->mensaje, "no se pudo determinar empresa_id para la sede sede-1");
}

TEST_F(EmpresaTest, SinRedEnLaSedeDevuelveElErrorSinProbarElPerfil) {
  // A cut connection stops the search with its own error, unlike a 401 or 403, which lets the
  // profile be tried.
  nube.fallar("GET", "/rest/v1/sedes", Falla{.cortarConexion = true});
  auto r = resolver("sede-1");
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->tipo, TipoError::Red);
  EXPECT_TRUE(r.empresa_id.empty());
  EXPECT_EQ(r.token, token);
  EXPECT_EQ(lecturas("perfiles"), 0u);
}

TEST_F(EmpresaTest, NadaEncontradoEsUnError) {
  struct Caso {
    std::string nombre;
    Falla perfil;
  };
  // The branch does not exist, so each row depends on the profile's answer. The 500 carries a
  // usable id in its body and still counts as nothing found, so the status is judged first. A cut
  // connection here ends in the general message, not in a network error as it does for sedes.
  const std::vector<Caso> casos = {
      {"lista vacía", Falla{.estado = 200, .cuerpo = "[]"}},
      {"empresa_id vacío", Falla{.estado = 200, .cuerpo = R"([{"empresa_id":""}])"}},
      {"empresa_id no textual", Falla{.estado = 200, .cuerpo = R"([{"empresa_id":12}])"}},
      {"no es JSON", Falla{.estado = 200, .cuerpo = "{"}},
      {"estado 500", Falla{.estado = 500, .cuerpo = R"([{"empresa_id":"emp-x"}])"}},
      {"conexión cortada", Falla{.cortarConexion = true}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Faults without a count stay until removed, so the previous row's would still be there.
    nube.quitarFallas();
    nube.fallar("GET", "/rest/v1/perfiles", c.perfil);
    CacheEmpresa vacia;
    auto r = resolverEmpresa(cliente, "sede-inexistente", token, acceso(), vacia);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->mensaje, "no se pudo determinar empresa_id para la sede sede-inexistente");
    EXPECT_EQ(r.token, token);
    EXPECT_TRUE(empresaGuardada.empty());
  }
}

TEST_F(EmpresaTest, SinDireccionOClaveNoSeEnviaNada) {
  // Settings and cache are both empty, so the search reaches the cloud step and stops there: an
  // empty address or an empty key gives a network error before any request.
  for (auto [url, clave] : {std::pair{"", "k"}, std::pair{"http://127.0.0.1:1/", ""}}) {
    AccesoEmpresa a = acceso();
    a.destino = destinoNube(url, clave);
    auto r = resolverEmpresa(cliente, "sede-1", token, a, cache);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->tipo, TipoError::Red);
    EXPECT_EQ(r.token, token);
  }
  EXPECT_TRUE(nube.solicitudes().empty());
}

}  // namespace
}  // namespace tarvo::nube
