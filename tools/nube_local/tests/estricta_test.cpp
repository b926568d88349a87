// The stand-in keeps what the cloud keeps: a sale's credit and balance, a
// debt payment once, a keyless row per POST, no payment of an invoice it
// does not hold, its data across a kill.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>

#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_deudas.h"
#include "tools/nube_local/rpc_ventas.h"
#include "tools/nube_local/tablas_mesero.h"

namespace tarvo::nube_local {
namespace {

// Builds the document a till sends for one sale. The line's id derives from the sale's (`v1` gives
// `v1-l1`), so building the same sale twice repeats it.
Json venta(const std::string& idPos, const Json& pagos, double debe) {
  Json doc{{"factura", {{"id_pos", idPos}, {"sede_id", "s1"}, {"total", 10}}},
           {"detalles", Json::array({{{"id_pos", idPos + "-l1"}, {"producto_id_pos", "p1"}, {"cantidad", 1}}})},
           {"pagos", pagos}};
  // Without a debt the `credito` key is left out altogether, which is how a later version of a
  // sale can drop the credit of an earlier one.
  if (debe > 0) doc["credito"] = {{"monto_adeudado", debe}, {"nombre_cliente", "Ana"}};
  return doc;
}

class VentaEstrictaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.insertar("sedes", Json{{"id", "s1"}, {"empresa_id", "e1"}});
    crearTablasMesero(nube);
    registrarRpcVentas(nube);
    registrarRpcDeudas(nube);
  }
  // Posts `p` as the function's named arguments. An outcome other than 200 fails the test here, so
  // callers look just at the returned JSON.
  Json llamar(const std::string& funcion, const Json& p) {
    httplib::Client c(nube.url());
    auto r = c.Post("/rest/v1/rpc/" + funcion, cabeceras(), p.dump(), "application/json");
    EXPECT_TRUE(r);
    if (!r) return nullptr;
    EXPECT_EQ(r->status, 200) << r->body;
    return Json::parse(r->body, nullptr, false);
  }
  httplib::Headers cabeceras() const { return {{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.clave()}}; }
  // Finds the invoice by the till's id and returns a copy, so a caller has to ask again after
  // every call to see the new balance; null when there is none.
  Json factura(const std::string& idPos) {
    for (const auto& f : nube.filas("ventas_facturas"))
      if (f.value("id_pos", "") == idPos) return f;
    return nullptr;
  }
  // `pago` travels as the idempotency key: sending the same one again stands for a retry of the
  // same payment, not a second payment.
  Json abonar(const std::string& facturaId, const std::string& pago, double monto) {
    return llamar("registrar_abono_seguro", {{"p_empresa_id", "e1"}, {"p_factura_id", facturaId}, {"p_monto_usd", monto},
                                             {"p_metodo_pago", "EFECTIVO"}, {"p_idempotency_key", pago}});
  }
  NubeLocal nube;
};

// Follows one sale through its debt payments, a repeat of one of them, and two later versions of
// its document.
TEST_F(VentaEstrictaTest, ElCreditoDaElSaldoYCadaAbonoLoBajaUnaVez) {
  const Json pagos = Json::array({{{"id_pos", "pg1"}, {"tipo_pago", "EFECTIVO"}, {"monto", 2}}});
  const Json doc = venta("v1", pagos, 8);
  ASSERT_EQ(llamar("upsert_venta_pos", {{"p_payload", doc}})["ok"], true);
  Json f = factura("v1");
  EXPECT_EQ(f["saldo_pendiente"], 8.0);
  // The state is 2 while there is a balance and 1 once nothing is owed, as the checks further down
  // show.
  EXPECT_EQ(f["estado_pago"], 2);
  EXPECT_EQ(f["credito"]["monto_adeudado"], 8);
  const std::string id = f["id"];

  struct Paso {
    const char* nombre;
    const char* pago;
    double monto;
    // From 8, the payment of 3 leaves 5 and its repeat changes nothing. The last one pays 5.5
    // against 5 and the balance stops at 0 instead of going to -0.5.
    double saldo;  // after it
  } pasos[] = {{"abono", "a1", 3, 5}, {"el mismo abono otra vez", "a1", 3, 5}, {"otro abono", "a2", 5.5, 0}};
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.nombre);
    const Json r = abonar(id, p.pago, p.monto);
    // The repeated payment must also answer ok, so that a till which lost the first answer can
    // take the retry as done.
    EXPECT_EQ(r["ok"], true) << r;
    EXPECT_EQ(factura("v1")["saldo_pendiente"], p.saldo);
  }
  EXPECT_EQ(factura("v1")["estado_pago"], 1);

  EXPECT_EQ(nube.filas("ventas_pagos").size(), 3u);  // the sale's and two debt payments

  // The sale sent again is the document again: one invoice, its lines and
  // payments as the document has them (the debt payments go, as the
  // cloud's function does) and the balance its credit gives.
  ASSERT_EQ(llamar("upsert_venta_pos", {{"p_payload", doc}})["ok"], true);
  // Back to 8 although it had been paid down to 0: the balance is set from the document's credit,
  // not carried over from the stored invoice.
  EXPECT_EQ(factura("v1")["saldo_pendiente"], 8.0);
  // The invoice keeps the id it was first given, so rows that refer to it still find it.
  EXPECT_EQ(factura("v1")["id"], id);
  EXPECT_EQ(nube.filas("ventas_facturas").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_detalles").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_pagos").size(), 1u);

  // Rebuilt with other ids and no debt, it is still one sale.
  ASSERT_EQ(llamar("upsert_venta_pos", {{"p_payload", venta("v1", Json::array({{{"id_pos", "pg9"}, {"monto", 10}}}), 0)}})["ok"], true);
  ASSERT_EQ(nube.filas("ventas_pagos").size(), 1u);
  // `pg1` is gone and not merged with: the document's payments replace the stored ones, and the
  // row's id is the payment's `id_pos`.
  EXPECT_EQ(nube.filas("ventas_pagos")[0]["id"], "pg9");
  EXPECT_EQ(nube.filas("ventas_facturas").size(), 1u);
  EXPECT_EQ(factura("v1")["saldo_pendiente"], 0.0);
  // The credit of the earlier version must not outlive a document that has none.
  EXPECT_FALSE(factura("v1").contains("credito"));

  // A sale paid in full owes nothing.
  ASSERT_EQ(llamar("upsert_venta_pos", {{"p_payload", venta("v2", pagos, 0)}})["ok"], true);
  // The balance follows the credit alone: these payments add up to 2 of a total of 10, yet with no
  // `credito` the invoice owes 0 and its state is 1.
  EXPECT_EQ(factura("v2")["saldo_pendiente"], 0.0);
  EXPECT_EQ(factura("v2")["estado_pago"], 1);
}

// Merging duplicates works on the table's key. These bodies bring `id_pos` but no `id`, so there
// is nothing to merge on and two equal posts leave two rows.
TEST_F(VentaEstrictaTest, UnaFilaSinClaveEsOtraFilaEnCadaPost) {
  nube.crearTabla("ventas_pagos");
  // The payments below name this invoice; without it they would be refused with 409.
  nube.insertar("ventas_facturas", Json{{"id", "f1"}});
  httplib::Client c(nube.url());
  auto h = cabeceras();
  h.emplace("Prefer", "resolution=merge-duplicates,return=minimal");
  const Json pago{{"factura_id", "f1"}, {"id_pos", "a1"}, {"monto", 3}};
  const Json delivery{{"id_pos", "d1"}, {"sede_id", "s1"}, {"estado_delivery", "PENDIENTE"}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(c.Post("/rest/v1/ventas_pagos", h, pago.dump(), "application/json")->status, 201);
    EXPECT_EQ(c.Post("/rest/v1/delivery_asignaciones_preventivas", h, delivery.dump(), "application/json")->status, 201);
  }
  EXPECT_EQ(nube.filas("ventas_pagos").size(), 2u);
  EXPECT_EQ(nube.filas("delivery_asignaciones_preventivas").size(), 2u);
}

// A payment hangs from an invoice the cloud holds: one naming another is
// refused whole, batch and all, as the database's reference refuses it.
TEST_F(VentaEstrictaTest, UnPagoDeUnaFacturaQueNoEstaSeRechaza) {
  nube.crearTabla("ventas_pagos");
  nube.insertar("ventas_facturas", Json{{"id", "f1"}});
  httplib::Client c(nube.url());
  const Json bueno{{"factura_id", "f1"}, {"id_pos", "a1"}, {"monto", 3}};
  const Json huerfano{{"factura_id", "f-ninguna"}, {"id_pos", "a2"}, {"monto", 4}};
  struct Caso {
    const char* nombre;
    std::string metodo, ruta;
    Json cuerpo;
  };
  const Caso casos[] = {
      {"un pago", "POST", "/rest/v1/ventas_pagos", huerfano},
      {"un lote con uno huérfano", "POST", "/rest/v1/ventas_pagos", Json::array({bueno, huerfano})},
      {"un pago llevado a otra factura", "PATCH", "/rest/v1/ventas_pagos?id_pos=eq.a0", Json{{"factura_id", "f-ninguna"}}},
  };
  // The one payment already stored. The PATCH case finds it by `id_pos`, and the checks in the
  // loop expect it to remain alone and unchanged after every refusal.
  nube.insertar("ventas_pagos", Json{{"id", "p0"}, {"factura_id", "f1"}, {"id_pos", "a0"}});
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    auto r = caso.metodo == "POST" ? c.Post(caso.ruta, cabeceras(), caso.cuerpo.dump(), "application/json")
                                   : c.Patch(caso.ruta, cabeceras(), caso.cuerpo.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 409);
    const Json e = Json::parse(r->body, nullptr, false);
    // PostgreSQL's code for a foreign key violation.
    EXPECT_EQ(e.value("code", ""), "23503") << r->body;
    EXPECT_EQ(e.value("details", ""), "Key (factura_id)=(f-ninguna) is not present in table \"ventas_facturas\".");
    // In the batch case this also shows that `bueno`, valid by itself, was not kept when its
    // neighbour was refused.
    ASSERT_EQ(nube.filas("ventas_pagos").size(), 1u);
    EXPECT_EQ(nube.filas("ventas_pagos")[0]["factura_id"], "f1");
  }
  // The same row goes in once it is sent alone, so it was the batch that kept it out.
  EXPECT_EQ(c.Post("/rest/v1/ventas_pagos", cabeceras(), bueno.dump(), "application/json")->status, 201);
  EXPECT_EQ(nube.filas("ventas_pagos").size(), 2u);
}

// The public key writes other tables in these tests, but for `perfiles` it gets 401 on change,
// insert and delete; otherwise its holder could raise a role.
TEST_F(VentaEstrictaTest, LaClavePublicaNoEscribePerfiles) {
  nube.insertar("perfiles", Json{{"id", "u1"}, {"empresa_id", "e1"}, {"rol", "cajero"}});
  httplib::Client c(nube.url());
  const Json cambio{{"empresa_id", "otra"}, {"rol", "admin"}};
  EXPECT_EQ(c.Patch("/rest/v1/perfiles?id=eq.u1", cabeceras(), cambio.dump(), "application/json")->status, 401);
  EXPECT_EQ(c.Post("/rest/v1/perfiles", cabeceras(), Json{{"id", "u2"}}.dump(), "application/json")->status, 401);
  EXPECT_EQ(c.Delete("/rest/v1/perfiles?id=eq.u1", cabeceras())->status, 401);
  ASSERT_EQ(nube.filas("perfiles").size(), 1u);
  EXPECT_EQ(nube.filas("perfiles")[0]["rol"], "cajero");
  // A signed-in session still may.
  const httplib::Headers sesion{{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.emitirSesion("u1").access_token}};
  // A PATCH that does not ask for the row back answers 204 with no body.
  EXPECT_EQ(c.Patch("/rest/v1/perfiles?id=eq.u1", sesion, R"({"nombre":"Ana"})", "application/json")->status, 204);
}

// The address and key the executable announces.
struct Anunciada {
  std::string url, clave;
};
// Waits for the `DEMO_PIN=` line before reading the output, then cuts the address and the key from
// their own lines.
Anunciada anunciada(pruebas::Proceso& p) {
  EXPECT_TRUE(p.esperarSalida("DEMO_PIN=", pruebas::Proceso::kEsperaHolgada)) << p.stderrTexto();
  const std::string out = p.stdoutTexto();
  // 13 is the length of `SUPABASE_URL=`, and of `SUPABASE_KEY=` too; the value runs from there to
  // the end of the line.
  const auto u = out.find("SUPABASE_URL=") + 13;
  const auto k = out.find("SUPABASE_KEY=") + 13;
  return {out.substr(u, out.find('\n', u) - u), out.substr(k, out.find('\n', k) - k)};
}

// Runs the real executable twice over one data file, with a SIGKILL between, and expects the
// answered writes, the session and a single copy of the seed.
TEST(DatosNubeLocal, UnKillNoPierdeLoContestadoYLaSemillaNoSeDuplica) {
  pruebas::CarpetaTemporal carpeta;
  const std::string datos = (carpeta.ruta() / "nube.sqlite").string();
  // Both runs use this same command line, seed included, so the second one meets a file that
  // already holds the seed. Port 0 lets the system choose, which is why each run's address is read
  // from its output.
  const std::vector<std::string> orden = {TARVO_NUBE_LOCAL, "--puerto", "0", "--clave", "clave-fija", "--semilla",
                                          TARVO_SEMILLA_DEMO, "--datos", datos};
  // Kept outside the block because the second run is compared with them.
  std::size_t sedes = 0;
  std::string token;
  {
    pruebas::Proceso p(orden, {}, carpeta.ruta().string());
    ASSERT_TRUE(p.inicio());
    const auto a = anunciada(p);
    httplib::Client c(a.url);
    auto login = c.Post("/auth/v1/token?grant_type=password", {{"apikey", a.clave}},
                        R"({"email":"admin@demo.tarvo","password":"TarvoDemo2026"})", "application/json");
    ASSERT_TRUE(login && login->status == 200);
    token = Json::parse(login->body)["access_token"];
    const httplib::Headers h{{"apikey", a.clave}, {"Authorization", "Bearer " + token}};
    sedes = Json::parse(c.Get("/rest/v1/sedes?select=id", h)->body).size();
    const std::string sede = Json::parse(c.Get("/rest/v1/sedes?select=id", h)->body)[0]["id"];
    Json doc = venta("kill-1", Json::array(), 7.5);
    // The sale has to name a branch of the seed in place of the `s1` that `venta` writes.
    doc["factura"]["sede_id"] = sede;
    auto r = c.Post("/rest/v1/rpc/upsert_venta_pos", h, Json{{"p_payload", doc}}.dump(), "application/json");
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "");
    ASSERT_EQ(c.Post("/rest/v1/clientes", h, R"({"id":"k-kill","nombre":"Tras el kill"})", "application/json")->status, 201);
    // SIGKILL cannot be caught, so no closing code runs: what the second run finds is what had
    // reached the file by itself. Waiting for the exit keeps two processes from holding that file
    // at once.
    p.senal(SIGKILL);
    p.esperar(std::chrono::seconds(20));
  }
  pruebas::Proceso p(orden, {}, carpeta.ruta().string());
  ASSERT_TRUE(p.inicio());
  const auto a = anunciada(p);
  httplib::Client c(a.url);
  // The session signed in before the kill is still live.
  const httplib::Headers h{{"apikey", a.clave}, {"Authorization", "Bearer " + token}};
  auto leer = [&](const std::string& ruta) {
    auto r = c.Get(ruta, h);
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "sin respuesta");
    return r ? Json::parse(r->body, nullptr, false) : Json();
  };
  // Loading the seed again as new rows would raise this count.
  EXPECT_EQ(leer("/rest/v1/sedes?select=id").size(), sedes);
  const Json f = leer("/rest/v1/ventas_facturas?id_pos=eq.kill-1&select=saldo_pendiente");
  ASSERT_EQ(f.size(), 1u) << f;
  EXPECT_EQ(f[0]["saldo_pendiente"], 7.5);
  EXPECT_EQ(leer("/rest/v1/clientes?id=eq.k-kill&select=nombre"), Json::parse(R"([{"nombre":"Tras el kill"}])"));
  p.senal(SIGTERM);
  // An ordinary stop, unlike the kill above, has to end with exit code 0.
  EXPECT_EQ(p.esperar(std::chrono::seconds(20)), 0);
}

}  // namespace
}  // namespace tarvo::nube_local
