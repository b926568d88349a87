// The stand-in's tips read and its row ranges: pages, bounds, the session
// behind p_master_key, and "Range: N-M" answered 206.
#include <gtest/gtest.h>
#include <httplib.h>

#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_propinas.h"
#include "tools/nube_local/semilla.h"

namespace tarvo::nube_local {
namespace {

// The tests share six invoices held by an in-process server and read back over HTTP: f0 to f4 in
// branch S1, one a day from 1 to 5 March, and one in S2. f4 has a tip of 0, so a tips read of S1
// holds four rows.
class PropinasNubeLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    registrarRpcPropinas(nube);
    for (int i = 0; i < 5; ++i)
      nube.insertar("ventas_facturas", Json{{"id", "f" + std::to_string(i)}, {"sede_id", "S1"}, {"estado_activo", true},
                                            {"propina", i == 4 ? 0 : 1}, {"total", 10},
                                            {"fecha_venta", "2026-03-0" + std::to_string(i + 1) + "T12:00:00-04:00"}});
    nube.insertar("ventas_facturas", Json{{"id", "otra"}, {"sede_id", "S2"}, {"estado_activo", true}, {"propina", 1},
                                          {"total", 1}, {"fecha_venta", "2026-03-01T12:00:00-04:00"}});
    // The payment hangs from f0, the oldest tip, so a read has to reach the last row to show it.
    nube.insertar("ventas_pagos", Json{{"id", "p"}, {"factura_id", "f0"}, {"tipo_pago", "Zelle"}, {"monto", 10}});
    cli = std::make_unique<httplib::Client>(nube.url());
    token = nube.emitirSesion("u").access_token;
  }

  // The publishable key fills both headers; the session travels in the body as p_master_key. A
  // refused call is answered 200 too, with ok false, so the status check here covers refusals as
  // well.
  Json rpc(Json cuerpo) {
    auto r = cli->Post("/rest/v1/rpc/pos_obtener_propinas_sede",
                       {{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.clave()}}, cuerpo.dump(),
                       "application/json");
    EXPECT_TRUE(r && r->status == 200);
    return r ? Json::parse(r->body) : Json();
  }

  static std::vector<std::string> ids(const Json& filas) {
    std::vector<std::string> v;
    for (const auto& f : filas) v.push_back(f["id"]);
    return v;
  }

  NubeLocal nube;
  std::unique_ptr<httplib::Client> cli;
  std::string token;
};

TEST_F(PropinasNubeLocal, LaFuncionPaginaYAcota) {
  EXPECT_EQ(std::count(token.begin(), token.end(), '.'), 2) << token;
  struct Caso {
    const char* nombre;
    Json cuerpo;
    std::vector<std::string> filas;
    bool mas;
  } casos[] = {
      {"todas, recientes primero", {{"p_sede_id", "S1"}, {"p_limit", 1000}, {"p_offset", 0}}, {"f3", "f2", "f1", "f0"}, false},
      {"una página de 2", {{"p_sede_id", "S1"}, {"p_limit", 2}, {"p_offset", 0}}, {"f3", "f2"}, true},
      {"la siguiente", {{"p_sede_id", "S1"}, {"p_limit", 2}, {"p_offset", 2}}, {"f1", "f0"}, false},
      // The bounds are instants: 01:00 UTC on 2 March is still 1 March in Caracas.
      {"entre dos instantes",
       {{"p_sede_id", "S1"}, {"p_limit", 1000}, {"p_offset", 0}, {"p_fecha_inicio", "2026-03-02T00:00:00-04:00"},
        {"p_fecha_fin", "2026-03-03T16:00:00Z"}},
       {"f2", "f1"}, false},
  };
  // With four rows, offset 0 and limit 2 leave two to come, while offset 2 and limit 2 end at the
  // fourth, so has_more turns false. In the last case the upper bound, 16:00 UTC, is 12:00 at
  // -04:00, the very instant of f2: the end is inclusive.
  for (auto& c : casos) {
    c.cuerpo["p_master_key"] = token;
    const Json r = rpc(c.cuerpo);
    EXPECT_EQ(r["ok"], true) << c.nombre;
    EXPECT_EQ(ids(r["rows"]), c.filas) << c.nombre;
    EXPECT_EQ(r["has_more"], c.mas) << c.nombre;
  }
  // Offset 3 skips f3, f2 and f1 and lands on f0, whose payments come nested in the row.
  const Json conPagos = rpc({{"p_sede_id", "S1"}, {"p_master_key", token}, {"p_limit", 1}, {"p_offset", 3}});
  EXPECT_EQ(conPagos["rows"][0]["ventas_pagos"][0]["tipo_pago"], "Zelle");

  // The token that opened the reads above must be refused once expired, just like an empty or an
  // unknown one.
  nube.expirarToken(token);
  for (const char* clave : {"", "no-es-sesion"}) {
    const Json r = rpc({{"p_sede_id", "S1"}, {"p_master_key", clave}});
    EXPECT_EQ(r["ok"], false) << clave;
    EXPECT_TRUE(r["rows"].empty()) << clave;
  }
  EXPECT_EQ(rpc({{"p_sede_id", "S1"}, {"p_master_key", token}})["ok"], false);
}

TEST_F(PropinasNubeLocal, UnRangoDeFilasSeContestaCon206) {
  struct Caso {
    const char* nombre;
    std::string consulta, rango;
    int estado;
    std::string contenido;
    std::vector<std::string> filas;
  } casos[] = {
      {"sin rango", "order=id", "", 200, "", {"f0", "f1", "f2", "f3", "f4", "otra"}},
      {"un rango", "order=id", "1-2", 206, "1-2/*", {"f1", "f2"}},
      {"el rango pasa del final", "order=id", "4-999", 206, "4-5/*", {"f4", "otra"}},
      {"nada en el rango", "order=id", "10-19", 206, "*/*", {}},
      {"limit y offset mandan", "order=id&limit=1&offset=0", "2-3", 206, "0-0/*", {"f0"}},
  };
  // Ordered by id, the six rows take positions 0 to 5, so 4-999 is cut to 4-5 and 10-19 selects
  // nothing yet still answers 206.
  for (const auto& c : casos) {
    httplib::Headers h{{"apikey", nube.clave()}};
    if (!c.rango.empty()) h.insert({{"Range-Unit", "items"}, {"Range", c.rango}});
    auto r = cli->Get("/rest/v1/ventas_facturas?" + c.consulta, h);
    ASSERT_TRUE(r) << c.nombre;
    EXPECT_EQ(r->status, c.estado) << c.nombre;
    // An absent header reads as an empty string, which is what the case without a range expects.
    EXPECT_EQ(r->get_header_value("Content-Range"), c.contenido) << c.nombre;
    EXPECT_EQ(ids(Json::parse(r->body)), c.filas) << c.nombre;
  }
}

TEST(SemillaFechasRelativas, HoyYAyerSonDelDiaDeArranque) {
  NubeLocal nube;
  ASSERT_TRUE(cargarSemilla(nube, Json{{"tablas", {{"t", {{{"id", "a"}, {"f", "@hoy 10:30"}, {"g", "@ayer 21:05"},
                                                             {"h", "@hoy tarde"}}}}}}})
                  .has_value());
  const Json f = nube.filas("t")[0];
  const std::string hoy = f["f"], ayer = f["g"];
  EXPECT_TRUE(hoy.ends_with("T10:30:00-04:00")) << hoy;
  EXPECT_TRUE(ayer.ends_with("T21:05:00-04:00")) << ayer;
  // Date 10, the T, time 8 and offset 6 make 25 characters.
  EXPECT_EQ(hoy.size(), 25u);
  // Dates written year first sort as text in calendar order.
  EXPECT_LT(ayer.substr(0, 10), hoy.substr(0, 10));
  // A mark without a readable time stays as it was written.
  EXPECT_EQ(f["h"], "@hoy tarde");
}

}  // namespace
}  // namespace tarvo::nube_local
