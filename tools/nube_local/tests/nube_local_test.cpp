#include "tools/nube_local/nube_local.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

namespace tarvo::nube_local {
namespace {

// The three rows differ where the filters need it: p2 is inactive, p3 has a null cat, and the
// prices 1.5, 1.0 and 3.25 sort in another order than the ids.
class NubeLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    cli = std::make_unique<httplib::Client>(nube.url());
    nube.insertar("productos", Json::array({
                                   {{"id", "p1"}, {"nombre", "Café"}, {"precio", 1.5}, {"activo", true}, {"cat", "bebidas"}},
                                   {{"id", "p2"}, {"nombre", "Té"}, {"precio", 1.0}, {"activo", false}, {"cat", "bebidas"}},
                                   {{"id", "p3"}, {"nombre", "Arepa"}, {"precio", 3.25}, {"activo", true}, {"cat", nullptr}},
                               }));
  }

  httplib::Headers anon() const { return {{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.clave()}}; }
  // Keeps the right apikey and changes only the bearer token, so a refusal can be put down to the
  // token.
  httplib::Headers con(const std::string& token) const {
    return {{"apikey", nube.clave()}, {"Authorization", "Bearer " + token}};
  }

  // Returns a null Json when no response came at all. A status other than 200 is recorded as a
  // failure, with the body shown, but the body is still parsed.
  Json leer(const std::string& ruta) {
    auto r = cli->Get(ruta, anon());
    EXPECT_TRUE(r);
    if (!r) return nullptr;
    EXPECT_EQ(r->status, 200) << r->body;
    return Json::parse(r->body);
  }

  static std::vector<std::string> ids(const Json& filas) {
    std::vector<std::string> r;
    for (const auto& f : filas) r.push_back(f.value("id", ""));
    return r;
  }

  NubeLocal nube;
  std::unique_ptr<httplib::Client> cli;
};

TEST_F(NubeLocalTest, FiltrosOrdenLimiteYSeleccion) {
  struct Caso {
    std::string consulta;
    std::vector<std::string> esperados;
  };
  // Filters on separate parameters are joined with and: or=(id.eq.p2,precio.gt.3) picks p2 and p3,
  // and activo=is.true then leaves p3. Limit and offset act after sorting, so precio.asc with
  // limit=2 gives p2 at 1.0 and then p1 at 1.5.
  const std::vector<Caso> casos = {
      {"id=eq.p2", {"p2"}},
      {"precio=gt.1&order=precio.desc", {"p3", "p1"}},
      {"precio=gte.1.5&precio=lte.3&order=id.asc", {"p1"}},
      {"precio=lt.1.5&order=id.asc", {"p2"}},
      {"id=neq.p1&order=id.asc", {"p2", "p3"}},
      {"id=in.(p1,p3)&order=id.asc", {"p1", "p3"}},
      {"activo=is.true&order=id.desc", {"p3", "p1"}},
      {"cat=is.null", {"p3"}},
      {"nombre=like.*af*", {"p1"}},
      {"or=(id.eq.p2,precio.gt.3)&order=id.asc", {"p2", "p3"}},
      {"or=(id.eq.p2,precio.gt.3)&activo=is.true", {"p3"}},
      {"order=precio.asc&limit=2", {"p2", "p1"}},
      {"order=id.asc&limit=1&offset=1", {"p2"}},
      {"id=eq.a%26b", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.consulta);
    EXPECT_EQ(ids(leer("/rest/v1/productos?" + c.consulta)), c.esperados);
  }
  // Selected columns come back alone, without the rest of the row.
  Json sel = leer("/rest/v1/productos?select=id,precio&id=eq.p1");
  EXPECT_EQ(sel, Json::parse(R"([{"id":"p1","precio":1.5}])"));
}

TEST_F(NubeLocalTest, ConsultasMalFormadasYTablasDesconocidas) {
  // In turn an unknown operator, an or without parentheses, a limit that is not a number and an in
  // without its list. Each must give 400 instead of being ignored, which would return rows the
  // caller did not mean to ask for.
  for (const std::string consulta : {"id=mayor.p1", "or=id.eq.p1", "limit=muchos", "id=in.p1"}) {
    auto r = cli->Get("/rest/v1/productos?" + consulta, anon());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << consulta;
  }
  auto r = cli->Get("/rest/v1/no_existe", anon());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
}

TEST_F(NubeLocalTest, UpsertConOnConflictYDuplicados) {
  nube.crearTabla("clientes");
  // The Prefer header is sent only when there is something to put in it, so an empty string tests
  // a plain insert.
  auto post = [&](const std::string& ruta, const Json& cuerpo, const std::string& prefer) {
    auto h = anon();
    if (!prefer.empty()) h.emplace("Prefer", prefer);
    return cli->Post(ruta, h, cuerpo.dump(), "application/json");
  };
  auto r = post("/rest/v1/clientes?on_conflict=empresa_id,id_pos",
                Json::array({{{"empresa_id", "e1"}, {"id_pos", "c1"}, {"nombre", "Ana"}},
                             {{"empresa_id", "e1"}, {"id_pos", "c2"}, {"nombre", "Luis"}}}),
                "resolution=merge-duplicates");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 201);
  // The pair e1, c1 already exists, so this row must join the stored one: telefono is added and
  // nombre, which is not sent, stays. Asking for the representation puts the merged row in the
  // response body.
  r = post("/rest/v1/clientes?on_conflict=empresa_id,id_pos",
           {{"empresa_id", "e1"}, {"id_pos", "c1"}, {"telefono", "0414"}}, "resolution=merge-duplicates,return=representation");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 201);
  EXPECT_EQ(Json::parse(r->body)[0].value("nombre", ""), "Ana");  // merged, not replaced
  auto filas = nube.filas("clientes");
  // Still two rows after three were sent, and c1 keeps its first place.
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(filas[0].value("telefono", ""), "0414");

  // Without merge-duplicates a clash on the key is refused, and nothing of
  // the batch is written.
  nube.insertar("ventas", Json{{"id", "v1"}});
  // The new v2 goes before the clashing v1 on purpose. A server that wrote row by row would leave
  // v2 behind, and the count below would be 2. The body must carry 23505, the PostgreSQL code for
  // a unique violation.
  r = post("/rest/v1/ventas", Json::array({{{"id", "v2"}}, {{"id", "v1"}}}), "");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 409);
  EXPECT_NE(r->body.find("23505"), std::string::npos);
  EXPECT_EQ(nube.filas("ventas").size(), 1u);
}

// The filter in the URL decides which rows change. The patch touches p1 and p2, the two drinks,
// and the read by precio=eq.2 proves both took the new price; the delete then removes p1 and p3
// through an or, leaving p2.
TEST_F(NubeLocalTest, PatchYDeletePorFiltro) {
  auto r = cli->Patch("/rest/v1/productos?cat=eq.bebidas", anon(), R"({"precio":2})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 204);
  EXPECT_EQ(ids(leer("/rest/v1/productos?precio=eq.2&order=id.asc")), (std::vector<std::string>{"p1", "p2"}));
  r = cli->Delete("/rest/v1/productos?or=(id.eq.p1,id.eq.p3)", anon());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 204);
  EXPECT_EQ(ids(leer("/rest/v1/productos")), (std::vector<std::string>{"p2"}));
}

TEST_F(NubeLocalTest, ClaveYTokensSeExigen) {
  nube.agregarUsuario("cajero@demo", "clave-1", "u1");
  auto login = cli->Post("/auth/v1/token?grant_type=password", {{"apikey", nube.clave()}},
                         R"({"email":"cajero@demo","password":"clave-1"})", "application/json");
  ASSERT_TRUE(login);
  ASSERT_EQ(login->status, 200);
  Json s = Json::parse(login->body);
  std::string acceso = s["access_token"];
  EXPECT_EQ(s["user"]["id"], "u1");

  // Gives the status of the same read for different headers, so only the credentials vary.
  auto estado = [&](const httplib::Headers& h) { return cli->Get("/rest/v1/productos", h)->status; };
  EXPECT_EQ(estado(con(acceso)), 200);
  EXPECT_EQ(estado({{"apikey", "otra"}}), 401);
  EXPECT_EQ(estado(con("inventado")), 401);
  // Expiry ends the access token already issued, while the server's own key goes on working as a
  // bearer.
  nube.expirarTokens();
  EXPECT_EQ(estado(con(acceso)), 401);
  EXPECT_EQ(estado(anon()), 200);

  auto mala = cli->Post("/auth/v1/token?grant_type=password", {{"apikey", nube.clave()}},
                        R"({"email":"cajero@demo","password":"otra"})", "application/json");
  EXPECT_EQ(mala->status, 400);

  // A refresh token serves once and gives a working session.
  std::string refresco = s["refresh_token"];
  // This refresh token was issued before the tokens were expired and must still open a new
  // session. The same body is sent twice: the first use gives 200 and the second 400, because the
  // first one spent it.
  std::string cuerpo = Json{{"refresh_token", refresco}}.dump();
  auto r1 = cli->Post("/auth/v1/token?grant_type=refresh_token", {{"apikey", nube.clave()}}, cuerpo, "application/json");
  ASSERT_EQ(r1->status, 200);
  EXPECT_EQ(estado(con(Json::parse(r1->body)["access_token"])), 200);
  auto r2 = cli->Post("/auth/v1/token?grant_type=refresh_token", {{"apikey", nube.clave()}}, cuerpo, "application/json");
  EXPECT_EQ(r2->status, 400);
}

TEST_F(NubeLocalTest, RpcAlmacenamientoYRegistro) {
  // The function gets the parsed body as its parameters, and its returned Json becomes the whole
  // response: 2 and 3 give the body 5.
  nube.registrarRpc("sumar", [](const Json& p, const Solicitud&) {
    return RespuestaRpc{200, p.value("p_a", 0) + p.value("p_b", 0)};
  });
  auto r = cli->Post("/rest/v1/rpc/sumar?x=1", anon(), R"({"p_a":2,"p_b":3})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "5");
  EXPECT_EQ(cli->Post("/rest/v1/rpc/no_existe", anon(), "{}", "application/json")->status, 404);

  nube.ponerObjeto("logos", "empresa/logo.png", "PNG", "image/png");
  // No headers are sent here: objects under the public path are served without a key.
  auto o = cli->Get("/storage/v1/object/public/logos/empresa/logo.png");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->status, 200);
  EXPECT_EQ(o->body, "PNG");
  EXPECT_EQ(cli->Get("/storage/v1/object/public/logos/otro.png")->status, 404);

  // The log is searched by path without the query, which is kept apart and without its question
  // mark. Header names are found whatever their case.
  auto rpc = nube.solicitudes("POST", "/rest/v1/rpc/sumar");
  ASSERT_EQ(rpc.size(), 1u);
  EXPECT_EQ(rpc[0].consulta, "x=1");
  EXPECT_EQ(rpc[0].cabecera("APIKEY"), nube.clave());
  EXPECT_EQ(rpc[0].json()["p_a"], 2);
  // Two function calls and two object reads make four, so requests answered with 404 are logged
  // too.
  EXPECT_EQ(nube.solicitudes().size(), 4u);
  nube.limpiarSolicitudes();
  EXPECT_TRUE(nube.solicitudes().empty());
}

// A planted fault replaces the normal answer for its method and path, and veces counts down with
// each request it catches: two requests fail here and the third reaches the data again.
TEST_F(NubeLocalTest, FallasPorRuta) {
  nube.fallar("GET", "/rest/v1/productos", Falla{.estado = 503, .cuerpo = "caído", .veces = 2});
  EXPECT_EQ(cli->Get("/rest/v1/productos", anon())->status, 503);
  EXPECT_EQ(cli->Get("/rest/v1/productos", anon())->body, "caído");
  EXPECT_EQ(cli->Get("/rest/v1/productos", anon())->status, 200);  // spent after two

  // Only the named method and path.
  nube.fallar("POST", "/rest/v1/rpc/x", Falla{.estado = 500});
  EXPECT_EQ(cli->Get("/rest/v1/productos", anon())->status, 200);

  // An empty method also catches a GET.
  nube.fallar("", "/rest/v1/productos", Falla{.cortarConexion = true});
  auto cortada = cli->Get("/rest/v1/productos", anon());
  // A cut connection may reach the client as no result or as a damaged one, so the check only
  // rules out a full 200 with a body.
  EXPECT_FALSE(cortada && cortada->status == 200 && !cortada->body.empty());
  // Removes the cut, so that the delay planted next is what the last request meets.
  nube.quitarFallas();

  // A delay longer than the client waits.
  nube.fallar("GET", "/rest/v1/productos", Falla{.demora = std::chrono::milliseconds(400), .veces = 1});
  httplib::Client impaciente(nube.url());
  // The arguments are seconds and microseconds, so this client waits 100 ms against a delay of 400
  // ms and must end with no response. It is a separate client, which leaves the timeouts of the
  // shared one alone.
  impaciente.set_read_timeout(0, 100000);
  EXPECT_FALSE(impaciente.Get("/rest/v1/productos", anon()));
}

}  // namespace
}  // namespace tarvo::nube_local
