// What the cash-count screen asks of the stand-in from the browser: answers
// across origins, the embedded rows it joins and filters by, session tokens
// shaped as the cloud's, and the business date of the demo seed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>

#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/semilla.h"
#include "tools/nube_local/tablas_cuadre.h"

namespace tarvo::nube_local {
namespace {

class CuadreNubeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    // The address is read after `iniciar` has succeeded; when that assertion fails, the test body
    // does not run and `cli` stays empty.
    cli = std::make_unique<httplib::Client>(nube.url());
  }
  // `Headers` is a multimap: these are added beside the caller's own, so an `extra` that already
  // held `apikey` would send it twice.
  httplib::Headers anon(httplib::Headers extra = {}) const {
    extra.emplace("apikey", nube.clave());
    extra.emplace("Authorization", "Bearer " + nube.clave());
    return extra;
  }
  // Reads as the public key and expects a 200. With no answer it records the failure and returns
  // null, and a body that is not JSON comes back as a discarded value instead of throwing.
  Json leer(const std::string& ruta) {
    auto r = cli->Get(ruta, anon());
    EXPECT_TRUE(r);
    if (!r) return nullptr;
    EXPECT_EQ(r->status, 200) << ruta << ": " << r->body;
    return Json::parse(r->body, nullptr, false);
  }
  NubeLocal nube;
  // Declared after `nube`, so it is destroyed first and its connection is closed before the server
  // goes away.
  std::unique_ptr<httplib::Client> cli;
};

// Checks that loopback origins on different ports are admitted by name and that others get no
// permission, both on the preflight and on the request that follows it.
TEST_F(CuadreNubeTest, PreviasYOrigenSoloDeBucleLocal) {
  nube.insertar("sedes", Json{{"id", "s1"}});
  struct Caso {
    const char* origen;
    bool admitido;
  };
  // The last cases are near misses: a check of the prefix alone would admit `127.0.0.1.evil.test`,
  // and one that stopped at the first digits of the port would admit `80x`.
  for (const Caso& c : {Caso{"http://127.0.0.1:5173", true}, Caso{"http://localhost:8080", true},
                        Caso{"http://[::1]:9000", true}, Caso{"http://127.0.0.1.evil.test", false},
                        Caso{"https://ejemplo.com", false}, Caso{"http://localhost:80x", false}}) {
    // A browser sends its preflight without the caller's credentials, so this one has no apikey
    // and still has to be answered 204.
    auto previa = cli->Options("/rest/v1/sedes", httplib::Headers{{"Origin", c.origen},
                                                                  {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(previa) << c.origen;
    EXPECT_EQ(previa->status, 204) << c.origen;
    // `get_header_value` gives an empty string for a missing header, so a refused origin shows up
    // here as no permission while the status stays 204.
    EXPECT_EQ(previa->get_header_value("Access-Control-Allow-Origin"), c.admitido ? c.origen : "") << c.origen;
    const std::string cabeceras = previa->get_header_value("Access-Control-Allow-Headers");
    for (const char* h : {"apikey", "authorization", "content-type", "prefer", "range", "range-unit", "x-client-info",
                          "accept-profile", "content-profile"})
      EXPECT_NE(cabeceras.find(h), std::string::npos) << h;
    EXPECT_EQ(previa->get_header_value("Access-Control-Allow-Methods"), "GET, POST, PATCH, DELETE");

    // The origin does not decide whether the request is served: a foreign one also gets 200, and
    // it is the browser that keeps the answer from the page when the header is missing.
    auto r = cli->Get("/rest/v1/sedes?select=id", anon({{"Origin", c.origen}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.admitido ? c.origen : "") << c.origen;
    // Scripts cannot read `content-range` across origins unless it is exposed by name.
    EXPECT_EQ(r->get_header_value("Access-Control-Expose-Headers"), c.admitido ? "content-range" : "");
  }
  // A refused request still names the origin, or the page could not read why.
  auto r = cli->Get("/rest/v1/sedes", httplib::Headers{{"Origin", "http://127.0.0.1:1"}});
  ASSERT_TRUE(r);
  // This request carries no apikey, hence the 401.
  EXPECT_EQ(r->status, 401);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:1");
  // The browser's preflights are not the caller's requests.
  EXPECT_TRUE(nube.solicitudes("OPTIONS", "/rest/v1/sedes").empty());
}

// Covers embeds through a reference, with and without `!inner`, filters on the embedded row's
// columns, and an embed inside another.
TEST_F(CuadreNubeTest, IncrustadosDeLaSedeLosCierresYLosAbonos) {
  nube.insertar("empresas", Json{{"id", "e1"}, {"tipo_tasa", "MANUAL"}, {"tasa_manual", 40}});
  // `s2` names a company that does not exist; `t3` and `p4` below also point at missing rows.
  // These are what tell a null embed from a dropped row.
  nube.insertar("sedes", Json::array({{{"id", "s1"}, {"empresa_id", "e1"}}, {{"id", "s2"}, {"empresa_id", "nadie"}}}));
  nube.insertar("cierres_caja", Json::array({{{"id", "c1"}, {"sede_id", "s1"}}, {{"id", "c2"}, {"sede_id", "s2"}}}));
  nube.insertar("cierres_transacciones", Json::array({{{"id", "t1"}, {"cierre_id", "c1"}, {"metodo", "Zelle"}},
                                                      {{"id", "t2"}, {"cierre_id", "c2"}, {"metodo", "Biopago"}},
                                                      {{"id", "t3"}, {"cierre_id", "c9"}, {"metodo", "Cashea"}}}));
  nube.insertar("clientes", Json{{"id", "k1"}, {"nombre", "Luis"}});
  // One invoice passes both filters of the last case: `f1` is in `s1` and active, `f2` is inactive
  // and `f3` belongs to `s2`.
  nube.insertar("ventas_facturas",
                Json::array({{{"id", "f1"}, {"sede_id", "s1"}, {"estado_activo", true}, {"cliente_id", "k1"}},
                             {{"id", "f2"}, {"sede_id", "s1"}, {"estado_activo", false}},
                             {{"id", "f3"}, {"sede_id", "s2"}, {"estado_activo", true}}}));
  nube.insertar("ventas_pagos", Json::array({{{"id", "p1"}, {"factura_id", "f1"}}, {{"id", "p2"}, {"factura_id", "f2"}},
                                             {{"id", "p3"}, {"factura_id", "f3"}}, {{"id", "p4"}, {"factura_id", "f9"}}}));
  struct Caso {
    std::string consulta;
    Json esperado;
  };
  // In the last case `p2` and `p3` fall to the filters and `p4` has no invoice to join, so
  // `!inner` leaves `p1` alone, with the client nested inside its invoice.
  const std::vector<Caso> casos = {
      {"/rest/v1/sedes?select=id,empresas(tipo_tasa,tasa_manual)&order=id.asc",
       Json::parse(R"([{"id":"s1","empresas":{"tipo_tasa":"MANUAL","tasa_manual":40}},{"id":"s2","empresas":null}])")},
      {"/rest/v1/cierres_transacciones?select=metodo,cierres_caja!inner(sede_id)&cierres_caja.sede_id=eq.s1",
       Json::parse(R"([{"metodo":"Zelle","cierres_caja":{"sede_id":"s1"}}])")},
      // Without !inner an unmatched embed is null and its row stays.
      {"/rest/v1/cierres_transacciones?select=id,cierres_caja(id)&cierres_caja.sede_id=eq.s2&order=id.asc",
       Json::parse(R"([{"id":"t1","cierres_caja":null},{"id":"t2","cierres_caja":{"id":"c2"}},
                       {"id":"t3","cierres_caja":null}])")},
      {"/rest/v1/ventas_pagos?select=id,ventas_facturas!inner(id,clientes(nombre))"
       "&ventas_facturas.sede_id=eq.s1&ventas_facturas.estado_activo=eq.true",
       Json::parse(R"([{"id":"p1","ventas_facturas":{"id":"f1","clientes":{"nombre":"Luis"}}}])")},
  };
  for (const auto& c : casos) EXPECT_EQ(leer(c.consulta), c.esperado) << c.consulta;
}

TEST_F(CuadreNubeTest, TokensDeSesionConTresPartes) {
  const Sesion s = nube.emitirSesion("u1");
  EXPECT_TRUE(s.access_token.starts_with("nl-acceso-")) << s.access_token;
  // Two dots make three parts, the shape of a JWT.
  EXPECT_EQ(std::count(s.access_token.begin(), s.access_token.end(), '.'), 2) << s.access_token;
  EXPECT_TRUE(nube.credencialValida(s.access_token));
  // One character more has to spoil the token, so matching just its beginning would not pass.
  EXPECT_FALSE(nube.credencialValida(s.access_token + "x"));
}

// Writes two drafts for each of two branches and expects one row per branch, holding the later
// draft.
TEST_F(CuadreNubeTest, BorradorDeCajaUnaFilaPorSede) {
  crearTablasCuadre(nube);
  const Sesion s = nube.emitirSesion("u1");
  const httplib::Headers escritura{{"apikey", nube.clave()},
                                   {"Authorization", "Bearer " + s.access_token},
                                   {"Prefer", "resolution=merge-duplicates"}};
  // ASSERT needs a function that returns nothing, and a failure inside leaves the lambda, not the
  // test. Both the first write of a branch and the one merged over it must answer 201.
  auto subir = [&](const std::string& ruta, const Json& fila) {
    auto r = cli->Post(ruta, escritura, fila.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201) << r->body;
  };
  const Json uno = {{"sede_id", "s1"}, {"transacciones", Json::array({{{"id", "a"}}})}, {"fecha_cierre", "2026-12-16"}};
  subir("/rest/v1/caja_drafts?on_conflict=sede_id", uno);
  // The second draft's list replaces the stored one: `[a]` followed by `[a, b]` must read back as
  // `[a, b]`, not `[a, a, b]`.
  subir("/rest/v1/caja_drafts?on_conflict=sede_id",
        {{"sede_id", "s1"}, {"transacciones", Json::array({{{"id", "a"}}, {{"id", "b"}}})}, {"fecha_cierre", "2026-12-16"}});
  // Without on_conflict the branch is still the key.
  subir("/rest/v1/caja_drafts", {{"sede_id", "s2"}, {"transacciones", Json::array()}});
  subir("/rest/v1/caja_drafts", {{"sede_id", "s2"}, {"transacciones", Json::array({{{"id", "c"}}})}});
  const Json filas = leer("/rest/v1/caja_drafts?select=sede_id,transacciones&order=sede_id.asc");
  EXPECT_EQ(filas, Json::parse(R"([{"sede_id":"s1","transacciones":[{"id":"a"},{"id":"b"}]},
                                  {"sede_id":"s2","transacciones":[{"id":"c"}]}])"));
  // The filter limits the delete to `s1`; the read after it shows that the draft of `s2` stays.
  auto borrado = cli->Delete("/rest/v1/caja_drafts?sede_id=eq.s1", escritura);
  ASSERT_TRUE(borrado);
  EXPECT_LT(borrado->status, 300);
  EXPECT_EQ(leer("/rest/v1/caja_drafts?select=sede_id"), Json::parse(R"([{"sede_id":"s2"}])"));
}

// A seed's `@jornada` becomes the current business date, and with an hour after it a timestamp at
// Caracas' offset.
TEST(SemillaFechasRelativas, LaJornadaEsElDiaOperativoDeCaracas) {
  NubeLocal nube;
  ASSERT_TRUE(cargarSemilla(nube, Json{{"tablas", {{"t", {{{"id", "a"}, {"d", "@jornada"}, {"h", "@jornada 11:10"},
                                                             {"x", "@jornada tarde"}}}}}}})
                  .has_value());
  // The ten hours are four of offset and six of night. At 09:00 UTC it is 05:00 in Caracas, and
  // the subtraction gives 23:00 of the day before; at 10:00 UTC it gives 00:00 of the same day.
  const std::time_t t = std::time(nullptr) - 10 * 3600;  // Caracas, with the day turning at 06:00
  std::tm dia{};
  // The shift is already in `t`, so it is split as UTC; `localtime_r` would add the zone of the
  // machine running the test.
  gmtime_r(&t, &dia);
  char esperado[16];
  std::strftime(esperado, sizeof esperado, "%Y-%m-%d", &dia);
  const Json f = nube.filas("t")[0];
  EXPECT_EQ(f["d"], esperado);
  EXPECT_EQ(f["h"], std::string(esperado) + "T11:10:00-04:00");
  // What follows `@jornada` here is not an hour, so the text stays as written.
  EXPECT_EQ(f["x"], "@jornada tarde");
}

}  // namespace
}  // namespace tarvo::nube_local
