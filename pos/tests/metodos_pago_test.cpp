// The payment methods the checkout offers, filtered by the terminal's branch.
#include <gtest/gtest.h>

#include "pos/metodos_pago/metodos_pago.h"
#include "pos/tests/pos_entorno.h"

namespace tarvo::pos {
namespace {

using Json = puente::Json;
using Nombres = std::vector<std::string>;

// Rows are inserted straight into Metodos_Pago, the terminal's branch is set with sede, and both
// lists are then read. One reader returns plain names and the other detailed records, which the
// fixture reduces to names so that one expectation serves both. They share the branch filter but
// part ways when nothing matches: the names fall back to a built-in list and the details stay
// empty.
class MetodosPago : public pruebas::EntornoPos {
 protected:
  // No value stores NULL, which is a different row from an empty string. The id derives from the
  // name, so names must not repeat within a test.
  void metodo(const std::string& nombre, std::optional<std::string> sedeId, bool activo = true) {
    sql("INSERT INTO Metodos_Pago (id, nombre, activo, sede_id) VALUES (?, ?, ?, ?)",
        {"m-" + nombre, nombre, activo, sedeId});
  }
  Nombres nombres() {
    auto r = ObtenerMetodosPago(app);
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    // On failure the test goes on with an empty list instead of reading a missing value.
    return r.value_or(Nombres{});
  }
  Nombres detallados() {
    auto r = ObtenerMetodosPagoDetallados(app);
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    Nombres n;
    for (const auto& m : r.value_or(std::vector<MetodoPagoDetallado>{})) n.push_back(m.nombre);
    return n;
  }
};

TEST_F(MetodosPago, FiltroDeSede) {
  // Stored out of name order: the table's order is kept.
  metodo("Zelle B7", "B7");
  metodo("Nulo", std::nullopt);
  metodo("Vacío", "");
  metodo("De B8", "B8");
  metodo("Default", "sede-default");
  // Right branch but switched off, so no expectation below includes it.
  metodo("Apagado B7", "B7", false);
  const Nombres todos{"Zelle B7", "Nulo", "Vacío", "De B8", "Default"};
  struct Caso {
    const char* sede;
    Nombres esperados;
  };
  // An empty branch and "sede-local" switch the filter off. Any other branch sees its own methods
  // plus those with a NULL or empty branch; "sede-default" is filtered like the rest and gets no
  // view of B7 or B8.
  const Caso casos[] = {
      {"", todos},
      {"sede-local", todos},
      {"B7", {"Zelle B7", "Nulo", "Vacío"}},
      {"sede-default", {"Nulo", "Vacío", "Default"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sede);
    sede(c.sede);
    EXPECT_EQ(nombres(), c.esperados);
    EXPECT_EQ(detallados(), c.esperados);
  }
}

TEST_F(MetodosPago, SinMetodosDeLaSedeLosIncorporadosSoloEnLaListaDeNombres) {
  const Nombres incorporados{"Efectivo USD", "Efectivo Bs", "Pago Móvil", "Punto de Venta Bs", "Zelle", "Cashea"};
  EXPECT_EQ(nombres(), incorporados);  // empty table
  EXPECT_EQ(detallados(), Nombres{});
  // The table is no longer empty, but nothing in it serves B7: the fallback depends on the
  // filtered result.
  metodo("De B8", "B8");
  sede("B7");
  auto r = llamar("ObtenerMetodosPago");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, Json(incorporados));
  EXPECT_EQ(*llamar("ObtenerMetodosPagoDetallados"), Json::array());
}

TEST_F(MetodosPago, DetalladosConCanalPorDefectoYBanco) {
  // The second row leaves its optional columns NULL, which come out as an empty branch, false and
  // "OTRO".
  sql("INSERT INTO Metodos_Pago (id, nombre, activo, sede_id, requiere_banco, canal) VALUES "
      "('1', 'Pago Móvil', 1, 'B7', 1, 'PAGO_MOVIL'), ('2', 'Efectivo', 1, NULL, NULL, NULL)");
  sede("B7");
  auto r = llamar("ObtenerMetodosPagoDetallados");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, Json::parse(R"([{"nombre":"Pago Móvil","sede_id":"B7","requiere_banco":true,"canal":"PAGO_MOVIL"},
                                {"nombre":"Efectivo","sede_id":"","requiere_banco":false,"canal":"OTRO"}])"));
}

TEST_F(MetodosPago, UnaConsultaQueFallaEsError) {
  // A missing table must surface as an error and not pass for an empty one, which would bring up
  // the built-in names.
  sql("DROP TABLE Metodos_Pago");
  EXPECT_FALSE(ObtenerMetodosPago(app).has_value());
  EXPECT_FALSE(ObtenerMetodosPagoDetallados(app).has_value());
}

}  // namespace
}  // namespace tarvo::pos
