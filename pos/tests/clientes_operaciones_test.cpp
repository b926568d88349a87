// The customer operations as the page calls them: positional JSON in, JSON
// (or the error text) out.
#include <gtest/gtest.h>

#include "pos/operaciones.h"
#include "pos/tests/clientes_entorno.h"

namespace tarvo::pos {
namespace {

using nlohmann::json;

class OperacionesClientesTest : public pruebas::EntornoClientes {
 protected:
  void SetUp() override {
    // The base SetUp gives app its database and has to run before the operations are registered on
    // that app.
    EntornoClientes::SetUp();
    registrarOperacionesPos(ops, app);
  }
  puente::RegistroOperaciones ops;
};

TEST_F(OperacionesClientesTest, ArgumentosYResultadosEnJson) {
  cliente("c1", "Ana Vera", "V-20.111.222", std::nullopt, "l1");
  // The phone is NULL in the table and reaches the page as an empty string.
  const json ana = {{"id", "c1"}, {"nombre", "Ana Vera"}, {"rif_cedula", "V-20.111.222"}, {"telefono", ""},
                    {"lista_precio_id", "l1"}};
  struct Caso {
    const char* op;
    json args;
    json esperado;
  };
  // The cases share one customer and run in order. ActualizarCliente changes its document to
  // "V-1", which is why GuardarClienteLocal then finds "c1" instead of creating a customer.
  // Arguments left out act as empty: no query gives no results, and no name gives an empty id.
  // Operations without a result answer null.
  const Caso casos[] = {
      {"BuscarClientes", json::array({"ana"}), json::array({ana})},
      {"BuscarClientes", json::array({"a"}), json::array()},
      {"BuscarClientes", json::array(), json::array()},
      {"BuscarClienteCedula", json::array({"20111222"}), ana},
      {"BuscarClienteCedula", json::array({"999999"}), nullptr},
      {"BuscarClienteCedula", json::array({nullptr}), nullptr},
      {"AsignarListaPrecioCliente", json::array({"c1", ""}), nullptr},
      {"ActualizarCliente", json::array({"c1", "V-1", "Ana", "0414"}), nullptr},
      {"GuardarClienteLocal", json::array({"V-1", "Ana María"}), "c1"},
      {"GuardarClienteLocal", json::array({"V-1"}), ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.op) + c.args.dump());
    auto r = ops.llamar(c.op, c.args);
    ASSERT_TRUE(r) << r.error().mensaje;
    EXPECT_EQ(*r, c.esperado);
  }
  // The list argument is missing as well, but the blank customer is what gets reported.
  auto r = ops.llamar("AsignarListaPrecioCliente", json::array({""}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "Selecciona un cliente válido antes de asignar una tarifa.");
}

}  // namespace
}  // namespace tarvo::pos
