#include "tools/nube_local/filtros.h"

#include <gtest/gtest.h>

namespace tarvo::nube_local {
namespace {

TEST(ParametrosDeConsultaTest, DecodificaEnOrden) {
  struct Caso {
    std::string consulta;
    Parametros esperado;
  };
  const std::vector<Caso> casos = {
      {"id=eq.a%26b%2Cc&select=empresa_id", {{"id", "eq.a&b,c"}, {"select", "empresa_id"}}},
      {"nombre=like.*caf%C3%A9*&x=a+b", {{"nombre", "like.*café*"}, {"x", "a b"}}},
      {"&&sola&v=%zz%4", {{"sola", ""}, {"v", "%zz%4"}}},
      {"", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(parametrosDeConsulta(c.consulta), c.esperado) << c.consulta;
}

}  // namespace
}  // namespace tarvo::nube_local
