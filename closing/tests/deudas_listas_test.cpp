// The debtors list, one customer's debts (the cloud's first) and the
// receivables list, read through the bridge's registry.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "closing/tests/deudas_entorno.h"
#include "pos/servicios_pos.h"

namespace tarvo::closing::deudas {
namespace {

using nube_local::Falla;
using pruebas::Json;
using pruebas::kEmpresa;
using pruebas::kSede;

// The lists are judged partly by how often this route is asked: the tests count its requests to
// tell an answer from the cloud from a purely local one.
constexpr const char* kRpcDetalle = "/rest/v1/rpc/get_detalle_deuda_cliente";

class ListasDeudas : public pruebas::EntornoDeudas {
 protected:
  void SetUp() override {
    EntornoDeudas::SetUp();
    // The lists' background refresh reads an empty branch unless a test
    // puts invoices there.
    nube.crearTabla("ventas_facturas");
  }

  // Waits for the refresh the list starts in the background, so its writes are finished before a
  // test reads the tables or calls another list.
  Json deudores() {
    auto r = llamar("ObtenerClientesConDeudaSede");
    EXPECT_TRUE(r.has_value());
    EXPECT_TRUE(tareasTerminadas());
    return r.value_or(Json());
  }

  // The key may be a customer's id, a name behind LOCAL_, or one of the words ALL and SIN_CLIENTE.
  // The name goes along for the cloud's entries.
  Json detalle(const std::string& clave, const std::string& nombre = "") {
    auto r = llamar("ObtenerDetalleDeudaClienteSede", Json::array({clave, nombre}));
    EXPECT_TRUE(r.has_value());
    return r.value_or(Json());
  }

  // Joins each id with its origin and keeps the order, so one comparison checks which debts came,
  // in what sequence and from where.
  static std::vector<std::string> ids(const Json& lista) {
    std::vector<std::string> r;
    for (const auto& e : lista) r.push_back(e.value("id", "") + ":" + e.value("origen", ""));
    return r;
  }

  // A cloud invoice of a customer, as the detail function finds it.
  Json facturaCliente(const std::string& id, const std::string& cliente, double saldo,
                      const std::string& fecha = "2026-11-10T10:00:00-04:00") {
    Json f = factura(id, saldo, fecha);
    f["cliente_id"] = cliente;
    return f;
  }
};

TEST_F(ListasDeudas, DeudoresAgrupadosYOrdenados) {
  // These three make one debtor: 10 + 5.5 + 4.5 = 20 over three invoices, the one without a date
  // included.
  deudaLocal("a1", "pa1", 10, "2026-11-01T10:00:00-04:00", "cli-1", "Luis");
  deudaLocal("a2", "pa2", 5.5, "", "cli-1", "Luis");
  deudaLocal("a3", "pa3", 4.5, "2026-11-03T10:00:00-04:00", "cli-1", "Luis");
  // Without a customer id the name groups the debts, trimmed and in capitals: this one and the
  // next share LOCAL_ANA PEREZ, with 7 + 8 = 15.
  deudaLocal("b1", "pb1", 7, "2026-11-04T10:00:00-04:00", "", "ana perez");
  deudaLocal("b2", "pb2", 8, "2026-11-05T10:00:00-04:00", "", " Ana Perez ");
  deudaLocal("c1", "pc1", 2, "2026-11-06T10:00:00-04:00", "", "Otra");
  // Three debts that must not be counted follow: one from before the cut-off, one of another
  // branch and, once marked below, one already paid. The first two exceed the totals expected, so
  // counting either would also upset the order.
  deudaLocal("viejo", "pv", 30, "2026-09-30T23:30:00-04:00", "cli-9", "Vieja");
  deudaLocal("ajena", "paj", 40, "2026-11-06T10:00:00-04:00", "cli-8", "Ajena", "", "otra-sede");
  sql("UPDATE Cuentas_Por_Cobrar SET estado = 'pagado' WHERE id = 'c1'");

  const Json l = deudores();
  ASSERT_EQ(l.size(), 2u) << l.dump();
  // The largest sum comes first, 20 before 15.
  EXPECT_EQ(l[0]["cliente_id"], "cli-1");
  EXPECT_DOUBLE_EQ(l[0]["monto_adeudado"].get<double>(), 20);
  EXPECT_EQ(l[0]["total_facturas"], 3);
  EXPECT_EQ(l[0]["nombre_sede"], "");
  EXPECT_EQ(l[0]["origen"], "local");
  EXPECT_FALSE(l[0]["ultima_compra"].get<std::string>().empty());
  EXPECT_EQ(l[1]["cliente_id"], "LOCAL_ANA PEREZ");
  EXPECT_DOUBLE_EQ(l[1]["monto_adeudado"].get<double>(), 15);

  // The name key shows exactly that name's debts, whatever the case.
  EXPECT_EQ(ids(detalle("LOCAL_ana perez")), (std::vector<std::string>{"b2:local", "b1:local"}));
  // "ALL" lists the branch's open debts, newest first; the one without date too.
  EXPECT_EQ(ids(detalle("ALL")), (std::vector<std::string>{"b2:local", "b1:local", "a3:local", "a1:local", "a2:local"}));
  // Gathers the debts with no customer id, whatever their name.
  EXPECT_EQ(ids(detalle("SIN_CLIENTE")), (std::vector<std::string>{"b2:local", "b1:local"}));

  // An unlinked terminal counts every branch.
  sql("UPDATE Configuracion_Local SET sede_id = 'sede-local' WHERE id = 1");
  // The debt of 40 from the other branch now counts and, being the largest, moves to the front.
  EXPECT_EQ(deudores()[0]["cliente_id"], "cli-8");
}

TEST_F(ListasDeudas, ElDetalleDeUnClientePoneLaNubePrimero) {
  // Linked to the cloud's first invoice: hidden behind its cloud entry.
  deudaLocal("l-vinc", "p-vinc", 9, "2026-11-01T10:00:00-04:00", "cli-1", "Luis", "n-1");
  // Linked to an invoice the cloud no longer lists: settled.
  deudaLocal("l-ida", "p-ida", 3, "2026-11-02T10:00:00-04:00", "cli-1", "Luis", "n-ida");
  // Also gone, but its payment still waits: kept and listed.
  deudaLocal("l-espera", "p-espera", 2, "2026-11-03T10:00:00-04:00", "cli-1", "Luis", "n-espera");
  abonoEnCola("ab-1", "l-espera", "p-espera", "n-espera");
  // Another customer's linked debt is never settled here.
  deudaLocal("l-otro", "p-otro", 4, "2026-11-04T10:00:00-04:00", "cli-2", "Otro", "n-otro");
  // The cloud's balance differs from the 9 held here, so the entry and the stored debt both show
  // whose figure was taken.
  Json f = facturaCliente("n-1", "cli-1", 7.25);
  f["numero_orden"] = " 42 ";
  nube.insertar("ventas_facturas", f);
  // The line carries a product id and no name; the name has to be read from the products table.
  nube.insertar("ventas_detalles", Json{{"id", "d1"}, {"factura_id", "n-1"}, {"producto_id", "p1"}, {"cantidad", 2},
                                        {"precio_unitario", 3}});
  nube.insertar("productos", Json{{"id", "p1"}, {"nombre", "Arepa"}});

  const Json l = detalle("cli-1", "Luis Díaz");
  // The cloud's entry appears under the id of the debt linked to it, not that of the invoice. The
  // waiting one also says "nube", because it has a cloud invoice, although it was read from the
  // till.
  ASSERT_EQ(ids(l), (std::vector<std::string>{"l-vinc:nube", "l-espera:nube"})) << l.dump(2);
  const Json& n = l[0];
  // The order id, in contrast, is the invoice's.
  EXPECT_EQ(n["pedido_id"], "n-1");
  EXPECT_EQ(n["numero_orden"], "42");
  // The name is the one passed in the call, neither the invoice's "Cliente n-1" nor the till's
  // "Luis".
  EXPECT_EQ(n["nombre_eventual"], "Luis Díaz");
  EXPECT_DOUBLE_EQ(n["monto_adeudado"].get<double>(), 7.25);
  EXPECT_EQ(n["productos_detalle"][0]["producto"], "Arepa");
  EXPECT_TRUE(n["abonos_detalle"].is_array());
  // The two kinds of entry have different fields: the cloud's brings its payments and no identity
  // number, the till's the opposite. A reader of the list can't expect both in each entry.
  EXPECT_FALSE(n.contains("cliente_cedula"));
  EXPECT_TRUE(l[1].contains("cliente_cedula"));
  EXPECT_FALSE(l[1].contains("abonos_detalle"));
  // Reading the detail also writes: the linked debt takes the cloud's balance, 7.25 in place of 9.
  EXPECT_EQ(deuda("l-vinc"), "pendiente|7.25");
  EXPECT_EQ(deuda("l-ida"), "pagado|0.00");
  EXPECT_EQ(deuda("l-otro"), "pendiente|4.00");

  const auto rpc = nube.solicitudes("POST", kRpcDetalle);
  ASSERT_EQ(rpc.size(), 1u);
  // The doubled braces are how the format text writes single ones. The cut-off travels in the
  // request, so the cloud leaves out older invoices itself.
  EXPECT_EQ(rpc[0].cuerpo, fmt::format(R"({{"p_empresa_id":"{}","p_cliente_id":"cli-1","p_sede_id":"{}",)"
                                       R"("p_fecha_inicio":"2026-10-01T00:00:00Z"}})",
                                       kEmpresa, kSede));
  EXPECT_EQ(rpc[0].cabecera("Authorization"), "Bearer " + token);
  EXPECT_EQ(rpc[0].cabecera("apikey"), nube.clave());
  EXPECT_EQ(rpc[0].cabecera("Content-Type"), "application/json");
}

// The debtor's list is written as text: the very bytes its document dumps to
// (keys in order, the same numbers and escapes), and the same local entries
// the till's own list gives.
TEST_F(ListasDeudas, ElDetalleEscritoEsElTextoDeSuDocumento) {
  // Quotes, accents and, in a product below, a tab: characters that are easy to escape differently
  // when the text is written by hand.
  deudaLocal("l-con", "p-con", 12.5, "2026-11-05T10:00:00-04:00", "cli-1", "Luis \"Lucho\" Díaz");
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
      "VALUES ('dc1', 'p-con', 'x', 'Café con leche', 3, 0.1), ('dc2', 'p-con', 'y', 'Tequeños\t', 1, 2)");
  // A fraction with no exact decimal form and an empty date test how numbers and missing values
  // are written.
  deudaLocal("l-sin", "p-sin", 1.0 / 3, "", "cli-1", "Luis");
  Json f = facturaCliente("n-1", "cli-1", 7.25);
  f["numero_orden"] = " 42 ";
  nube.insertar("ventas_facturas", f);

  struct Caso {
    bool conNube;
  };
  // The order matters: with the cloud answering, the first pass stores a debt for n-1, which the
  // second has to remove to be left with the two local ones.
  for (const Caso c : {Caso{true}, Caso{false}}) {
    SCOPED_TRACE(c.conNube ? "con la factura de la nube" : "solo lo local");
    if (!c.conNube) sql("DELETE FROM Cuentas_Por_Cobrar WHERE factura_nube_id = 'n-1'");
    if (!c.conNube) nube.fallar("", kRpcDetalle, Falla{.cortarConexion = true});
    // Takes the text as it is written, before any parsing could hide a difference in it.
    auto texto = ops.llamarTexto("ObtenerDetalleDeudaClienteSede", Json::array({"cli-1", "Luis"}));
    ASSERT_TRUE(texto.has_value());
    const Json doc = Json::parse(*texto);
    // Reading the text and dumping it again must give the same bytes. The replace handler keeps
    // the dump from throwing on bytes that are not valid UTF-8.
    EXPECT_EQ(*texto, doc.dump(-1, ' ', false, Json::error_handler_t::replace));
    // Three with the cloud, its invoice and the two local debts; two without it.
    ASSERT_EQ(ids(doc).size(), c.conNube ? 3u : 2u) << doc.dump(2);
    const auto locales = llamar("ObtenerDeudasLocalesCliente", Json::array({"cli-1"}));
    ASSERT_TRUE(locales.has_value());
    // Leaves out what is linked to the cloud, since the two lists may describe the same invoice
    // with different fields.
    const auto soloLocales = [](const Json& lista) {
      Json r = Json::array();
      for (const auto& e : lista)
        if (e["origen"] == "local") r.push_back(e);
      return r;
    };
    EXPECT_EQ(soloLocales(doc), soloLocales(*locales));
    // Makes sure the comparison above was not between two empty lists.
    EXPECT_EQ(soloLocales(doc).size(), 2u);
  }
}

TEST_F(ListasDeudas, SinPermisoOSinRespuestaSoloLoLocalYNadaSeSalda) {
  // The cloud doesn't have n-ida, so a valid answer would settle this debt. In each case below
  // there is no such answer, and it must stay open.
  deudaLocal("l-ida", "p-ida", 3, "2026-11-02T10:00:00-04:00", "cli-1", "Luis", "n-ida");
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    // How many calls reach the detail function: none when the breaker or the kind of key stops it
    // beforehand, one when the answer is late or unusable.
    std::size_t peticiones;
  };
  const Caso casos[] = {
      {"disyuntor abierto", [&] { pos::serviciosPos(app).allowRequest = [] { return false; }; }, 0},
      {"la nube tarda más de 2 s", [&] { nube.fallar("POST", kRpcDetalle, Falla{.demora = std::chrono::seconds(3)}); }, 1},
      {"una respuesta que no es la lista", [&] { nube.fallar("POST", kRpcDetalle, Falla{.estado = 200, .cuerpo = "{}"}); }, 1},
      {"clave de nombre", [&] {}, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The first case opens the breaker, and left open it would keep the later ones from reaching
    // the cloud.
    pos::serviciosPos(app).allowRequest = [] { return true; };
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    c.preparar();
    // The last case asks by name, a key with no customer id to send to the cloud. The debt is
    // found by its name even though it also has a customer.
    const std::string clave = std::string(c.nombre) == "clave de nombre" ? "LOCAL_LUIS" : "cli-1";
    EXPECT_EQ(ids(detalle(clave)), (std::vector<std::string>{"l-ida:nube"}));
    EXPECT_EQ(nube.solicitudes("POST", kRpcDetalle).size(), c.peticiones);
    // A missing or unreadable answer doesn't show that the invoice is gone.
    EXPECT_EQ(deuda("l-ida"), "pendiente|3.00");
  }
}

// What the screen shows at once: this till's mirror alone. The cloud would
// answer for the customer and lines, yet is asked nothing and settles nothing.
TEST_F(ListasDeudas, LoLocalDeUnClienteNoPreguntaALaNube) {
  deudaLocal("l-lineas", "p-lineas", 5, "2026-11-05T10:00:00-04:00", "cli-1", "Luis");
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
      "VALUES ('dl1', 'p-lineas', 'x', 'Café', 2, 1.5)");
  // Its invoice is not in the cloud, so if the list did ask, this debt would end up settled.
  deudaLocal("l-ida", "p-ida", 3, "2026-11-02T10:00:00-04:00", "cli-1", "Luis", "n-ida");
  deudaLocal("l-otro", "p-otro", 4, "2026-11-04T10:00:00-04:00", "cli-2", "Otro");
  nube.insertar("ventas_facturas", facturaCliente("n-1", "cli-1", 7.25));
  // From here on, any request in the log was made by the list itself.
  nube.limpiarSolicitudes();

  auto r = llamar("ObtenerDeudasLocalesCliente", Json::array({"cli-1"}));
  ASSERT_TRUE(r.has_value());
  // Newest first, and without n-1, which exists only in the cloud. The origin "nube" comes from
  // the debt's link, not from a request.
  EXPECT_EQ(ids(*r), (std::vector<std::string>{"l-lineas:local", "l-ida:nube"})) << r->dump(2);
  // The total is worked out from the stored line: 2 x 1.5 = 3.
  EXPECT_EQ((*r)[0]["productos_detalle"], Json::parse(R"([{"cantidad":2.0,"producto":"Café","total":3.0}])"));
  // Without lines of its own the debt gives null, and they are not looked up in the cloud.
  EXPECT_TRUE((*r)[1]["productos_detalle"].is_null());
  EXPECT_TRUE(nube.solicitudes("POST", kRpcDetalle).empty());
  EXPECT_TRUE(nube.solicitudes("POST", "/rest/v1/rpc/pos_obtener_detalles_venta").empty());
  EXPECT_TRUE(nube.solicitudes("GET", "/rest/v1/ventas_detalles").empty());
  EXPECT_EQ(deuda("l-ida"), "pendiente|3.00");
}

TEST_F(ListasDeudas, UnaVentaACreditoSinVincularNoSeDuplica) {
  // The sale has no cloud id and the invoice below names no order, so no id joins them. What they
  // share is the customer, the amount of 12 and the moment: 09:30 at -04:00 is 13:30 in UTC.
  deudaLocal("l-venta", "p-venta", 12, "2026-11-07T09:30:00-04:00", "cli-1", "Luis", "", kSede, 12);
  nube.insertar("ventas_facturas", facturaCliente("n-venta", "cli-1", 12, "2026-11-07T13:30:00+00:00"));
  // One entry, not two: the debt just linked hides behind its invoice and gives it its own id.
  EXPECT_EQ(ids(detalle("cli-1", "Luis")), (std::vector<std::string>{"l-venta:nube"}));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar"), 1);
  // The link is stored, so from now on the debt can be found by its cloud id.
  EXPECT_EQ(texto("SELECT factura_nube_id FROM Cuentas_Por_Cobrar WHERE id = 'l-venta'"), "n-venta");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 1);
}

TEST_F(ListasDeudas, LosProductosSeLeenLocalesYLaNubeSeDejaAlPrimerFallo) {
  // Lines of this till's order.
  deudaLocal("l-lineas", "p-lineas", 5, "2026-12-01T10:00:00-04:00", "", "Con lineas");
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
      "VALUES ('dl1', 'p-lineas', 'x', 'Café', 2, 1.5)");
  // Fifty mirrored debts without local lines; the cloud drops every read.
  for (int i = 0; i < 50; ++i)
    deudaLocal(fmt::format("m{:02}", i), fmt::format("pm{:02}", i), 1, "2026-11-01T10:00:00-04:00", "", "Nube",
               fmt::format("nm{:02}", i));
  for (const char* ruta : {"/rest/v1/rpc/pos_obtener_detalles_venta", "/rest/v1/ventas_detalles"})
    nube.fallar("", ruta, Falla{.cortarConexion = true});
  const Json l = detalle("ALL");
  // The order with lines and the fifty without them: no debt is lost because its products can't be
  // read.
  ASSERT_EQ(l.size(), 51u);
  // The newest debt, whose products come from the till and so don't depend on the cloud.
  EXPECT_EQ(l[0]["productos_detalle"], Json::parse(R"([{"cantidad":2.0,"producto":"Café","total":3.0}])"));
  for (std::size_t i = 1; i < l.size(); ++i) EXPECT_TRUE(l[i]["productos_detalle"].is_null());
  // Fifty debts lack lines, but after the first failed call the others are not tried; otherwise
  // the list would wait for a failure for each one.
  EXPECT_EQ(nube.solicitudes("POST", "/rest/v1/rpc/pos_obtener_detalles_venta").size(), 1u);
}

TEST_F(ListasDeudas, LosListadosArrancanElRefrescoDeLaSede) {
  // The till doesn't have this invoice, so a row for it can only come from the refresh that the
  // list starts.
  nube.insertar("ventas_facturas", factura("n-bg", 6));
  (void)deudores();
  EXPECT_EQ(texto("SELECT estado FROM Cuentas_Por_Cobrar WHERE factura_nube_id = 'n-bg'"), "pendiente");
  // Clears what the first list asked, so the single read counted below belongs to the second.
  nube.limpiarSolicitudes();
  auto r = llamar("ObtenerCuentasPorCobrar");
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(tareasTerminadas());
  // One page read for the whole branch, from the refresh started in the background.
  EXPECT_EQ(nube.solicitudes("GET", "/rest/v1/ventas_facturas").size(), 1u);
  EXPECT_TRUE(nube.solicitudes("POST", kRpcDetalle).empty());
}

TEST_F(ListasDeudas, ArgumentosHostilesDanUnaListaOUnErrorClaro) {
  deudaLocal("a1", "pa1", 10, "2026-11-01T10:00:00-04:00", "cli-1", "Luis");
  // With the breaker open the detail stays with local data, so the outcome depends on the
  // arguments alone.
  pos::serviciosPos(app).allowRequest = [] { return false; };
  const std::string largo(10000, 'x');
  struct Caso {
    const char* op;
    Json args;
    // Whether the call must be refused; otherwise it must give a list, even an empty one.
    bool error;
  };
  const Caso casos[] = {
      {"ObtenerDetalleDeudaClienteSede", Json::array({largo, largo}), false},
      {"ObtenerDetalleDeudaClienteSede", Json::array({"' OR 1=1 --", "%"}), false},
      {"ObtenerDetalleDeudaClienteSede", Json::array({"LOCAL_%", nullptr}), false},
      {"ObtenerDetalleDeudaClienteSede", Json::array({5, 7}), true},
      {"ObtenerDetalleDeudaClienteSede", Json::array(), false},
      {"ObtenerClientesConDeudaSede", Json::array({"sobra"}), false},
      {"ObtenerCuentasPorCobrar", Json::array({nullptr, 3}), false},
  };
  for (const auto& c : casos) {
    // Cut to 40 characters so that the very long arguments don't flood a failure's message.
    SCOPED_TRACE(c.op + (" " + c.args.dump().substr(0, 40)));
    auto r = llamar(c.op, c.args);
    // Missing, null and surplus arguments are accepted. A number where a text is expected is
    // refused instead of being converted.
    ASSERT_EQ(r.has_value(), !c.error);
    if (r) {
      EXPECT_TRUE(r->is_array());
    } else {
      // One case in the table expects an error, so its message can be written out here, with the
      // operation and the argument named.
      EXPECT_EQ(r.error().mensaje,
                "argumentos inválidos para ObtenerDetalleDeudaClienteSede: el argumento 1 debe ser un texto");
    }
  }
  EXPECT_TRUE(tareasTerminadas());
  // The quotes and wildcards were taken as plain text: no row was added or removed, and the debt
  // keeps its state and amount.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar"), 1);
  EXPECT_EQ(deuda("a1"), "pendiente|10.00");
}

}  // namespace
}  // namespace tarvo::closing::deudas
