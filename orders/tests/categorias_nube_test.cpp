// The station settings' categories: the local list, and its one fill from
// the cloud stand-in while no inward pull has run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orders/estaciones/rutas.h"
#include "orders/tests/orders_entorno.h"
#include "pos/servicios_pos.h"

namespace tarvo::orders {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;
using pruebas::Json;

constexpr const char* kRuta = "/rest/v1/categorias";

class CategoriasNube : public pruebas::EntornoOrders {
 protected:
  void SetUp() override {
    EntornoOrders::SetUp();
    conNube();
    empresa("emp-1");
    nube.insertar("categorias",
                  Json::array({categoria("k2", "Tragos"), categoria("k1", "Platos"),
                               categoria("k3", "Vieja", "emp-1", false), categoria("k4", "Ajena", "emp-2")}));
  }

  static Json categoria(const std::string& id, const std::string& nombre, const std::string& empresa = "emp-1",
                        bool activa = true) {
    return Json{{"id", id}, {"nombre", nombre}, {"empresa_id", empresa}, {"estado_activo", activa}};
  }

  void empresa(const std::string& e) { sql("UPDATE Configuracion_Local SET empresa_id = ? WHERE id = 1", {e}); }

  // Ids in the order the operation returns them, so comparisons also check the sorting. It reads
  // the value directly and suits calls that are expected to succeed.
  std::vector<std::string> ids() {
    std::vector<std::string> r;
    auto lista = GetCategoriasParaEstaciones(app);
    for (const auto& c : lista.value()) r.push_back(c.ID);
    return r;
  }

  std::vector<nube_local::Solicitud> lecturas() const { return nube.solicitudes("GET", kRuta); }
};

// Each of the first three rows has one condition that forbids the request: a local category, an
// open breaker, or a recorded inward pull. The last has none of them, and its pull mark of two
// blanks counts as no pull.
TEST_F(CategoriasNube, SoloAntesDeLaPrimeraBajadaYConElDisyuntorCerrado) {
  struct Caso {
    const char* nombre;
    bool local;
    bool permitido;
    const char* ultimaSyncDown;
    std::vector<std::string> esperadas;
    std::size_t lecturas;
  };
  const Caso casos[] = {
      {"hay categorías locales", true, true, "", {"loc"}, 0},
      {"disyuntor abierto", false, false, "", {}, 0},
      {"ya hubo una bajada", false, true, "2026-12-01T10:00:00Z", {}, 0},
      {"antes de la primera bajada", false, true, "  ", {"k1", "k2"}, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Categorias");
    if (c.local) sql("INSERT INTO Categorias (id, nombre) VALUES ('loc', 'Local')");
    // The flag is captured by value because the service keeps this function after the loop's own
    // variable has gone.
    pos::serviciosPos(app).allowRequest = [p = c.permitido] { return p; };
    sql("UPDATE Configuracion_Local SET ultima_sync_down = ? WHERE id = 1", {c.ultimaSyncDown});
    nube.limpiarSolicitudes();
    EXPECT_EQ(ids(), c.esperadas);
    EXPECT_EQ(lecturas().size(), c.lecturas);
  }
  // Filled once: the next read is local.
  nube.limpiarSolicitudes();
  // This relies on the last case having stored k1 and k2 and on nothing emptying the table since.
  // With rows present the cloud is left alone.
  EXPECT_EQ(ids(), (std::vector<std::string>{"k1", "k2"}));
  EXPECT_TRUE(lecturas().empty());
}

// The company id contains an ampersand and a comma, which would cut the query or the filter if
// sent raw; they travel as %26 and %2C. The apikey header carries the station's key in both cases,
// while the bearer is the session token when there is one and that same key otherwise.
TEST_F(CategoriasNube, LaPeticionEscapaLaEmpresaYLlevaElPortador) {
  nube.insertar("categorias", categoria("k9", "Raras", "a&b,c"));
  const auto sesion = nube.emitirSesion("u1");
  struct Caso {
    const char* nombre;
    std::string token;
    std::string portador;
  };
  const Caso casos[] = {{"sin sesión, la clave", "", nube.clave()},
                        {"con sesión, el token", sesion.access_token, sesion.access_token}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A category filled by the previous case would count as local and suppress the request under
    // test.
    sql("DELETE FROM Categorias");
    empresa("a&b,c");
    if (c.token.empty())
      ASSERT_TRUE(ClearMasterKey(app));
    else
      ASSERT_TRUE(SetMasterKey(app, c.token));
    nube.limpiarSolicitudes();
    EXPECT_EQ(ids(), std::vector<std::string>{"k9"});
    auto l = lecturas();
    // An assert, since the lines below index the first request.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].consulta, "empresa_id=eq.a%26b%2Cc&estado_activo=eq.true&select=id,nombre");
    EXPECT_EQ(l[0].cabecera("apikey"), nube.clave());
    EXPECT_EQ(l[0].cabecera("Authorization"), "Bearer " + c.portador);
  }
}

TEST_F(CategoriasNube, ElCuerpoSeLeeSeaCualSeaElEstado) {
  struct Caso {
    const char* nombre;
    Falla falla;
    std::vector<std::string> esperadas;
  };
  // The body decides, not the status: a list under a 500 is accepted and an error object under a
  // 500 gives nothing. Rows with a blank or missing id or name are dropped one by one, leaving k6,
  // whereas an id of the wrong type leaves the list empty.
  const Caso casos[] = {
      {"500 con una lista", Falla{.estado = 500, .cuerpo = R"([{"id":"k7","nombre":"Parrilla"}])"}, {"k7"}},
      {"en blanco se omiten",
       Falla{.estado = 200,
             .cuerpo = R"([{"id":" ","nombre":"Sin id"},{"id":"k5","nombre":"  "},{"id":"k6","nombre":"Pizzas"},
                          {"nombre":"Falta id"}])"},
       {"k6"}},
      {"500 con un error", Falla{.estado = 500, .cuerpo = R"({"message":"boom"})"}, {}},
      {"no es JSON", Falla{.estado = 200, .cuerpo = "<html>"}, {}},
      {"un tipo equivocado", Falla{.estado = 200, .cuerpo = R"([{"id":7,"nombre":"Siete"}])"}, {}},
      {"conexión cortada", Falla{.cortarConexion = true}, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Categorias");
    // The previous case's fault is removed first so that this request meets its own.
    nube.quitarFallas();
    nube.fallar("GET", kRuta, c.falla);
    auto r = GetCategoriasParaEstaciones(app);
    // Whatever the cloud does, even a cut connection, the call succeeds; trouble there shows as an
    // empty list and never as an error.
    ASSERT_TRUE(r) << r.error().mensaje;
    std::vector<std::string> leidas;
    for (const auto& x : *r) leidas.push_back(x.ID);
    EXPECT_EQ(leidas, c.esperadas);
  }
}

// The answer comes after the call's bound: the call gives up first, so the
// list the cloud would have sent never arrives.
TEST_F(CategoriasNube, UnaNubeLentaDaLaListaVaciaALosTresSegundos) {
  EXPECT_EQ(kLimiteCategoriasNube, 3s);
  // Half a second beyond the three-second limit, so the answer is late.
  nube.fallar("GET", kRuta, Falla{.demora = 3500ms});
  auto r = GetCategoriasParaEstaciones(app);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty()) << "la respuesta tardía no debe llegar";
}

TEST_F(CategoriasNube, SinEmpresaDireccionOClaveNoSePregunta) {
  const char* casos[] = {"UPDATE Configuracion_Local SET empresa_id = '  ' WHERE id = 1",
                         "UPDATE Configuracion_Local SET supabase_url = '' WHERE id = 1",
                         "UPDATE Configuracion_Local SET supabase_key = ' ' WHERE id = 1"};
  for (const char* cambio : casos) {
    SCOPED_TRACE(cambio);
    // Restores the address and key that an earlier case may have blanked, and the next line
    // restores the company. Each change is thus tested with the other two settings valid. Requests
    // are not cleared between cases, so the final check covers those before it too.
    apuntarANube();
    empresa("emp-1");
    sql(cambio);
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(lecturas().empty());
  }
}

// A NULL station comes out as an empty string, and the flag is true for a stored 1 but false for
// 2. Since rows exist, the cloud plays no part.
TEST_F(CategoriasNube, LaLecturaLocalConSuJson) {
  sql("INSERT INTO Categorias (id, nombre, estacion_id, separa_comanda) VALUES ('b', 'Tragos', 'est_barra', 1), "
      "('a', 'Platos', NULL, 2)");
  auto r = llamar("GetCategoriasParaEstaciones");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Json::parse(R"([{"id":"a","nombre":"Platos","estacion_id":"","separa_comanda":false},
                                {"id":"b","nombre":"Tragos","estacion_id":"est_barra","separa_comanda":true}])"));
  // Unlike a cloud failure, a local table that cannot be read is reported as an error.
  sql("ALTER TABLE Categorias RENAME TO Otra");
  EXPECT_FALSE(llamar("GetCategoriasParaEstaciones"));
}

}  // namespace
}  // namespace tarvo::orders
