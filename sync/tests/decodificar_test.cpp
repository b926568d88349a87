// An answer decodes whole or not at all, and nothing the cloud sends can
// crash the pull.
#include <gtest/gtest.h>

#include <cmath>

#include "sync/bajada/lista_sax.h"
#include "sync/bajada/registros.h"

namespace tarvo::sync::bajada {
namespace {

// A single wrong member or element rejects the whole answer, good records included: in
// [{"id":"p1"}, 3] the first object is fine, yet the result is an empty optional, not a list of
// one. The empty body is rejected too, so it is kept apart from "[]", which decodes to no records.
TEST(DecodificarTest, RespuestasQueNoSeDecodifican) {
  // The two UTF-8 cases are ordinary literals because a raw string would not turn \x into a byte.
  // C3 announces a two-byte character but 28 is an opening parenthesis, not a continuation byte;
  // E2 82 starts a three-byte character and the closing quote comes where its third byte belongs.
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

// A null and a missing key end alike: plain members keep "", 0 or false, and optional members stay
// without a value. Unknown keys are skipped whatever they hold.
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
  // The empty object still counts as a record, with an empty id. Decoding checks types, not
  // presence, so code that needs an id has to look for it itself.
  EXPECT_EQ((*r)[1].id, "");

  auto cuentas = decodificarCuentas(R"([{"id":"c1","alias":null,"activo":true}])");
  ASSERT_TRUE(cuentas.has_value());
  EXPECT_EQ((*cuentas)[0].alias, "");
  EXPECT_TRUE((*cuentas)[0].activo);
  // An answer without records is a present, empty list. Writers rely on that difference from a
  // failed read, since an empty list can clear or switch off rows and a failure must not.
  EXPECT_EQ(decodificarPerfiles("[]")->size(), 0u);
}

// The large answers are read as the parser goes; these are the places where
// such a reader could part from a parsed document.
TEST(DecodificarTest, LasRespuestasGrandesComoUnDocumento) {
  // The repeated key shows that the last occurrence decides: "A" is good, but the 3 after it
  // spoils the record. 1e400 is past the largest double, about 1.8e308, and is refused rather than
  // turned into infinity. A fault in the second record also discards the first, already read by
  // then.
  const std::vector<std::pair<std::string, std::string>> noDecodifican = {
      {"lista dentro de la lista", R"([[{"id":"p1"}]])"},
      {"texto suelto en la lista", R"(["p1"])"},
      {"basura tras la lista", R"([{"id":"p1"}] x)"},
      {"número desbordado", R"([{"id":"p1","precio_venta":1e400}])"},
      {"objeto donde va un texto", R"([{"id":{"v":"p1"}}])"},
      {"lista donde va un número", R"([{"id":"p1","costo":[1]}])"},
      {"nulo en una lista de textos", R"([{"id":"p1","sedes_ids":["s1",null]}])"},
      {"lista dentro de una lista de textos", R"([{"id":"p1","notas_preparacion":["a",["b"]]}])"},
      {"repetido: el último es el malo", R"([{"id":"p1","nombre":"A","nombre":3}])"},
      {"el malo en el segundo registro", R"([{"id":"p1"},{"id":"p2","archivado":1}])"},
  };
  for (const auto& [nombre, cuerpo] : noDecodifican) EXPECT_FALSE(decodificarProductos(cuerpo).has_value()) << nombre;

  // One record packed with traps. The id and nombre inside "otro" have wrong types but sit under
  // an unknown key, so they must neither fail the answer nor leak into the record. The outer
  // nombre is 7 and then "Último"; the later value replaces the earlier mistake.
  auto r = decodificarProductos(R"([{"otro":[{"id":5,"nombre":[]}],"id":"p1","nombre":7,"nombre":"Último",
    "precio_venta":3,"costo":18446744073709551615,"precio_modificable":true,"aplica_listas_precios":false,
    "estado_activo":true,"archivado":false,"notas_preparacion":["x"],"notas_preparacion":[],"id_pos":"A1",
    "categoria_id":"c1","codigo_barras":"759","grupo_similar":"g","sede_id":"s1","sedes_ids":["s1","s2"],
    "sedes_ids":null,"extra":{"a":{"b":[1,{"c":null}]}}}])");
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 1u);
  const auto& p = (*r)[0];
  EXPECT_EQ(p.id, "p1");
  EXPECT_EQ(p.nombre, "Último");
  EXPECT_EQ(p.precio_venta, 3.0);
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit integer and too big for a signed
  // one. As a double it rounds to 2^64, and so does the literal here, which is why exact equality
  // holds.
  EXPECT_EQ(p.costo, 18446744073709551615.0);
  EXPECT_TRUE(p.precio_modificable);
  EXPECT_EQ(p.aplica_listas_precios, std::optional<bool>(false));
  EXPECT_TRUE(p.estado_activo);
  // The key came as ["x"] and then as []. The second list has to start afresh: the result is a
  // list that is present and empty, with no "x" left over.
  EXPECT_EQ(p.notas_preparacion, std::optional<std::vector<std::string>>(std::vector<std::string>{}));
  EXPECT_EQ(p.id_pos, std::optional<std::string>("A1"));
  EXPECT_EQ(p.categoria_id, std::optional<std::string>("c1"));
  EXPECT_EQ(p.codigo_barras, std::optional<std::string>("759"));
  EXPECT_EQ(p.grupo_similar, std::optional<std::string>("g"));
  EXPECT_EQ(p.sede_id, std::optional<std::string>("s1"));
  // Here a list is followed by null, and the null wins: the two texts already gathered are dropped
  // and the member goes back to having no value.
  EXPECT_FALSE(p.sedes_ids.has_value());
  EXPECT_EQ(decodificarProductos(" [ ] ")->size(), 0u);

  auto clientes = decodificarClientes(R"([{"id":"c1","nombre":"Ana","rif_cedula":"V1","telefono":null,
    "email":"a@b.c","lista_precio_id":"l1"}])");
  ASSERT_TRUE(clientes.has_value());
  EXPECT_EQ((*clientes)[0].rif_cedula, std::optional<std::string>("V1"));
  EXPECT_FALSE((*clientes)[0].telefono.has_value());
  EXPECT_EQ((*clientes)[0].lista_precio_id, std::optional<std::string>("l1"));
  EXPECT_FALSE(decodificarClientes(R"([{"id":"c1","email":false}])").has_value());

  auto precios = decodificarPrecios(R"([{"id":"x1","producto_id":"p1","lista_precio_id":"l1","precio":2.5,
    "cantidad_minima":6,"fecha_actualizacion":"2026-01-01"}])");
  ASSERT_TRUE(precios.has_value());
  EXPECT_EQ((*precios)[0].precio, 2.5);
  EXPECT_EQ((*precios)[0].cantidad_minima, std::optional<double>(6));
  EXPECT_FALSE(decodificarPrecios(R"([{"id":"x1","precio":"2.5"}])").has_value());

  auto sedes = decodificarProductosSede(R"([{"id":"p1","sede_id":null,"sedes_ids":["s1"]}])");
  ASSERT_TRUE(sedes.has_value());
  EXPECT_EQ((*sedes)[0].sedes_ids, std::optional<std::vector<std::string>>(std::vector<std::string>{"s1"}));
  // sede_id takes a text and sedes_ids a list, and the reader holds each key to its own type: a
  // list under sede_id rejects the answer although its neighbour would accept it.
  EXPECT_FALSE(decodificarProductosSede(R"([{"id":"p1","sede_id":["s1"]}])").has_value());
}

// The configuration is checked loosely inside and strictly outside. A null gives three empty maps
// and a text or a list in its place rejects the answer, but within an object a map of the wrong
// shape counts as empty and a wrong entry is dropped alone: {"A":"S1","B":2} keeps A, so one entry
// is expected.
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
    // The case's text is spliced in as raw JSON, so "null" becomes a JSON null and a text value
    // has to bring its own quotes.
    auto r = decodificarEmpresas(R"([{"metodos_pago":["A","B"],"catalogo_config":)" + c.config + "}]");
    ASSERT_EQ(r.has_value(), c.decodifica) << c.nombre;
    if (!r) continue;
    const auto& e = (*r)[0];
    EXPECT_EQ(e.metodos_sedes.size(), c.sedes) << c.nombre;
    EXPECT_EQ(e.metodos_requiere_banco.size(), c.bancos) << c.nombre;
    EXPECT_EQ(e.metodos_canales.size(), c.canales) << c.nombre;
  }
  // The tolerance stops at catalogo_config: a metodos_pago that is a text instead of a list fails
  // the answer.
  EXPECT_FALSE(decodificarEmpresas(R"([{"metodos_pago":"Efectivo"}])").has_value());
}

// The corners where a reader that parses as it goes could part from the
// parsed document: what decodes and what does not, over every member type.
struct Muestra {
  std::string t;
  std::optional<std::string> ot;
  double n = 0;
  std::optional<double> on;
  bool b = false;
  std::optional<bool> ob;
  std::optional<std::vector<std::string>> l;
  // The defaulted comparison tells a missing list from an empty one, but compares doubles by
  // value, so -0.0 equals 0. The sign of zero therefore needs its own checks with signbit.
  bool operator==(const Muestra&) const = default;
};

// Each row ties a JSON key to a member, and the member's type decides which values the reader
// accepts for it. A new member of Muestra needs a row here and a larger array size, or its key is
// treated as unknown.
constexpr std::array<CampoSax<Muestra>, 7> kCamposMuestra{{
    {"t", &Muestra::t},
    {"ot", &Muestra::ot},
    {"n", &Muestra::n},
    {"on", &Muestra::on},
    {"b", &Muestra::b},
    {"ob", &Muestra::ob},
    {"l", &Muestra::l},
}};

TEST(DecodificarTest, ElLectorSaxEnLasEsquinasDelFormato) {
  // Two thousand lists, one inside the other. Placed under an unknown key, they must be skipped
  // without exhausting the stack, and the "t" that follows must still be read.
  const std::string hondo = std::string(2000, '[') + std::string(2000, ']');
  struct Caso {
    const char* nombre;
    std::string cuerpo;
    bool decodifica;
  };
  // The two NUL cases give their length because a literal passed alone would end at the NUL: 11
  // characters of list, the NUL and "basura" make 18. A NUL after the list ends the text, while
  // one before the closing bracket breaks it. ED A0 80 encodes half of a surrogate pair and C0 80
  // spells NUL in two bytes; both are invalid UTF-8. An underflow such as 1e-400 is accepted, an
  // overflow is not.
  const std::vector<Caso> casos = {
      {"todos los tipos", R"([{"t":"a","ot":"b","n":1.5,"on":-2,"b":true,"ob":false,"l":["x","y"]}])", true},
      {"nulos", R"([{"t":null,"ot":null,"n":null,"on":null,"b":null,"ob":null,"l":null}, {}])", true},
      {"repetidos: cuenta el último", R"([{"t":1,"t":"ok","l":["a"],"l":["b","c"],"on":"x","on":null}])", true},
      {"repetido: el último es el malo", R"([{"t":"ok","t":1}])", false},
      {"desconocidos a cualquier hondura", R"([{"x":{"t":1,"y":[{"l":3}]},"t":"a","z":[[],{}]}])", true},
      {"menos cero, subnormal, enteros grandes", R"([{"n":-0,"on":-0.0}, {"n":1e-400,"on":18446744073709551615}])",
       true},
      {"entero de más de 64 bits", R"([{"n":123456789012345678901234567890}])", true},
      {"marca de orden de bytes al inicio", "\xEF\xBB\xBF[{\"t\":\"a\"}]", true},
      {"NUL tras la lista", std::string("[{\"t\":\"a\"}]\0basura", 18), true},
      {"desconocido muy hondo", "[{\"x\":" + hondo + ",\"t\":\"a\"}]", true},
      {"escapes", R"([{"t":"\u00e9\ud83d\ude00\u0000\"\\\/\b\f\n\r\t"}])", true},
      {"sustituto suelto", R"([{"t":"\ud800"}])", false},
      {"control sin escapar", "[{\"t\":\"a\x01\"}]", false},
      {"UTF-8 de un sustituto", "[{\"t\":\"\xED\xA0\x80\"}]", false},
      {"UTF-8 demasiado largo", "[{\"t\":\"\xC0\x80\"}]", false},
      {"número desbordado", R"([{"n":1e400}])", false},
      {"número mal formado", R"([{"n":01}])", false},
      {"coma de más", R"([{"t":"a"},])", false},
      {"basura tras la lista", R"([{"t":"a"}] x)", false},
      {"NUL dentro de la lista", std::string("[{\"t\":\"a\"}\0]", 12), false},
      {"raíz que no es lista", R"({"t":"a"})", false},
      {"elemento que no es objeto", R"([{"t":"a"},"b"])", false},
      {"texto con número", R"([{"t":1}])", false},
      {"número con lógico", R"([{"on":true}])", false},
      {"lógico con número", R"([{"ob":0}])", false},
      {"lista con objeto", R"([{"l":{}}])", false},
      {"lista con no texto", R"([{"l":["a",null]}])", false},
      {"lista dentro de la lista de textos", R"([{"l":["a",["b"]]}])", false},
      {"objeto donde va un número", R"([{"n":{"v":1}}])", false},
      {"vacío", "", false},
      {"lista vacía entre espacios", " \n[ ]\t", true},
  };
  for (const auto& c : casos) {
    // This pass checks acceptance alone; the values kept for the trickier inputs are compared
    // after the loop.
    const auto r = decodificarListaSax(c.cuerpo, kCamposMuestra);
    EXPECT_EQ(r.has_value(), c.decodifica) << c.nombre;
  }
  auto r = decodificarListaSax(R"([{"t":1,"t":"ok","l":["a"],"l":["b","c"],"on":"x","on":null,"n":-0},
    {"x":{"t":1},"ob":true,"on":-0.0,"n":18446744073709551615}])", kCamposMuestra);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0], (Muestra{"ok", {}, 0, {}, false, {}, std::vector<std::string>{"b", "c"}}));
  // "-0" without a decimal point is read as the integer zero and loses its sign, while "-0.0" is
  // read as a double and keeps it.
  EXPECT_FALSE(std::signbit((*r)[0].n));
  EXPECT_TRUE(std::signbit(*(*r)[1].on));
  EXPECT_EQ((*r)[1], (Muestra{"", {}, 18446744073709551615.0, -0.0, false, true, {}}));
  const auto escapes = decodificarListaSax(R"([{"t":"\u00e9\ud83d\ude00\u0000\"\\"}])", kCamposMuestra);
  ASSERT_TRUE(escapes.has_value());
  // The nine bytes are two for é, four for the character made by joining the pair d83d and de00,
  // then the NUL, the quote and the backslash. Without the explicit length the expected text would
  // end before the NUL.
  EXPECT_EQ((*escapes)[0].t, std::string("\xC3\xA9\xF0\x9F\x98\x80\0\"\\", 9));
}

}  // namespace
}  // namespace tarvo::sync::bajada
