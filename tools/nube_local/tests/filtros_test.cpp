/*
 * Checks the query filters without a server, from the raw query string down to the rows chosen.
 * The text is first split and decoded into ordered name and value pairs, then turned into a query,
 * which is applied to rows held in memory. A helper runs that whole path for the table of cases
 * and also holds the two ways of applying a query, one giving text and one giving Json, to the
 * same result.
 */
#include "tools/nube_local/filtros.h"

#include <gtest/gtest.h>

namespace tarvo::nube_local {
namespace {

TEST(ParametrosDeConsultaTest, DecodificaEnOrden) {
  struct Caso {
    std::string consulta;
    Parametros esperado;
  };
  // Empty pairs between ampersands vanish, a name with no equals sign gets an empty value, and a
  // broken escape such as %zz or a cut %4 stays as written. Splitting comes before decoding, so
  // %26 ends up inside the value instead of starting a new pair.
  const std::vector<Caso> casos = {
      {"id=eq.a%26b%2Cc&select=empresa_id", {{"id", "eq.a&b,c"}, {"select", "empresa_id"}}},
      {"nombre=like.*caf%C3%A9*&x=a+b", {{"nombre", "like.*café*"}, {"x", "a b"}}},
      {"&&sola&v=%zz%4", {{"sola", ""}, {"v", "%zz%4"}}},
      {"", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(parametrosDeConsulta(c.consulta), c.esperado) << c.consulta;
}

// The ids of `filas` that the raw query chooses, in order.
std::vector<std::string> elegidos(const std::vector<Json>& filas, const std::string& consulta) {
  std::string error;
  auto c = interpretarConsulta(parametrosDeConsulta(consulta), error);
  EXPECT_TRUE(c) << consulta << ": " << error;
  std::vector<std::string> r;
  // EXPECT_TRUE records a failure but goes on, so this return keeps the lines below from
  // dereferencing an empty query.
  if (!c) return r;
  for (const auto& f : Json::parse(aplicarTexto(filas, *c))) r.push_back(f.value("id", ""));
  EXPECT_EQ(Json::parse(aplicarTexto(filas, *c)), aplicar(filas, *c)) << consulta;
  return r;
}

TEST(AplicarTest, LasConsultasDeLaBajada) {
  // The last row is the awkward one: its id holds a comma and a parenthesis, its estado_activo is
  // null, and it has no updated_at, so the time comparisons must leave it out.
  const std::vector<Json> filas = {
      {{"id", "p1"}, {"empresa_id", "e1"}, {"estado_activo", true}, {"archivado", false}, {"activo", true},
       {"updated_at", "2026-07-21T09:31:40.5+00:00"}},
      {{"id", "p2"}, {"empresa_id", "e1"}, {"estado_activo", true}, {"archivado", true}, {"activo", false},
       {"updated_at", "2026-07-21T09:29:40Z"}},
      {{"id", "p3"}, {"empresa_id", "e1"}, {"estado_activo", false}, {"archivado", false}, {"activo", true},
       {"updated_at", "2026-07-21T05:30:00-04:00"}},
      {{"id", "p4"}, {"empresa_id", "e2"}, {"estado_activo", true}, {"archivado", false}, {"activo", true},
       {"updated_at", "2026-07-22T00:00:00Z"}},
      {{"id", "a,b)"}, {"empresa_id", "e1"}, {"estado_activo", nullptr}, {"lista_precio_id", "l\\\"x"}},
  };
  struct Caso {
    std::string consulta;
    std::vector<std::string> ids;
  };
  const std::vector<Caso> casos = {
      {"empresa_id=eq.e1", {"p1", "p2", "p3", "a,b)"}},
      {"empresa_id=eq.e1&activo=eq.true", {"p1", "p3"}},
      {"empresa_id=eq.e1&estado_activo=is.true&select=id,nombre_completo", {"p1", "p2"}},
      {"empresa_id=eq.e1&estado_activo=eq.true&archivado=eq.false&select=id,sede_id,sedes_ids", {"p1"}},
      // Instants, whatever the offset: 09:29:40Z equals the watermark, 05:30-04:00 is 09:30Z.
      {"empresa_id=eq.e1&updated_at=gt.2026-07-21T09%3A29%3A40Z", {"p1", "p3"}},
      {"empresa_id=eq.e1&updated_at=gte.2026-07-21T09:29:40%2B00:00", {"p1", "p2", "p3"}},
      {"updated_at=lt.2026-07-21T09:30:00Z", {"p2"}},
      {"updated_at=lte.2026-07-21T05:30:00-0400", {"p2", "p3"}},
      {"select=*&id=in.(p2,%22a%2Cb)%22)", {"p2", "a,b)"}},
      {"id=in.(%22a,b%22)", {}},
      {"select=*&lista_precio_id=in.(%22l%5C%5C%5C%22x%22,zz)", {"a,b)"}},
  };
  for (const auto& c : casos) EXPECT_EQ(elegidos(filas, c.consulta), c.ids) << c.consulta;
}

}  // namespace
}  // namespace tarvo::nube_local
