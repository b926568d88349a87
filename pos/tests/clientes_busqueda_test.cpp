// The customer search as the cashier types, and the lookup by document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/clientes/clientes.h"
#include "pos/tests/clientes_entorno.h"

namespace tarvo::pos {
namespace {

class BuscarClientesTest : public pruebas::EntornoClientes {
 protected:
  std::vector<std::string> ids(const std::string& consulta) {
    auto r = BuscarClientes(app, consulta);
    EXPECT_TRUE(r) << r.error().mensaje;
    std::vector<std::string> v;
    if (r)
      for (const auto& c : *r) v.push_back(c.id);
    return v;
  }
};

TEST_F(BuscarClientesTest, CoincidenciasPorNombreDocumentoYTelefono) {
  // Read in this order: with a document by name (bytes: "Á" after "H"),
  // then without one.
  cliente("carmen", "Carmen Díaz", "ALX-77");
  cliente("doris", "Doris Pérez", "V-0412399");
  cliente("fabio", "Fabio Luna", "45");
  cliente("gil", "Gil Mora", "4-5");
  cliente("hilda", "Hilda Rojas", "20111222");
  cliente("alvaro", "Álvaro Ruiz ", "V-11.222.333", "0414-1112233");
  cliente("beatriz", "Beatriz Gómez", std::nullopt, "casa al fondo");
  cliente("ernesto", "Ernesto Ruiz", "", "04123456789");
  cliente("jose", "José Peña");
  struct Caso {
    const char* consulta;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"z", {}},  // shorter than 2 bytes
      {" z ", {}},
      {"é", {"ernesto", "carmen", "doris", "beatriz", "jose"}},  // 2 bytes: it runs, folded to "e"
      {"al", {"carmen", "alvaro", "beatriz"}},  // folded name, document prefix; a phone that contains it
      {"ÁLVA", {"alvaro"}},
      {"jose pena", {"jose"}},
      {"04.123", {"doris", "ernesto"}},  // the five digits, in a document and in a phone
      {"4-5", {"gil"}},                  // two digits are not used: "45" does not match
      {"x2011", {"hilda"}},              // the digits begin the document: a prefix match
      {"qq", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.consulta);
    EXPECT_EQ(ids(c.consulta), c.esperado);
  }
}

TEST_F(BuscarClientesTest, DevuelveLosCamposRecortados) {
  cliente("c1", " Ana Mar ", " V-1 ", " 0414 ", " l1 ");
  auto r = BuscarClientes(app, "ana");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0], (ClientePOS{"c1", "Ana Mar", "V-1", "0414", "l1"}));
}

TEST_F(BuscarClientesTest, QuinceComoMaximoYLosQueEmpiezanPrimero) {
  // The one that only contains the query has a document, so it is read first.
  cliente("contiene", "Ana Mariela", "V-9");
  // Stored in reverse: the order shown is by name, not by row.
  for (int i = 19; i >= 0; --i) cliente("m" + std::to_string(100 + i), "Mario " + std::to_string(100 + i));
  auto v = ids("mar");
  ASSERT_EQ(v.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(v[i], "m" + std::to_string(100 + i));

  sql("DELETE FROM Clientes WHERE id >= 'm103'");
  EXPECT_EQ(ids("mar"), (std::vector<std::string>{"m100", "m101", "m102", "contiene"}));
}

TEST_F(BuscarClientesTest, MismoNombreEnMayusculasYMismoDocumentoEsUnCliente) {
  cliente("a", "josé luis", "V-1");
  cliente("b", "JOSÉ LUIS", "V-1");
  cliente("c", "José Luisa", "V-1");
  cliente("d", "José Luis", "v-1");  // the document is compared as written
  EXPECT_EQ(ids("jose"), (std::vector<std::string>{"b", "d", "c"}));
}

class BuscarClienteCedulaTest : public pruebas::EntornoClientes {};

TEST_F(BuscarClienteCedulaTest, PorDocumentoOPorSusDigitos) {
  struct Caso {
    const char* guardado;
    const char* escrito;
    bool hallado;
  };
  const Caso casos[] = {
      {"V-20.111.222", "20111222", true},
      {"V-20.111.222", "v20111222", true},
      {"20111222", "V-20.111.222", true},
      {"V-20 111 222", "20111222", true},
      {"v 20 111 222", "20111222", false},  // only "v-" is a prefix
      {"J-30123456-7", "301234567", false},  // the hyphen before the check digit stays
      {"J-30123456-7", " j-30123456-7 ", true},
      {"987", " 987 ", true},
      {"987", "V-987", false},  // fewer than 4 digits: exact only
      {" E-987 ", "e-987", true},
      {"20111222", "", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.guardado) + " / " + c.escrito);
    sql("DELETE FROM Clientes");
    cliente("c1", "Cliente", c.guardado);
    auto r = BuscarClienteCedula(app, c.escrito);
    ASSERT_TRUE(r) << r.error().mensaje;
    EXPECT_EQ(r->has_value(), c.hallado);
  }
}

TEST_F(BuscarClienteCedulaTest, DevuelveElDocumentoGuardadoYVaciosEnLugarDeNulos) {
  cliente("c1", "Rosa Vera", "V-20.111.222", std::nullopt, " l2 ");
  auto r = BuscarClienteCedula(app, "20111222");
  ASSERT_TRUE(r && *r);
  EXPECT_EQ(**r, (ClientePOS{"c1", "Rosa Vera", "V-20.111.222", "", "l2"}));
}

}  // namespace
}  // namespace tarvo::pos
