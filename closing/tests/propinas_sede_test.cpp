// The branch's tipped sales from the cloud stand-in: the function, its
// REST fallback, their paging and renewals, and the records they give.
#include <gtest/gtest.h>

#include <functional>

#include "closing/propinas/fuentes.h"
#include "closing/tests/propinas_entorno.h"
#include "platform/texto.h"

namespace tarvo::closing {
namespace {

using nube_local::Falla;
using nube_local::Json;
using nube_local::RespuestaRpc;

constexpr const char* kRutaRpc = "/rest/v1/rpc/pos_obtener_propinas_sede";
constexpr const char* kRutaRest = "/rest/v1/ventas_facturas";

// Usable in two ways: as the fixture of the TEST_F cases and as a plain object that the table test
// creates for each case. The empty TestBody makes it concrete, and the using lines open the
// protected members to the case functions, which work through a reference.
class LecturaSede : public pruebas::EntornoPropinas {
 public:
  void TestBody() override {}
  using EntornoPropinas::SetUp;
  using EntornoPropinas::ajuste;
  using EntornoPropinas::app;
  using EntornoPropinas::conectar;
  using EntornoPropinas::nube;
  // Reads the settings at the moment of the call, so call it after the changes a test makes.
  ConfigLocal cfg() {
    auto c = GetConfig(app);
    EXPECT_TRUE(c);
    return c ? *c : ConfigLocal{};
  }
  void facturas(int n) {
    // Starting at 10000 keeps all ids the same length, so text order equals numeric order. The
    // invoices share one date, which leaves the id to order them across pages.
    for (int i = 0; i < n; ++i) facturaNube({{"id", "f" + std::to_string(10000 + i)}});
  }
  void responderRpc(Json respuesta) {
    nube.registrarRpc("pos_obtener_propinas_sede",
                      [respuesta](const Json&, const nube_local::Solicitud&) { return RespuestaRpc{200, respuesta}; });
  }
};

// Each case counts requests as well as rows, since the number of requests is what shows paging and
// renewal. REST has no mark for the last page: 1999 rows end on the short second page, while
// exactly 1000 need a second, empty one. The function reports whether more rows remain, so 1001
// rows take two calls.
TEST(PropinasSede, LecturasRenovacionesYPaginas) {
  struct Caso {
    const char* nombre;
    std::function<void(LecturaSede&)> preparar;
    char via;              // 's' the whole source, 'r' the function alone, 'p' the REST read alone
    std::string esperado;  // the origin, or the error
    // Requests that failed are counted too, so one renewed 401 makes two.
    std::size_t filas, rpcs, rests;
  } casos[] = {
      {"sede-default", [](LecturaSede& t) { t.conectar(); t.ajuste("sede_id", "sede-default"); }, 's',
       "terminal sin vinculación nube", 0, 0, 0},
      {"sin credencial", [](LecturaSede&) {}, 's', "terminal sin vinculación nube", 0, 0, 0},
      {"la función sirve", [](LecturaSede& t) { t.conectar(); t.facturas(3); }, 's', "sede_rpc", 3, 1, 0},
      {"credencial que no es de sesión: 401 sin renovar",
       [](LecturaSede& t) {
         // A plain key is not a session token, so its 401 is final: one request and the server's
         // body in the error.
         ASSERT_TRUE(SetMasterKey(t.app, "clave-plana").has_value());
         t.nube.fallar("POST", kRutaRpc, Falla{.estado = 401, .cuerpo = R"({"message":"no"})"});
       },
       'r', R"(rpc status 401: {"message":"no"})", 0, 1, 0},
      {"y luego la lectura REST, con la clave como portador",
       [](LecturaSede& t) {
         ASSERT_TRUE(SetMasterKey(t.app, "clave-plana").has_value());
         // The same refusal seen from the whole source: it moves on to REST, and no invoices are
         // stored, so success comes with zero rows.
         t.nube.fallar("POST", kRutaRpc, Falla{.estado = 401, .cuerpo = "{}"});
       },
       's', "sede_rest", 0, 1, 1},
      {"ok false",
       [](LecturaSede& t) {
         t.conectar();
         // The function can refuse inside a 200 answer; "ok" decides, not the HTTP status.
         t.responderRpc({{"ok", false}, {"error", "sin permiso"}, {"rows", Json::array()}, {"has_more", false}});
       },
       'r', "rpc error: sin permiso", 0, 1, 0},
      {"ok false: sirve REST",
       [](LecturaSede& t) {
         t.conectar();
         t.facturas(2);
         t.responderRpc({{"ok", false}, {"error", "x"}});
       },
       's', "sede_rest", 2, 1, 1},
      {"has_more con página vacía termina",
       [](LecturaSede& t) {
         t.conectar();
         // This answer promises more for ever, so the reader has to stop on an empty page or it
         // would loop without end.
         t.responderRpc({{"ok", true}, {"rows", Json::array()}, {"has_more", true}});
       },
       'r', "", 0, 1, 0},
      {"la función pagina", [](LecturaSede& t) { t.conectar(); t.facturas(1001); }, 'r', "", 1001, 2, 0},
      {"páginas REST de 1000 y 999", [](LecturaSede& t) { t.conectar(); t.facturas(1999); }, 'p', "", 1999, 0, 2},
      {"una página REST de 1000 pide otra", [](LecturaSede& t) { t.conectar(); t.facturas(1000); }, 'p', "", 1000,
       0, 2},
      {"REST: un 401 renovado una vez",
       [](LecturaSede& t) {
         t.conectar();
         t.facturas(1);
         // Failing once lets the retry through with the renewed session: two requests, one row.
         t.nube.fallar("GET", kRutaRest, Falla{.estado = 401, .cuerpo = "{}", .veces = 1});
       },
       'p', "", 1, 0, 2},
      {"REST: la renovación falla",
       [](LecturaSede& t) {
         // No refresh token was stored, so renewal is impossible and the read ends after its
         // single request.
         t.conectar(false);
         t.nube.fallar("GET", kRutaRest, Falla{.estado = 401, .cuerpo = "{}"});
       },
       'p', "rest unauthorized", 0, 0, 1},
      {"función: un 401 renovado una vez",
       [](LecturaSede& t) {
         t.conectar();
         t.facturas(1);
         // The function renews in the same way as REST: the first call gets the 401 and the second
         // brings the row.
         t.nube.fallar("POST", kRutaRpc, Falla{.estado = 401, .cuerpo = "{}", .veces = 1});
       },
       'r', "", 1, 2, 0},
      {"función: la renovación falla",
       [](LecturaSede& t) {
         // The same lack of a refresh token gives a different error here than on the REST road.
         t.conectar(false);
         t.nube.fallar("POST", kRutaRpc, Falla{.estado = 401, .cuerpo = "{}"});
       },
       'r', "sesión expirada", 0, 1, 0},
      {"la tercera página REST falla: nada",
       [](LecturaSede& t) {
         t.conectar();
         // Pages of 1000, 1000 and 500. The failure falls on the last, and the 2000 rows already
         // read must not come back as if they were the full list.
         t.facturas(2500);
         // Without a status the rule lets the request through and just runs its hook. The hook
         // sets up the 500 on the second arrival, so that the third request meets it. The counter
         // is shared because the hook may be copied, and each copy must count on the same number.
         t.nube.fallar("GET", kRutaRest, Falla{.veces = 2, .alLlegar = [&t, n = std::make_shared<int>(0)] {
                                                 if (++*n == 2)
                                                   t.nube.fallar("GET", kRutaRest, Falla{.estado = 500, .veces = 1});
                                               }});
       },
       'p', "rest status 500", 0, 0, 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new fixture for each case gives it its own database, server and request log, so counts
    // start at zero.
    auto escenario = std::make_unique<LecturaSede>();
    LecturaSede& t = *escenario;
    // The test framework runs SetUp just for its own fixtures; an object made by hand needs the
    // call.
    t.SetUp();
    c.preparar(t);
    App& app = t.app;
    auto& nube = t.nube;
    // Taken after the case's preparation, which may change the branch or the credential.
    const ConfigLocal config = t.cfg();
    std::string token = recortar(config.master_key);
    http::Cliente cliente(std::chrono::seconds(12));
    std::string obtenido;
    std::size_t filas = 0;
    // The whole source takes its token from the settings and chooses the road itself. The single
    // reads are given the client, the token and whether it is a session, with empty limits meaning
    // no dates.
    if (c.via == 's') {
      auto r = obtenerPropinasSedePaginado(app, "", "", "", "", 40, config);
      obtenido = r ? r->origen : r.error().mensaje;
      filas = r ? r->facturas.size() : 0;
    } else {
      auto r = c.via == 'r' ? fetchPropinasViaRPC(app, cliente, token, esTokenSesion(token), {}, config)
                            : fetchPropinasViaRESTPaginado(app, cliente, token, esTokenSesion(token), {}, config);
      // Success leaves the text empty, so an empty expected value in the table means that the read
      // must succeed.
      obtenido = r ? "" : r.error().mensaje;
      filas = r ? r->size() : 0;
    }
    EXPECT_EQ(obtenido, c.esperado);
    EXPECT_EQ(filas, c.filas);
    EXPECT_EQ(nube.solicitudes("POST", kRutaRpc).size(), c.rpcs);
    EXPECT_EQ(nube.solicitudes("GET", kRutaRest).size(), c.rests);
  }
}

TEST_F(LecturaSede, PeticionesExactas) {
  const std::string token = conectar();
  // The "&" and the blank have to be escaped in the REST address but stay as they are in the
  // function's JSON body.
  ajuste("sede_id", "S&1");
  ajuste("empresa_id", "E 1");
  const ConfigLocal config = cfg();
  http::Cliente cliente(std::chrono::seconds(12));
  // A separate copy goes to the reads, which can replace the token on renewal; the original stays
  // for the comparisons.
  std::string t = token;
  const LimitesFecha l = limitesFechaPropinas("2026-03-01", "2026-03-02", "America/Caracas");
  ASSERT_TRUE(fetchPropinasViaRPC(app, cliente, t, true, l, config));
  ASSERT_TRUE(fetchPropinasViaRPC(app, cliente, t, true, {}, config));
  auto rpcs = nube.solicitudes("POST", kRutaRpc);
  ASSERT_EQ(rpcs.size(), 2u);
  // Compared as text, so the order of the keys counts. The end bound is the last millisecond of
  // its day, which keeps the whole of 2 March in.
  EXPECT_EQ(rpcs[0].cuerpo, R"({"p_sede_id":"S&1","p_master_key":")" + token +
                                R"(","p_limit":1000,"p_offset":0,"p_fecha_inicio":"2026-03-01T00:00:00-04:00",)"
                                R"("p_fecha_fin":"2026-03-02T23:59:59.999-04:00"})");
  // Without limits the two date keys are left out, not sent as null or empty.
  EXPECT_EQ(rpcs[1].cuerpo, R"({"p_sede_id":"S&1","p_master_key":")" + token + R"(","p_limit":1000,"p_offset":0})");
  EXPECT_EQ(rpcs[0].cabecera("Authorization"), "Bearer " + token);
  EXPECT_EQ(rpcs[0].cabecera("Content-Type"), "application/json");

  ASSERT_TRUE(fetchPropinasViaRESTPaginado(app, cliente, t, true, l, config));
  auto rest = nube.solicitudes("GET", kRutaRest);
  // No invoice is stored, and an empty page is shorter than 1000, so there is no second request.
  ASSERT_EQ(rest.size(), 1u);
  // The date filter appears twice, once for each bound, and both apply. The id after the date in
  // the order settles equal dates; without it rows could repeat or be missed between pages.
  EXPECT_EQ(rest[0].consulta,
            "select=id,id_pos,numero_documento,numero_orden,fecha_venta,cliente_nombre,cajero_nombre,usuario_id,"
            "mesero_nombre,total,descuento,propina,tipo_documento,ventas_pagos(id,tipo_pago,monto,tasa_cambio)"
            "&sede_id=eq.S%261&estado_activo=is.true&propina=gt.0&total=gte.0&empresa_id=eq.E%201"
            "&fecha_venta=gte.2026-03-01T00%3A00%3A00-04%3A00&fecha_venta=lte.2026-03-02T23%3A59%3A59.999-04%3A00"
            "&order=fecha_venta.desc,id.desc&limit=1000&offset=0");
  EXPECT_EQ(rest[0].cabecera("Range-Unit"), "items");
  // The range names the same rows as limit 1000 and offset 0, counted from zero and with both ends
  // included.
  EXPECT_EQ(rest[0].cabecera("Range"), "0-999");
  EXPECT_EQ(rest[0].cabecera("Authorization"), "Bearer " + token);

  // Each bound carries the offset of its own season.
  const LimitesFecha julio = limitesFechaPropinas("2026-07-01", "2026-07-31", "America/New_York");
  EXPECT_EQ(julio.inicio, "2026-07-01T00:00:00-04:00");
  EXPECT_EQ(julio.fin, "2026-07-31T23:59:59.999-04:00");
  const LimitesFecha cambio = limitesFechaPropinas("2026-02-01", "2026-07-01", "America/New_York");
  // In New York February is five hours behind UTC and July four, so one offset for both bounds
  // would shift one of them by an hour.
  EXPECT_EQ(cambio.inicio, "2026-02-01T00:00:00-05:00");
  EXPECT_EQ(cambio.fin, "2026-07-01T23:59:59.999-04:00");
  // One blank or unreadable date drops both bounds; there is no half-open range.
  EXPECT_FALSE(limitesFechaPropinas("2026-07-01", " ", "America/New_York").conFechas());
  EXPECT_FALSE(limitesFechaPropinas("julio", "2026-07-01", "America/New_York").conFechas());
}

// A credential that is no session token (a plain key, or dots around
// empty parts) never goes out as the bearer, and its 401 is not renewed,
// on either road.
TEST_F(LecturaSede, UnaCredencialQueNoEsDeSesionNoEsElPortador) {
  for (const std::string credencial : {"clave-plana", "a..b", ".a.b", "a.b."}) {
    SCOPED_TRACE(credencial);
    // A session token needs three parts parted by dots, none of them empty.
    EXPECT_FALSE(esTokenSesion(credencial));
    ASSERT_TRUE(SetMasterKey(app, credencial).has_value());
    // A valid refresh token is on hand, so the absence of a renewal below is a decision and not a
    // lack of means.
    ASSERT_TRUE(guardarRefreshToken(app, nube.emitirSesion("perfil-1").refresh_token).has_value());
    // The log would otherwise keep the previous credential's requests and spoil the count of one.
    nube.limpiarSolicitudes();
    nube.fallar("GET", kRutaRest, Falla{.estado = 401, .cuerpo = "{}"});
    const ConfigLocal config = cfg();
    std::string token = recortar(config.master_key);
    http::Cliente cliente(std::chrono::seconds(12));
    auto r = fetchPropinasViaRESTPaginado(app, cliente, token, esTokenSesion(token), {}, config);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje, "rest unauthorized");
    const auto rest = nube.solicitudes("GET", kRutaRest);
    ASSERT_EQ(rest.size(), 1u);
    // The public key of the settings takes the bearer's place, and the credential itself stays out
    // of this header.
    EXPECT_EQ(rest[0].cabecera("Authorization"), "Bearer " + recortar(config.supabase_key));
    EXPECT_TRUE(nube.solicitudes("POST", "/auth/v1/token").empty());
    // The read must leave the caller's token as it was, since nothing was renewed.
    EXPECT_EQ(token, credencial);
    // The 401 rule would otherwise remain for the next credential, next to the one that round
    // adds.
    nube.quitarFallas();
  }
  EXPECT_TRUE(esTokenSesion("a.b.c"));
}

TEST_F(LecturaSede, RegistrosDeLaNube) {
  conectar();
  // These local orders lend their rate to the cloud sales that refer to them, and mark those sales
  // as local.
  pedido({.id = "L1", .tasa = 40});
  pedido({.id = "L2", .tasa = 41});
  // The rate comes from the payments: the 0 of the first is passed over and 36.5 is taken. Cash
  // paid 10 of 40, so it gets 0.25 of the tip of 1.
  facturaNube({{"id", "n1"}, {"cliente_nombre", " Ana "}, {"cajero_nombre", " Pedro "}, {"usuario_id", "u9"},
               {"fecha_venta", "2026-03-01T18:00:00+00:00"}},
              {{{"tipo_pago", " Efectivo USD "}, {"monto", 10}, {"tasa_cambio", 0}},
               {{"tipo_pago", "Zelle"}, {"monto", 30}, {"tasa_cambio", 36.5}}});
  // Linked to the local order by id_pos. There is no customer name, so the order number "Mesa 3"
  // is shown.
  facturaNube({{"id", "n2"}, {"id_pos", "L1"}, {"numero_orden", "Mesa 3"}, {"fecha_venta", "2026-03-01T17:00:00+00:00"}});
  // With id_pos blank the invoice's own id is matched against the local orders, which gives it the
  // rate 41.
  facturaNube({{"id", "L2"}, {"id_pos", ""}, {"fecha_venta", "2026-03-01T16:00:00+00:00"}});
  // No payments and no local order, so the rate falls back to the effective one. The cashier's
  // name is the active user's.
  facturaNube({{"id", "n4"}, {"fecha_venta", "2026-03-01T15:00:00+00:00"}, {"cajero_nombre", "Marta"}});
  // From here on each invoice breaks one rule: a negative total, two excluded types, another
  // branch and an inactive record.
  facturaNube({{"id", "negativa"}, {"total", -3}});
  facturaNube({{"id", "nota"}, {"tipo_documento", "NOTA_CREDITO"}});
  facturaNube({{"id", "anulacion"}, {"tipo_documento", "Anulacion"}});
  facturaNube({{"id", "otra-sede"}, {"sede_id", "S2"}});
  facturaNube({{"id", "inactiva"}, {"estado_activo", false}});

  app.fijarCurrentUserID("u1");
  auto r = llamar("ObtenerPropinasCaja", {"sede", "", ""});
  ASSERT_TRUE(r) << r.error().mensaje;
  EXPECT_EQ((*r)["origen"], "sede_rpc");
  const Json& f = (*r)["facturas"];
  // The four valid invoices come newest first, from 18:00 down to 15:00, so the positions below
  // are fixed.
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0]["id"], "n1");
  EXPECT_EQ(f[0]["tasa_bcv"], 36.5);
  EXPECT_EQ(f[0]["nombre_eventual"], "Ana");
  EXPECT_EQ(f[0]["cajero"], "Pedro");
  EXPECT_EQ(f[0]["metodos_pago"], Json({"Efectivo USD", "Zelle"}));
  EXPECT_EQ(f[0]["propina_efectivo_usd"], 0.25);
  EXPECT_EQ(f[0]["es_local"], false);
  EXPECT_EQ(f[1]["tasa_bcv"], 40.0);
  EXPECT_EQ(f[1]["nombre_eventual"], "Mesa 3");
  EXPECT_EQ(f[1]["es_local"], true);
  EXPECT_EQ(f[2]["tasa_bcv"], 41.0);
  EXPECT_EQ(f[2]["nombre_eventual"], "Venta Rápida");
  EXPECT_EQ(f[2]["cajero"], "Cajero");
  EXPECT_EQ(f[2]["es_local"], true);
  EXPECT_EQ(f[3]["tasa_bcv"], 40.0);  // the effective rate, 39 + 1
  EXPECT_EQ(f[3]["es_mi_usuario"], true);  // by the name
  EXPECT_EQ(f[3]["es_local"], false);
}

TEST_F(LecturaSede, SinNubeElRespaldoLocalConSuAdvertencia) {
  conectar();
  pedido({.id = "L1"});
  // Stopped after the credential is stored: the terminal is linked, and it is the connection that
  // fails.
  nube.detener();
  auto r = llamar("ObtenerPropinasCaja", {"sede", "2026-03-01", "2026-03-01"});
  ASSERT_TRUE(r) << r.error().mensaje;
  EXPECT_EQ((*r)["origen"], "local_fallback");
  EXPECT_EQ((*r)["advertencia"], kAdvertenciaRespaldoLocal);
  // The local order closed on 1 March, so it also passes the dates handed on to the fallback.
  EXPECT_EQ((*r)["cantidad_facturas"], 1);
}

}  // namespace
}  // namespace tarvo::closing
