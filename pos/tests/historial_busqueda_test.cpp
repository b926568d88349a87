// The history search (cloud by id search or by or-filter, then local
// matches not already seen), a sale's lines from wherever they are, and
// the sale's back-office page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/nube/destino.h"
#include "pos/clientes/texto_busqueda.h"
#include "pos/historial/historial.h"
#include "pos/historial/nube_historial.h"
#include "pos/tests/historial_entorno.h"
#include "tests_comun/contexto_grabador.h"

namespace tarvo::pos {
namespace {

using nube_local::Falla;
using nube_local::Json;
using nube_local::RespuestaRpc;

constexpr const char* kFacturas = "/rest/v1/ventas_facturas";
constexpr const char* kRpcIds = "/rest/v1/rpc/buscar_historial_ventas_ids";
constexpr const char* kRpcDetalles = "/rest/v1/rpc/pos_obtener_detalles_venta";
constexpr const char* kDetalles = "/rest/v1/ventas_detalles";
// Stored in the cloud under the customer "Nadie", so a search for this text can only find the sale
// through its id.
constexpr const char* kUuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The data is built around collisions. Cloud sale n1 and local-1 are the same sale, linked by
// id_pos; n6 matches "ana" but belongs to branch S2; n3 and n4 share a surname; and one id
// contains a double quote to test quoting.
class BusquedaHistorial : public pruebas::EntornoHistorial {
 protected:
  void SetUp() override {
    EntornoHistorial::SetUp();
    ventaNube({{"id", "n1"}, {"id_pos", "local-1"}, {"cliente_nombre", "Ana"}, {"total", 5}});
    ventaNube({{"id", "we\"ird"}, {"cliente_nombre", "Otro"}, {"total", 5}});
    ventaNube({{"id", "n3"}, {"cliente_nombre", "José Pérez (hijo)"}, {"total", 5}});
    ventaNube({{"id", "n4"}, {"cliente_nombre", "Pérez"}, {"total", 5}});
    ventaNube({{"id", kUuid}, {"cliente_nombre", "Nadie"}, {"total", 5}});
    ventaNube({{"id", "n6"}, {"cliente_nombre", "Ana"}, {"sede_id", "S2"}, {"total", 5}});
    venta({.id = "local-1", .nombre = "Ana"});
    venta({.id = "local-2", .tasa = 0.8, .nombre = "ANA Ruiz"});
    venta({.id = "ABC-9", .nombre = "x", .cedula = "V-12345", .nota = "Mesa del fondo"});
    // Answers the same three ids whatever is asked and keeps the parameters for the test to
    // inspect. The blank id must be dropped before the sales are requested.
    nube.registrarRpc("buscar_historial_ventas_ids", [this](const Json& p, const nube_local::Solicitud&) {
      cuerpoRpc = p;
      return RespuestaRpc{200, Json::array({{{"id", "n1"}}, {{"id", "we\"ird"}}, {{"id", ""}}})};
    });
  }

  std::vector<std::string> buscar(const std::string& q) {
    auto r = historial("BuscarHistorialVentas", {q});
    // EXPECT is used because ASSERT macros only work in functions returning void. A failed call is
    // reported and then yields an empty list.
    EXPECT_TRUE(r) << r.error().mensaje;
    return r ? ids(*r) : std::vector<std::string>{};
  }

  Json cuerpoRpc;
};

TEST_F(BusquedaHistorial, ConEmpresaPorLaFuncionDeIds) {
  // A company id selects the search by ids; the fixture leaves it empty, which selects the filter
  // instead.
  ajuste("empresa_id", "E1");
  EXPECT_EQ(buscar(" ana* "), (std::vector<std::string>{"n1", "we\"ird"}));
  // The outer blanks and the asterisk are gone: " ana* " is sent as "ana".
  EXPECT_EQ(cuerpoRpc, Json({{"p_empresa_id", "E1"}, {"p_sede_id", "S1"}, {"p_busqueda", "ana"}, {"p_limit", 100},
                             {"p_offset", 0}}));
  auto s = nube.solicitudes("GET", kFacturas);
  ASSERT_EQ(s.size(), 1u);
  // Each id is quoted and its inner quote escaped with a backslash before percent-encoding: we"ird
  // becomes "we\"ird" and then %22we%5C%22ird%22. The blank id from the function does not appear.
  EXPECT_EQ(s[0].consulta, "select=" + std::string(kColumnasHistorial) +
                               "&empresa_id=eq.E1&id=in.(%22n1%22,%22we%5C%22ird%22)"
                               "&order=fecha_venta.desc&limit=100");
  auto rpc = nube.solicitudes("POST", kRpcIds);
  ASSERT_EQ(rpc.size(), 1u);
  EXPECT_EQ(rpc[0].cabecera("Authorization"), "Bearer " + token);

  // A failed id search gives no cloud rows and tries no filter.
  nube.limpiarSolicitudes();
  nube.fallar("POST", kRpcIds, Falla{.estado = 500, .cuerpo = "{}"});
  // Capture has to start before the search, since the failure shows only in the log: the search
  // itself still succeeds. With no n1 from the cloud to stand for it, local-1 is listed again.
  testing::internal::CaptureStderr();
  EXPECT_EQ(buscar("ana"), (std::vector<std::string>{"local-1", "local-2"}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[Historial] RPC buscar_historial_ventas_ids respondió 500"),
            std::string::npos);
  EXPECT_TRUE(nube.solicitudes("GET", kFacturas).empty());
}

TEST_F(BusquedaHistorial, SinEmpresaPorElFiltro) {
  struct Caso {
    std::string consulta;
    std::vector<std::string> ids;
  };
  // "Pérez (hijo)" must find n3 and not n4, so the parentheses are taken as text and not as filter
  // syntax. The last three cases match only the local sale ABC-9, through its note, its id and the
  // inside of V-12345, ignoring case.
  const std::vector<Caso> casos = {
      // The cloud's n1 is local-1: listed once.
      {"ana", {"n1", "local-2"}},
      {"Pérez (hijo)", {"n3"}},
      {kUuid, {kUuid}},
      {"mesa DEL", {"ABC-9"}},
      {"abc-9", {"ABC-9"}},
      {"2345", {"ABC-9"}},
  };
  for (const auto& c : casos) EXPECT_EQ(buscar(c.consulta), c.ids) << c.consulta;

  // An ordinary search sends the filter as it is written, only escaped.
  nube.limpiarSolicitudes();
  (void)buscar("ana*");
  auto s = nube.solicitudes("GET", kFacturas);
  ASSERT_EQ(s.size(), 1u);
  // The typed asterisk is removed and the code adds its own on both sides, giving *ana*. Only the
  // name goes through the accent-insensitive pattern.
  const std::string filtro = "(cliente_nombre.imatch." + patronBusquedaSinAcentos("ana") +
                             ",numero_orden.ilike.*ana*,numero_documento.ilike.*ana*,id_pos.ilike.*ana*)";
  // With no company id the request is limited by branch alone, which is what keeps n6 out.
  EXPECT_EQ(s[0].consulta, "select=" + std::string(kColumnasHistorial) + "&sede_id=eq.S1&or=" +
                               nube::escaparConsulta(filtro) + "&order=fecha_venta.desc&limit=100");
  EXPECT_TRUE(nube.solicitudes("POST", kRpcIds).empty());

  // "%" and "_" match only themselves.
  nube.limpiarSolicitudes();
  (void)buscar("50%_x");
  s = nube.solicitudes("GET", kFacturas);
  ASSERT_EQ(s.size(), 1u);
  // The text is escaped in layers: 50%_x becomes 50\%\_x for the pattern, then each backslash is
  // doubled inside the quoted value, and the whole filter is percent-encoded last. Changing that
  // order would change what the server matches.
  EXPECT_NE(s[0].consulta.find(nube::escaparConsulta(R"(,numero_orden.ilike."*50\\%\\_x*",)")), std::string::npos)
      << s[0].consulta;

  // The search row of a local sale.
  auto r = historial("BuscarHistorialVentas", {"ruiz"});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  const Json& fila = (*r)[0];
  EXPECT_EQ(fila["id_pos"], "local-2");
  // This local sale has no document or order number of its own, so its id fills the first and the
  // customer's name the second.
  EXPECT_EQ(fila["numero_documento"], "local-2");
  EXPECT_EQ(fila["numero_orden"], "ANA Ruiz");
  // Search rows show the stored rate as it is. The history list differs: there a rate of 1 or less
  // is replaced from the settings.
  EXPECT_EQ(fila["tasa_bcv"], 0.8);
}

TEST_F(BusquedaHistorial, SinSesionSoloLocal) {
  // Without a session the search must not contact the cloud at all, although its address and key
  // are still configured.
  ASSERT_TRUE(ClearMasterKey(app));
  EXPECT_EQ(buscar("ana"), (std::vector<std::string>{"local-1", "local-2"}));
  EXPECT_TRUE(nube.solicitudes().empty());
  auto r = historial("BuscarHistorialVentas", {"nada de nada"});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_array() && r->empty());
}

class DetallesVenta : public pruebas::EntornoHistorial {};

// Lines are looked for in a fixed order: the till's own tables, then the cloud function, then the
// cloud's lines table. Each step runs only if the one before gave nothing.
TEST_F(DetallesVenta, LocalesPrimeroLuegoLaNube) {
  venta({.id = "local-1"});
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
      "VALUES ('d1', 'local-1', 'p1', 'Café', 1, 2)");
  // The blanks around the id are trimmed before the lookup; otherwise local-1 would not be found
  // and the cloud would be asked.
  auto lineas = ObtenerDetallesNube(app, " local-1 ");
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].nombre, "Café");
  EXPECT_TRUE(nube.solicitudes().empty());

  // Known nowhere: both cloud reads, then nothing.
  EXPECT_TRUE(ObtenerDetallesNube(app, "nadie").empty());
  // The function has not been registered yet, so its call brings no lines and the table is read as
  // the last resort.
  EXPECT_EQ(nube.solicitudes("POST", kRpcDetalles).size(), 1u);
  auto rest = nube.solicitudes("GET", kDetalles);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].consulta,
            "select=producto_id,cantidad,precio_unitario,descuento,productos(nombre)&factura_id=eq.nadie");
  EXPECT_TRUE(ObtenerDetallesNube(app, "  ").empty());

  // The function's lines, with the publishable key as the bearer.
  nube.registrarRpc("pos_obtener_detalles_venta", [](const Json& p, const nube_local::Solicitud&) {
    if (p.value("p_identificador", "") != "n1") return RespuestaRpc{200, Json{{"ok", false}}};
    return RespuestaRpc{200, Json{{"ok", true},
                                  {"detalles", {{{"producto_id", "p9"}, {"nombre", "Té"}, {"cantidad", 2},
                                                 {"precio_unitario", 1.5}, {"descuento", 0.5}, {"notas", "frío"}},
                                                {{"producto_id", "p8"}, {"nombre", "Pan"}, {"cantidad", 1},
                                                 {"precio_unitario", 1}, {"comentario", "tostado"},
                                                 {"notas", "no"}}}}}};
  });
  nube.limpiarSolicitudes();
  lineas = ObtenerDetallesNube(app, "n1");
  ASSERT_EQ(lineas.size(), 2u);
  // With no comentario, notas supplies the comment. Lines from the function come back marked as
  // already printed in the kitchen.
  EXPECT_EQ(lineas[0], (ItemCarrito{.producto_id = "p9", .nombre = "Té", .cantidad = 2, .precio_unitario = 1.5,
                                    .descuento = 0.5, .impreso_cocina = true, .comentario = "frío"}));
  // When both fields are present comentario wins, so "no" from notas is ignored.
  EXPECT_EQ(lineas[1].comentario, "tostado");
  auto rpc = nube.solicitudes("POST", kRpcDetalles);
  ASSERT_EQ(rpc.size(), 1u);
  EXPECT_EQ(rpc[0].cabecera("Authorization"), "Bearer " + nube.clave());
  EXPECT_TRUE(nube.solicitudes("GET", kDetalles).empty());
}

TEST_F(DetallesVenta, TablaDeLineasLeidaConCualquierEstado) {
  // Only p1 has a product row. The line for p0 finds no name and must fall back to "Producto".
  nube.insertar("productos", Json{{"id", "p1"}, {"nombre", "Arepa"}});
  nube.insertar("ventas_detalles",
                Json::array({{{"id", "d1"}, {"factura_id", "f&1"}, {"producto_id", "p1"}, {"cantidad", 2},
                              {"precio_unitario", 3}, {"descuento", nullptr}},
                             {{"id", "d2"}, {"factura_id", "f&1"}, {"producto_id", "p0"}, {"cantidad", 1},
                              {"precio_unitario", 1}, {"descuento", 0.25}}}));
  ASSERT_TRUE(SetMasterKey(app, "sesion-opaca"));
  auto lineas = ObtenerDetallesNube(app, "f&1");
  ASSERT_EQ(lineas.size(), 2u);
  // The null discount reads as the item's default.
  EXPECT_EQ(lineas[0], (ItemCarrito{.producto_id = "p1", .nombre = "Arepa", .cantidad = 2, .precio_unitario = 3}));
  EXPECT_EQ(lineas[1].nombre, "Producto");
  EXPECT_EQ(lineas[1].descuento, 0.25);
  auto rest = nube.solicitudes("GET", kDetalles);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_NE(rest[0].consulta.find("&factura_id=eq.f%261"), std::string::npos);
  // The session token is not three-part: the publishable key goes instead.
  EXPECT_EQ(rest[0].cabecera("Authorization"), "Bearer " + nube.clave());

  // Three parts separated by dots are enough for the token to be used as bearer; its contents are
  // not checked here.
  ASSERT_TRUE(SetMasterKey(app, "a.b.c"));
  nube.limpiarSolicitudes();
  // The body decides, not the status: a 401 carrying a list still gives its line, while further
  // down a 200 carrying an object gives none.
  nube.fallar("GET", kDetalles, Falla{.estado = 401, .cuerpo = R"([{"producto_id":"p7","cantidad":1}])"});
  lineas = ObtenerDetallesNube(app, "f&1");
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].producto_id, "p7");
  EXPECT_EQ(nube.solicitudes("GET", kDetalles)[0].cabecera("Authorization"), "Bearer a.b.c");

  nube.quitarFallas();
  nube.fallar("GET", kDetalles, Falla{.estado = 200, .cuerpo = R"({"no":"lista"})"});
  EXPECT_TRUE(ObtenerDetallesNube(app, "f&1").empty());
}

TEST_F(DetallesVenta, PaginaDeLaVentaEnLaWeb) {
  pruebas::ContextoGrabador ctx;
  // The app keeps a pointer to this local object, so it must be reset before the test returns.
  app.fijarCtx(&ctx);
  struct Caso {
    const char* web;
    const char* id;
    std::string abierta;  // "" when refused
  };
  // The trailing slash of the base is not doubled, and the id is escaped as one path segment: a1/b
  // 2?x becomes a1%2Fb%202%3Fx. Only http and https bases are accepted, and a blank id is refused.
  const Caso casos[] = {
      {"https://tarvo.example/", "a1/b 2?x", "https://tarvo.example/dashboard/ventas/a1%2Fb%202%3Fx"},
      {"http://127.0.0.1:9", "n1", "http://127.0.0.1:9/dashboard/ventas/n1"},
      {"file:///etc", "n1", ""},
      {"javascript:alert(1)", "n1", ""},
      {"", "n1", ""},
      {"https://tarvo.example", "  ", ""},
  };
  for (const auto& c : casos) {
    ctx.abiertas.clear();
    // The empty case is set as a single space, so it checks that a blank address is refused.
    setenv("TARVO_WEB_URL", c.web[0] ? c.web : " ", 1);
    auto r = llamar("AbrirVentaEnWeb", {c.id});
    EXPECT_EQ(r.has_value(), !c.abierta.empty()) << c.web;
    EXPECT_EQ(ctx.abiertas, c.abierta.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.abierta})
        << c.web;
  }
  // The variable belongs to the whole process and would leak into later tests. The loop uses only
  // EXPECT, which does not return early, so this cleanup is reached even after a failed check.
  unsetenv("TARVO_WEB_URL");
  app.fijarCtx(nullptr);
}

}  // namespace
}  // namespace tarvo::pos
