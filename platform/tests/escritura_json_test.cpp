#include <gtest/gtest.h>

#include "platform/puente/escritura_json.h"

namespace tarvo::puente {
namespace {

using Json = nlohmann::json;

TEST(EscrituraJson, NumerosCortosQueSeLeenIgualYUtf8Reparado) {
  EXPECT_EQ(escribirJson(Json{{"monto", 20.0}, {"n", -3.0}, {"x", 1.5}}), R"({"monto":20,"n":-3,"x":1.5})");
  EXPECT_EQ(escribirJson(Json::array({0.0, 1e21, 100.0})), "[0,1e+21,100]");
  const double suma = 0.1 + 0.2;
  EXPECT_EQ(Json::parse(escribirJson(Json{{"v", suma}}))["v"].get<double>(), suma);
  // A name cut in the middle of "é" must still give valid JSON.
  const std::string roto = std::string("Caf\xC3", 4);
  const std::string texto = escribirJson(Json{{"nombre", roto}, {"lineas", Json::array({Json{{"n", roto}}})}});
  auto leido = Json::parse(texto, nullptr, false);
  ASSERT_FALSE(leido.is_discarded()) << texto;
  EXPECT_EQ(leido["nombre"], "Caf\xEF\xBF\xBD");
  nlohmann::ordered_json o{{"z", 1.0}, {"a", 2.5}};
  EXPECT_EQ(escribirJson(o), R"({"z":1,"a":2.5})");
}

}  // namespace
}  // namespace tarvo::puente
