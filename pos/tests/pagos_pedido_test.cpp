// Reading a past sale's payments: local rows, an old table, then the cloud's
// sale-detail RPC and payments table on the stand-in.
#include <gtest/gtest.h>

#include "pos/pagos/pagos_pedido.h"
#include "pos/tests/pos_entorno.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pos {
namespace {

using nube_local::Json;

constexpr const char* kUuidFactura = "0f8e7d6c-5b4a-4938-8271-605f4e3d2c1b";
constexpr const char* kRpc = "/rest/v1/rpc/pos_obtener_detalles_venta";
constexpr const char* kTabla = "/rest/v1/ventas_pagos";

class PagosPedido : public pruebas::EntornoPos {
 protected:
  void SetUp() override {
    pruebas::EntornoPos::SetUp();
    ASSERT_TRUE(nube.iniciar().has_value());
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ? WHERE id = 1", {nube.url(), nube.clave()});
    // The parent order for the local payment rows that the tests add.
    sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('ped-1', 'sistema', 10, 'venta_rapida', "
        "'cobrado')");
    // One row can be found by id_pos and the other by factura_id. Both hold values of the wrong
    // type, such as a numeric reference, "sí" for a flag and "diez" for an amount, to show how the
    // reader replaces them.
    nube.insertar("ventas_pagos",
                  Json::array({{{"id", "n1"}, {"id_pos", "V-77"}, {"factura_id", "otra"}, {"tipo_pago", "Zelle"},
                                {"monto", 12.5}, {"tasa_cambio", 40}, {"referencia", 991}, {"verificado", "sí"}},
                               {{"id", "n2"}, {"id_pos", "x"}, {"factura_id", kUuidFactura}, {"tipo_pago", "Efectivo USD"},
                                {"monto", "diez"}, {"tasa_cambio", nullptr}, {"cuenta_receptora_alias", "Caja"},
                                {"verificado", true}}}));
  }

  Json pagos(const std::string& id) { return ObtenerPagosPedido(app, id); }

  // Counts requests to every route, so zero means the cloud was not consulted at all.
  std::size_t peticiones() const { return nube.solicitudes().size(); }

  nube_local::NubeLocal nube;
};

TEST_F(PagosPedido, LasFilasLocalesBastan) {
  sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, referencia, cuenta_receptora_alias, verificado) "
      "VALUES ('p1', 'ped-1', 'Pago Móvil', 7.5, '1234', 'Banesco', 1), ('p2', 'ped-1', 'Efectivo USD', 2.5, NULL, "
      "NULL, NULL)");
  // The spaces around the id are trimmed before the lookup. The account alias appears twice, under
  // its own name and as banco, and NULL columns become empty text or false.
  EXPECT_EQ(pagos(" ped-1 "), Json::parse(R"([
    {"id":"p1","tipo":"Pago Móvil","monto":7.5,"referencia":"1234","cuenta_receptora_alias":"Banesco",
     "banco":"Banesco","comprobante_url":"","verificado":true},
    {"id":"p2","tipo":"Efectivo USD","monto":2.5,"referencia":"","cuenta_receptora_alias":"","banco":"",
     "comprobante_url":"","verificado":false}])"));
  EXPECT_EQ(peticiones(), 0u);

  // A table from before the reference, account and proof columns.
  sql("DROP TABLE Pagos_Pedido");
  sql("CREATE TABLE Pagos_Pedido (id TEXT PRIMARY KEY, pedido_id TEXT, tipo_pago TEXT, monto REAL)");
  sql("INSERT INTO Pagos_Pedido VALUES ('v1', 'ped-1', 'Efectivo Bs', 3)");
  // Columns the table lacks read as empty or false, and the row still counts as a local answer, so
  // no request follows.
  EXPECT_EQ(pagos("ped-1"), Json::parse(R"([{"id":"v1","tipo":"Efectivo Bs","monto":3.0,"referencia":"",
    "cuenta_receptora_alias":"","banco":"","comprobante_url":"","verificado":false}])"));
  EXPECT_EQ(peticiones(), 0u);
}

TEST_F(PagosPedido, SinFilasLocalesPreguntaALaNube) {
  // The unknown key shows that the RPC's payments are returned untouched, without the normalising
  // that table rows get.
  const Json delRpc = Json::array({{{"tipo_pago", "Punto"}, {"monto", 4}, {"lo_que_sea", 1}}});
  struct Caso {
    const char* nombre;
    std::string id;
    int estado;
    Json respuesta;
    Json esperado;
    std::string consulta;  // of the table read; "" when none is made
  };
  // The stored reference 991 is a number, so it reads as empty, and "sí" is not a boolean, so it
  // reads as false.
  const Json deLaTabla77 = Json::parse(R"([{"id":"n1","tipo":"Zelle","monto":12.5,"tasa_cambio":40,"referencia":"",
    "cuenta_receptora_alias":"","banco":"","comprobante_url":"","verificado":false}])");
  // The amount "diez" and the null rate both become 0.
  const Json deLaTablaUuid = Json::parse(R"([{"id":"n2","tipo":"Efectivo USD","monto":0,"tasa_cambio":0,
    "referencia":"","cuenta_receptora_alias":"Caja","banco":"Caja","comprobante_url":"","verificado":true}])");
  const std::string select =
      "select=id,tipo_pago,monto,tasa_cambio,referencia,cuenta_receptora_alias,comprobante_url,verificado";
  // The RPC is used only if the status, the ok flag and a non-empty list all agree. A UUID may be
  // either identifier, so the table is searched by both; any other id is matched against id_pos
  // alone, with the space and the ampersand escaped.
  const Caso casos[] = {
      {"el RPC responde con pagos", "V-77", 200, {{"ok", true}, {"pagos", delRpc}}, delRpc, ""},
      {"el RPC responde ok falso", "V-77", 200, {{"ok", false}, {"pagos", delRpc}}, deLaTabla77,
       select + "&id_pos=eq.V-77"},
      {"el RPC sin pagos", "V-77", 200, {{"ok", true}, {"pagos", Json::array()}}, deLaTabla77,
       select + "&id_pos=eq.V-77"},
      {"el RPC falla", "V-77", 500, {{"ok", true}, {"pagos", delRpc}}, deLaTabla77, select + "&id_pos=eq.V-77"},
      {"un UUID busca por factura o por id_pos", kUuidFactura, 500, nullptr, deLaTablaUuid,
       select + "&or=(factura_id.eq." + kUuidFactura + ",id_pos.eq." + kUuidFactura + ")"},
      {"otro id va escapado", "V 1&x", 500, nullptr, Json::array(), select + "&id_pos=eq.V%201%26x"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.limpiarSolicitudes();
    // Registered anew in each turn so that it answers with the current case.
    nube.registrarRpc("pos_obtener_detalles_venta", [&](const Json& p, const nube_local::Solicitud&) {
      // The RPC receives the id as it was given, since a JSON body needs no URL escaping.
      EXPECT_EQ(p, (Json{{"p_identificador", c.id}}));
      return nube_local::RespuestaRpc{c.estado, c.respuesta};
    });
    EXPECT_EQ(pagos(c.id), c.esperado);
    auto rpc = nube.solicitudes("POST", kRpc);
    // Asked exactly once, even when it fails with 500.
    ASSERT_EQ(rpc.size(), 1u);
    // The project's key itself serves as the bearer here.
    EXPECT_EQ(rpc[0].cabecera("Authorization"), "Bearer " + nube.clave());
    auto tabla = nube.solicitudes("GET", kTabla);
    // The table is read only when the RPC gave nothing usable.
    ASSERT_EQ(tabla.size(), c.consulta.empty() ? 0u : 1u);
    if (!tabla.empty()) {
      EXPECT_EQ(tabla[0].consulta, c.consulta);
      EXPECT_EQ(tabla[0].cabecera("Authorization"), "Bearer " + nube.clave());
    }
  }
}

TEST_F(PagosPedido, UnIdEnBlancoNoPreguntaANadie) {
  // A tab counts as blank too, and the result is the same directly and through the bridge.
  for (const char* id : {"", "   ", " \t "}) {
    EXPECT_EQ(pagos(id), Json::array());
    EXPECT_EQ(llamar("ObtenerPagosPedido", Json::array({id})).value(), Json::array());
  }
  EXPECT_EQ(peticiones(), 0u);
}

}  // namespace
}  // namespace tarvo::pos
