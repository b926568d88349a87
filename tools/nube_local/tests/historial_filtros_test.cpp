// What the sales history asks of the stand-in: case-blind patterns and
// regular expressions, quoted values inside or=(...), and the embedded
// payments of a sale and product of a line.
#include <gtest/gtest.h>
#include <httplib.h>

#include "tools/nube_local/filtros.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_historial.h"

namespace tarvo::nube_local {
namespace {

// Reads the query and returns the ids of the chosen rows in row order. A query that cannot be read
// fails the test and gives an empty list, since EXPECT_TRUE alone would not stop the dereference.
std::vector<std::string> idsElegidos(const std::vector<Json>& filas, const std::string& consulta) {
  std::string error;
  auto c = interpretarConsulta(parametrosDeConsulta(consulta), error);
  EXPECT_TRUE(c) << consulta << ": " << error;
  std::vector<std::string> r;
  if (c)
    for (const auto& f : aplicar(filas, *c)) r.push_back(f.value("id", ""));
  return r;
}

TEST(FiltrosHistorialTest, IlikeImatchYComillasEnOr) {
  const std::vector<Json> filas = {
      {{"id", "v1"}, {"cliente_nombre", "José PÉREZ (hijo)"}, {"numero_orden", "ORD-7"}},
      {{"id", "v2"}, {"cliente_nombre", "Ana María"}, {"numero_orden", "ord,8"}},
      {{"id", "v3"}, {"cliente_nombre", "Pedro"}, {"numero_orden", nullptr}},
  };
  struct Caso {
    std::string consulta;
    std::vector<std::string> ids;
  };
  // Folding case must reach accented letters: ilike with pérez finds PÉREZ, while like with the
  // same pattern finds nothing. The null numero_orden of v3 matches no pattern. Operators ending
  // in imatch search anywhere in the text unless anchored, so m[aá]r[ií]a finds the second word of
  // Ana María, and ^ana finds it by its start.
  const std::vector<Caso> casos = {
      {"numero_orden=ilike.*ord*", {"v1", "v2"}},
      {"cliente_nombre=ilike.*pérez*", {"v1"}},
      {"cliente_nombre=like.*pérez*", {}},
      {"cliente_nombre=imatch.m[aá]r[ií]a", {"v2"}},
      {"cliente_nombre=imatch.^ana", {"v2"}},
      // A quoted operand holds its comma and parentheses; the pattern's \( stays one.
      {"or=(numero_orden.ilike.\"*d,8*\",cliente_nombre.eq.Nadie)", {"v2"}},
      {"or=(cliente_nombre.imatch.\"p[eéÉ]rez \\\\(hijo\\\\)\",id.eq.v3)", {"v1", "v3"}},
      {"or=(cliente_nombre.imatch.\"a\\\"b\",id.eq.v2)", {"v2"}},
  };
  for (const auto& c : casos) EXPECT_EQ(idsElegidos(filas, c.consulta), c.ids) << c.consulta;

  // Both must be refused when the query is read, before it meets a row: a regular expression with
  // an open group, and a value with parentheses inside or=(...) that lacks the quotes the cases
  // above use.
  std::string error;
  EXPECT_FALSE(interpretarConsulta(parametrosDeConsulta("cliente_nombre=imatch.(abierto"), error));
  EXPECT_FALSE(interpretarConsulta(parametrosDeConsulta("or=(cliente_nombre.imatch.Pérez (hijo))"), error));
}

// Runs a live server with small related tables. Sale f1 has two payments and f2 has none; line d1
// points at a real product and d2 at zz, which does not exist. These gaps let the tests see what
// an embed gives when nothing matches. The client is declared after the server, so it is destroyed
// first.
class IncrustadosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server must be up before its URL is handed to the client on the next line; the ASSERT
    // ends the setup if it did not start.
    ASSERT_TRUE(nube.iniciar().has_value());
    cli = std::make_unique<httplib::Client>(nube.url());
    nube.insertar("ventas_facturas", Json::array({{{"id", "f1"}, {"total", 10}}, {{"id", "f2"}, {"total", 5}}}));
    nube.insertar("ventas_pagos", Json::array({
                                      {{"id", "p1"}, {"factura_id", "f1"}, {"tipo_pago", "Efectivo"}, {"tasa_cambio", 1}},
                                      {{"id", "p2"}, {"factura_id", "f1"}, {"tipo_pago", "Pago Móvil"}, {"tasa_cambio", 41.2}},
                                  }));
    nube.insertar("productos", Json::array({{{"id", "pr1"}, {"nombre", "Café"}, {"precio", 2}}}));
    nube.insertar("ventas_detalles", Json::array({{{"id", "d1"}, {"factura_id", "f1"}, {"producto_id", "pr1"}},
                                                  {{"id", "d2"}, {"factura_id", "f1"}, {"producto_id", "zz"}}}));
  }

  // Sends the server's own key both as apikey and as bearer token.
  httplib::Result get(const std::string& ruta) {
    return cli->Get(ruta, {{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.clave()}});
  }

  NubeLocal nube;
  std::unique_ptr<httplib::Client> cli;
};

// The shape of an embed follows the direction of the link. Payments point at the sale, so the sale
// gets an array, empty for f2; a line points at its product, so it gets one object, or null for
// the unknown zz. The linking column need not be selected: the first query never asks for
// factura_id, yet the payments still land on the right sale.
TEST_F(IncrustadosTest, PagosDeLaVentaYProductoDeLaLinea) {
  auto r = get("/rest/v1/ventas_facturas?select=id,ventas_pagos(tipo_pago,tasa_cambio)&order=id.asc");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body),
            Json::parse(R"([{"id":"f1","ventas_pagos":[{"tipo_pago":"Efectivo","tasa_cambio":1},
                            {"tipo_pago":"Pago Móvil","tasa_cambio":41.2}]},{"id":"f2","ventas_pagos":[]}])"));

  r = get("/rest/v1/ventas_detalles?select=producto_id,productos(nombre)&factura_id=eq.f1");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body), Json::parse(R"([{"producto_id":"pr1","productos":{"nombre":"Café"}},
                                                   {"producto_id":"zz","productos":null}])"));

  // Embedding mesas in a sale is answered with 400 and not with a null or an empty list.
  r = get("/rest/v1/ventas_facturas?select=id,mesas(nombre)");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);

  // An invoice's customer, one object or null.
  nube.insertar("clientes", Json{{"id", "c1"}, {"nombre", "Ana"}, {"rif_cedula", "V-1"}, {"telefono", "0412"}});
  // Rows can be added while the server runs, and the next request sees them. Only f9 carries a
  // cliente_id, so f1 and f2 must show null.
  nube.insertar("ventas_facturas", Json{{"id", "f9"}, {"cliente_id", "c1"}});
  r = get("/rest/v1/ventas_facturas?select=id,clientes(nombre,rif_cedula)&order=id.asc");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body), Json::parse(R"([{"id":"f1","clientes":null},{"id":"f2","clientes":null},
                                                   {"id":"f9","clientes":{"nombre":"Ana","rif_cedula":"V-1"}}])"));
}

// The functions have to be registered before they are called. Both f3 and f4 match the search for
// ana whatever the case, and share the company, so it is the sede alone that leaves f4 out.
TEST_F(IncrustadosTest, FuncionesDeDemostracionDelHistorial) {
  registrarRpcHistorial(nube);
  nube.insertar("ventas_facturas", Json{{"id", "f3"}, {"empresa_id", "E"}, {"sede_id", "S"}, {"cliente_nombre", "José ANA"}});
  nube.insertar("ventas_facturas", Json{{"id", "f4"}, {"empresa_id", "E"}, {"sede_id", "otra"}, {"cliente_nombre", "Ana"}});
  const httplib::Headers h = {{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.clave()}};
  auto r = cli->Post("/rest/v1/rpc/buscar_historial_ventas_ids", h,
                     R"({"p_empresa_id":"E","p_sede_id":"S","p_busqueda":"ana","p_limit":100,"p_offset":0})",
                     "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body), Json::parse(R"([{"id":"f3"}])"));
  // Sale f1 has two lines and both must come back, even d2, whose product is missing: it takes the
  // name Producto where d1 takes Café. The size is asserted before the elements are indexed.
  r = cli->Post("/rest/v1/rpc/pos_obtener_detalles_venta", h, R"({"p_identificador":"f1"})", "application/json");
  ASSERT_TRUE(r);
  const Json j = Json::parse(r->body);
  EXPECT_EQ(j["ok"], true);
  ASSERT_EQ(j["detalles"].size(), 2u);
  EXPECT_EQ(j["detalles"][0]["nombre"], "Café");
  EXPECT_EQ(j["detalles"][1]["nombre"], "Producto");
  // An identifier that matches no sale gives exactly ok false, with no detalles key beside it.
  r = cli->Post("/rest/v1/rpc/pos_obtener_detalles_venta", h, R"({"p_identificador":"zz"})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body), Json::parse(R"({"ok":false})"));
}

}  // namespace
}  // namespace tarvo::nube_local
