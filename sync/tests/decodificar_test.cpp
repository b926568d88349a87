// An answer decodes whole or not at all, and nothing the cloud sends can
// crash the pull.
#include <gtest/gtest.h>

#include "sync/bajada/registros.h"

namespace tarvo::bajada {
namespace {

TEST(DecodificarTest, RespuestasQueNoSeDecodifican) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"no es JSON", "[{\"id\":"},
      {"vacío", ""},
      {"objeto suelto", R"({"id":"p1","nombre":"A"})"},
      {"lista de no objetos", R"([{"id":"p1"}, 3])"},
      {"texto con número", R"([{"id":7,"nombre":"A"}])"},
      {"número con texto", R"([{"id":"p1","precio_venta":"2.5"}])"},
      {"lógico con texto", R"([{"id":"p1","estado_activo":"true"}])"},
      {"lista con no texto", R"([{"id":"p1","notas_preparacion":["a", 1]}])"},
      {"lista que no es lista", R"([{"id":"p1","sedes_ids":"b1"}])"},
      {"UTF-8 inválido", "[{\"id\":\"p\xC3\x28\"}]"},
      {"UTF-8 truncado", "[{\"id\":\"p\xE2\x82\"}]"},
  };
  for (const auto& [nombre, cuerpo] : casos) EXPECT_FALSE(decodificarProductos(cuerpo).has_value()) << nombre;
}

TEST(DecodificarTest, NulosYFaltantes) {
  auto r = decodificarProductos(R"([{"id":"p1","nombre":null,"id_pos":null,"precio_venta":null,
    "aplica_listas_precios":null,"notas_preparacion":null,"desconocido":{"x":[1,2]}}, {}])");
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 2u);
  const auto& p = (*r)[0];
  EXPECT_EQ(p.nombre, "");
  EXPECT_FALSE(p.id_pos.has_value());
  EXPECT_EQ(p.precio_venta, 0);
  EXPECT_FALSE(p.aplica_listas_precios.has_value());
  EXPECT_FALSE(p.notas_preparacion.has_value());
  EXPECT_FALSE(p.estado_activo);
  EXPECT_EQ((*r)[1].id, "");

  auto cuentas = decodificarCuentas(R"([{"id":"c1","alias":null,"activo":true}])");
  ASSERT_TRUE(cuentas.has_value());
  EXPECT_EQ((*cuentas)[0].alias, "");
  EXPECT_TRUE((*cuentas)[0].activo);
  EXPECT_EQ(decodificarPerfiles("[]")->size(), 0u);
}

TEST(DecodificarTest, CatalogoConfigDeLaEmpresa) {
  struct Caso {
    const char* nombre;
    std::string config;
    bool decodifica;
    std::size_t sedes, bancos, canales;
  };
  const std::vector<Caso> casos = {
      {"ausente", "null", true, 0, 0, 0},
      {"no objeto", R"("texto")", false, 0, 0, 0},
      {"lista", "[]", false, 0, 0, 0},
      {"mapas que no son objetos", R"({"metodos_sedes":[],"metodos_requiere_banco":"si","metodos_canales":1})", true,
       0, 0, 0},
      {"entradas de otro tipo", R"({"metodos_sedes":{"A":"S1","B":2},"metodos_requiere_banco":{"A":false,"B":"si"},
        "metodos_canales":{"A":"ZELLE","B":null},"otra":1})",
       true, 1, 1, 1},
  };
  for (const auto& c : casos) {
    auto r = decodificarEmpresas(R"([{"metodos_pago":["A","B"],"catalogo_config":)" + c.config + "}]");
    ASSERT_EQ(r.has_value(), c.decodifica) << c.nombre;
    if (!r) continue;
    const auto& e = (*r)[0];
    EXPECT_EQ(e.metodos_sedes.size(), c.sedes) << c.nombre;
    EXPECT_EQ(e.metodos_requiere_banco.size(), c.bancos) << c.nombre;
    EXPECT_EQ(e.metodos_canales.size(), c.canales) << c.nombre;
  }
  EXPECT_FALSE(decodificarEmpresas(R"([{"metodos_pago":"Efectivo"}])").has_value());
}

}  // namespace
}  // namespace tarvo::bajada
