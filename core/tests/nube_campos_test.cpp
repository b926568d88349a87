/*
 * Checks how one field of a JSON document reads as text, as a number and as printable text, and
 * that looking up a member hands back the stored value. The first test runs a table through the
 * three readers; the second goes below them, to the member lookup and the text conversion.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/nube/campos.h"

namespace tarvo::nube {
namespace {

using nlohmann::json;

TEST(CamposNubeTest, CadaValorLeeComoSuTipoOVacio) {
  struct Caso {
    const char* nombre;
    json documento;
    std::string texto, comoTextoEsperado;
    std::optional<double> numero;  // none: not a number, reads as the fallback
  };
  const std::vector<Caso> casos = {
      {"texto", {{"v", "Caja 1"}}, "Caja 1", "Caja 1", {}},
      {"texto vacío", {{"v", ""}}, "", "", {}},
      {"número entero", {{"v", 42}}, "", "42", 42},
      {"número con decimales", {{"v", 12.5}}, "", "12.5", 12.5},
      {"número negativo", {{"v", -3}}, "", "-3", -3},
      {"cero", {{"v", 0}}, "", "0", 0},
      {"número escrito como texto", {{"v", "12.5"}}, "12.5", "12.5", {}},
      {"nulo", {{"v", nullptr}}, "", "", {}},
      {"falta la clave", {{"otra", "x"}}, "", "", {}},
      {"lógico", {{"v", true}}, "", "true", {}},
      {"objeto", {{"v", {{"a", 1}}}}, "", R"({"a":1})", {}},
      {"lista", {{"v", json::array({1, 2})}}, "", "[1,2]", {}},
      {"el documento no es un objeto", json::array({"v"}), "", "", {}},
      {"el documento es nulo", json(), "", "", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(campoTexto(c.documento, "v"), c.texto);
    // Two fallbacks tell a real number from a missing one: the row holding 0 gives 0 in both
    // calls, while the text "12.5" gives 0 here and -1 in the next.
    EXPECT_EQ(campoNumero(c.documento, "v"), c.numero.value_or(0));
    EXPECT_EQ(campoNumero(c.documento, "v", -1), c.numero.value_or(-1));
    EXPECT_EQ(campoComoTexto(c.documento, "v"), c.comoTextoEsperado);
  }
}

TEST(CamposNubeTest, ElMiembroEsElMismoValorYNuloSiFalta) {
  const json o = {{"pagos", json::array({{{"monto", 5}}})}};
  // Equal addresses show that no copy is made, so the result is valid only while o lives.
  EXPECT_EQ(&campo(o, "pagos"), &o["pagos"]);
  EXPECT_TRUE(campo(o, "falta").is_null());
  EXPECT_TRUE(campo(json("texto"), "pagos").is_null());
  EXPECT_EQ(comoTexto(json()), "");
  EXPECT_EQ(comoTexto(json(7)), "7");
}

}  // namespace
}  // namespace tarvo::nube
