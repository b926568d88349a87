// The branch's history from the cloud stand-in: the request, the rows, the
// rate of a cloud sale, and every way back to the local list.
#include <gtest/gtest.h>

#include "core/nube/empresa.h"
#include "pos/historial/nube_historial.h"
#include "pos/tests/historial_entorno.h"

namespace tarvo::pos {
namespace {

using nube_local::Falla;
using nube_local::Json;
using pruebas::VentaPrueba;

constexpr const char* kRutaFacturas = "/rest/v1/ventas_facturas";

class HistorialNube : public pruebas::EntornoHistorial {
 protected:
  void SetUp() override {
    EntornoHistorial::SetUp();
    // Exists only in the local database, so seeing this id in a result means the cloud answer was
    // not used.
    venta({.id = "local-1"});
    // Blank names, a null discount and two payments with different rates make this row exercise
    // the substitutions that FilasDeLaNube checks.
    ventaNube({{"id", "n1"}, {"id_pos", "x"}, {"numero_documento", "F-1"}, {"cliente_nombre", ""},
               {"numero_orden", "Mesa 4"}, {"cajero_nombre", ""}, {"mesero_nombre", "Luis"}, {"total", 12.5},
               {"descuento", nullptr}, {"propina", 1}, {"estado_activo", true},
               {"fecha_venta", "2026-04-10T16:00:00+00:00"}},
              {{"Efectivo USD", 1}, {"Pago Móvil", 41.2}});
    // The opposite extreme: a number where text is expected, most columns absent and no payments.
    ventaNube({{"id", "n2"}, {"numero_documento", 7}, {"cliente_nombre", "Ana"}, {"total", 3},
               {"estado_activo", false}, {"fecha_venta", "2026-04-10T14:00:00+00:00"}});
    // Belongs to another branch, so it must stay out of the lists requested for S1.
    ventaNube({{"id", "otra-sede"}, {"sede_id", "S2"}, {"total", 1}});
  }

  // A failed call is reported but does not stop the test; the empty vector avoids reading a value
  // that is not there.
  std::vector<std::string> listar(const char* desde = "", const char* hasta = "") {
    auto r = historial("ObtenerHistorialNube", {desde, hasta});
    EXPECT_TRUE(r) << r.error().mensaje;
    return r ? ids(*r) : std::vector<std::string>{};
  }
};

TEST_F(HistorialNube, FilasDeLaNube) {
  auto r = historial("ObtenerHistorialNube", {"", ""});
  ASSERT_TRUE(r) << r.error().mensaje;
  // Newest first: n1 was sold at 16:00 UTC and n2 at 14:00.
  ASSERT_EQ(ids(*r), (std::vector<std::string>{"n1", "n2"}));
  const Json& n1 = (*r)[0];
  EXPECT_EQ(n1["nombre_eventual"], "Mesa 4");
  // The customer name was blank, so the order label fills both name fields.
  EXPECT_EQ(n1["cliente_nombre"], "Mesa 4");
  EXPECT_EQ(n1["numero_documento"], "F-1");
  // A blank cashier gets a generic label, whereas a missing waiter, as in n2, stays empty.
  EXPECT_EQ(n1["cajero_nombre"], "Cajero");
  EXPECT_EQ(n1["mesero_nombre"], "Luis");
  EXPECT_EQ(n1["descuento"], 0.0);
  EXPECT_EQ(n1["propina"], 1.0);
  // The first payment carries rate 1 and is passed over; the second one's 41.2 becomes the sale's
  // rate.
  EXPECT_EQ(n1["tasa_bcv"], 41.2);
  EXPECT_EQ(n1["metodos_pago"], Json({"Efectivo USD", "Pago Móvil"}));
  // 16:00 at +00:00 is the same instant as 12:00 at -04:00, so the hour is converted and not just
  // relabelled.
  EXPECT_EQ(n1["fecha_creacion"], "2026-04-10T12:00:00-04:00");
  // The row had an id_pos, but it is not handed on to the page.
  EXPECT_FALSE(n1.contains("id_pos"));
  const Json& n2 = (*r)[1];
  // The cloud sent the number 7; a value that is not text becomes empty instead of being
  // converted.
  EXPECT_EQ(n2["numero_documento"], "");
  EXPECT_EQ(n2["nombre_eventual"], "Ana");
  EXPECT_EQ(n2["mesero_nombre"], "");
  EXPECT_EQ(n2["estado_activo"], false);
  EXPECT_EQ(n2["metodos_pago"], Json::array());

  // The request: the column list, the session, the branch, no dates.
  auto s = nube.solicitudes("GET", kRutaFacturas);
  ASSERT_EQ(s.size(), 1u);
  // Comparing the whole query also proves what is absent: empty dates add no fecha_venta filter
  // and no company is sent.
  EXPECT_EQ(s[0].consulta, "select=" + std::string(kColumnasHistorial) +
                               "&sede_id=eq.S1&order=fecha_venta.desc&limit=1000");
  // Two different credentials travel: the session token as bearer and the project's key as apikey.
  EXPECT_EQ(s[0].cabecera("Authorization"), "Bearer " + token);
  EXPECT_EQ(s[0].cabecera("apikey"), nube.clave());
}

TEST_F(HistorialNube, SedeEmpresaYFechasViajanEscapadas) {
  // Unescaped, the ampersand would end the parameter and filter by branch "S".
  ajuste("sede_id", "S&1");
  // The surrounding spaces are trimmed before the comma is escaped.
  ajuste("empresa_id", " E,1 ");
  ajuste("zona_horaria", "Asia/Kolkata");
  ventaNube({{"id", "n3"}, {"sede_id", "S&1"}, {"empresa_id", "E,1"}, {"total", 2},
             {"fecha_venta", "2026-04-10T10:00:00+05:30"}});
  // Half past midnight on the 11th in the branch's zone is 19:00 UTC on the 10th, so day limits
  // taken in UTC would wrongly include this sale.
  ventaNube({{"id", "n4"}, {"sede_id", "S&1"}, {"empresa_id", "E,1"}, {"total", 2},
             {"fecha_venta", "2026-04-11T00:30:00+05:30"}});
  EXPECT_EQ(listar("2026-04-10", "2026-04-10"), (std::vector<std::string>{"n3"}));
  auto s = nube.solicitudes("GET", kRutaFacturas);
  ASSERT_EQ(s.size(), 1u);
  // The plus sign of the offset must go as %2B, because a bare plus in a query is commonly read as
  // a space.
  EXPECT_EQ(s[0].consulta, "select=" + std::string(kColumnasHistorial) +
                               "&sede_id=eq.S%261&empresa_id=eq.E%2C1"
                               "&fecha_venta=gte.2026-04-10T00%3A00%3A00%2B05%3A30"
                               "&fecha_venta=lte.2026-04-10T23%3A59%3A59%2B05%3A30"
                               "&order=fecha_venta.desc&limit=1000");

  // Without a company in the settings, the one last resolved here.
  ajuste("empresa_id", "");
  nube::cacheEmpresa(app).fijar("E,1");
  // Without this, index 0 below would still be the earlier request.
  nube.limpiarSolicitudes();
  EXPECT_EQ(listar(), (std::vector<std::string>{"n4", "n3"}));
  EXPECT_NE(nube.solicitudes("GET", kRutaFacturas)[0].consulta.find("&empresa_id=eq.E%2C1&"), std::string::npos);
}

TEST_F(HistorialNube, CuandoLaNubeNoResponde) {
  nube_local::NubeLocal apagada;
  auto puerto = apagada.iniciar();
  ASSERT_TRUE(puerto);
  const std::string cerrada = apagada.url();
  apagada.detener();

  struct Caso {
    const char* nombre;
    std::optional<Falla> falla;
    std::string url;  // "" keeps the stand-in
    bool sinToken, sinSede;
    std::vector<std::string> ids;
    std::string log;  // "" none
    std::size_t pedidas;
  };
  // An HTTP error status is logged with <nil> in place of a cause, since the transport itself did
  // not fail.
  const std::string linea500 =
      "[Historial] Sin conexión o tiempo agotado (<nil>). Retornando historial local SQLite.";
  // An empty list with status 200 is a real answer and is kept. A 200 with an unusable body falls
  // back silently, even if only one element is wrong, and a missing token or branch falls back
  // before any request is made.
  const std::vector<Caso> casos = {
      {"200 con dos filas", std::nullopt, "", false, false, {"n1", "n2"}, "", 1},
      {"200 vacía", Falla{.estado = 200, .cuerpo = "[]"}, "", false, false, {}, "", 1},
      {"500", Falla{.estado = 500, .cuerpo = "{}"}, "", false, false, {"local-1"}, linea500, 1},
      {"401 sin renovar", Falla{.estado = 401, .cuerpo = "{}"}, "", false, false, {"local-1"}, linea500, 1},
      {"conexión rechazada", std::nullopt, cerrada, false, false, {"local-1"},
       "[Historial] Sin conexión o tiempo agotado (", 0},
      {"200 que no es lista", Falla{.estado = 200, .cuerpo = R"({"id":"n1"})"}, "", false, false, {"local-1"}, "", 1},
      {"200 con algo que no es objeto", Falla{.estado = 200, .cuerpo = R"([{"id":"n1"},3])"}, "", false, false,
       {"local-1"}, "", 1},
      {"sin token", std::nullopt, "", true, false, {"local-1"}, "", 0},
      {"sin sede", std::nullopt, "", false, true, {"local-1"}, "", 0},
  };
  for (const auto& c : casos) {
    // Faults and recorded requests outlive an iteration, so both are dropped before the next case.
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    if (c.falla) nube.fallar("GET", kRutaFacturas, *c.falla);
    ajuste("supabase_url", c.url.empty() ? nube.url() : c.url);
    ajuste("sede_id", c.sinSede ? "" : "S1");
    // The key is set again in every other case, so "sin sede" is decided by the branch alone and
    // not by the token removed just before.
    if (c.sinToken) ASSERT_TRUE(ClearMasterKey(app));
    else ASSERT_TRUE(SetMasterKey(app, token));

    testing::internal::CaptureStderr();
    auto r = historial("ObtenerHistorialNube", {"", ""});
    // The capture is closed before any assertion can leave the loop.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << c.nombre << ": " << r.error().mensaje;
    EXPECT_TRUE(r->is_array()) << c.nombre;
    EXPECT_EQ(ids(*r), c.ids) << c.nombre;
    EXPECT_EQ(nube.solicitudes("GET", kRutaFacturas).size(), c.pedidas) << c.nombre;
    if (c.log.empty()) {
      EXPECT_EQ(err.find("[Historial]"), std::string::npos) << c.nombre << ": " << err;
    } else {
      EXPECT_NE(err.find(c.log), std::string::npos) << c.nombre << ": " << err;
      // The cause between the parentheses varies, so the start and the end of the line are checked
      // separately.
      EXPECT_NE(err.find("). Retornando historial local SQLite."), std::string::npos) << c.nombre;
    }
  }
  // A refused connection names its cause in the line.
  ajuste("supabase_url", cerrada);
  // The last case left the branch empty, and with that no connection would be attempted.
  ajuste("sede_id", "S1");
  testing::internal::CaptureStderr();
  (void)historial("ObtenerHistorialNube", {"", ""});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("connection refused"), std::string::npos) << err;
}

TEST_F(HistorialNube, TasaDeUnaVentaDeLaNube) {
  // A local sale with a tip and its own rate, which cloud rows below match by id or by id_pos.
  venta({.id = "local-propina", .tasa = 40.8, .propina = 1});
  struct Caso {
    const char* nombre;
    Json venta;
    std::vector<std::pair<std::string, double>> pagos;
    double tasaBcv, puntos;
    double esperada;
  };
  // The cases follow the order of preference: a payment's rate, then the matching local sale, then
  // the settings. A payment rate of 1 does not count, so the second case reaches 40.8. The
  // settings give 39 + 1 = 40, while 0.5 + 0 is raised to 1.
  const std::vector<Caso> casos = {
      {"tasa del pago", {{"id", "c1"}}, {{"Efectivo USD", 1}, {"Pago Móvil", 41.2}}, 39, 1, 41.2},
      {"venta local con propina por id", {{"id", "local-propina"}}, {{"Efectivo USD", 1}}, 39, 1, 40.8},
      {"venta local con propina por id_pos", {{"id", "c3"}, {"id_pos", "local-propina"}}, {}, 39, 1, 40.8},
      {"tasa de los ajustes", {{"id", "c4"}}, {}, 39, 1, 40},
      {"ajustes de 0.5", {{"id", "c5"}}, {}, 0.5, 0, 1},
  };
  int n = 0;
  for (const auto& c : casos) {
    // Each case alone in a branch of its own.
    const std::string sede = "T" + std::to_string(n++);
    ajuste("sede_id", sede);
    ajuste("tasa_bcv_nube", c.tasaBcv);
    ajuste("puntos_ajuste", c.puntos);
    Json venta = c.venta;
    venta["sede_id"] = sede;
    venta["total"] = 1;
    ventaNube(venta, c.pagos);
    auto r = historial("ObtenerHistorialNube", {"", ""});
    ASSERT_TRUE(r) << c.nombre;
    ASSERT_EQ(r->size(), 1u) << c.nombre;
    EXPECT_EQ((*r)[0]["tasa_bcv"], c.esperada) << c.nombre;
  }
}

}  // namespace
}  // namespace tarvo::pos
