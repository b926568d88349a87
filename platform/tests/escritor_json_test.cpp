// The streaming writer gives the bytes the bridge's dump of the same
// document gives, for the values where the two could part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/puente/escritor_json.h"
#include "platform/puente/operaciones.h"

namespace tarvo::puente {
namespace {

std::string volcado(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

TEST(EscritorJson, TextosYNumerosComoElVolcadoDelDocumento) {
  const std::string textos[] = {
      "", "llano", "comillas \" y \\ barra", "control \x01\x1f\t\n\r\b\f", "ñandú € 🍕",
      "mal \xff\xfe fin", "cortado \xe2\x82", "nulo \0 dentro",
  };
  const double numeros[] = {0, -0.0, 5, 0.1, 1.5, 1e21, 1e-7, 123456789.125, -3.75, 1e300,
                            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (const auto& t : textos) {
    SCOPED_TRACE(t);
    std::string s;
    EscritorJson(s).texto(t);
    EXPECT_EQ(s, volcado(Json(t)));
  }
  for (double d : numeros) {
    SCOPED_TRACE(d);
    std::string s;
    EscritorJson(s).numero(d);
    EXPECT_EQ(s, volcado(Json(d)));
  }
}

TEST(EscritorJson, EnterosComoElVolcadoDelDocumento) {
  const std::int64_t enteros[] = {0, 7, -1, 2000, std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t n : enteros) {
    SCOPED_TRACE(n);
    std::string s;
    EscritorJson w(s);
    w.abrirLista();
    w.entero(n);
    w.entero(n);
    w.cerrarLista();
    EXPECT_EQ(s, volcado(Json::array({n, n})));
  }
}

TEST(EscritorJson, ComasEntreMiembrosYEnListasAnidadasConDocumentosEnteros) {
  std::string s;
  EscritorJson w(s);
  w.abrirLista();
  w.abrirObjeto();
  w.cerrarObjeto();
  w.abrirObjeto();
  w.clave("a");
  w.textos({});
  w.clave("b");
  w.textos({"x", "y"});
  w.clave("c");
  w.abrirObjeto();
  w.clave("d");
  w.nulo();
  w.clave("e");
  w.logico(false);
  w.cerrarObjeto();
  w.clave("f");
  w.logico(true);
  w.clave("g");
  w.valor(Json{{"z", 1}, {"k", {1.5, "mal \xff"}}});
  w.cerrarObjeto();
  w.numero(2);
  w.valor(Json::array());
  w.cerrarLista();
  EXPECT_EQ(s, volcado(Json::parse(R"([{}, {"a": [], "b": ["x", "y"], "c": {"d": null, "e": false}, "f": true,)"
                                   R"( "g": {"k": [1.5, "mal \ufffd"], "z": 1}}, 2.0, []])")));
}

}  // namespace
}  // namespace tarvo::puente
