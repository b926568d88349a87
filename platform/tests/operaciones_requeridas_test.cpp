// The arguments an operation names at registration: a call that leaves one
// out or null is refused by name before the operation runs; the others keep
// their empty value.
#include <gtest/gtest.h>

#include "platform/puente/operaciones.h"

namespace tarvo::puente {
namespace {

// Registers typed lambdas in a RegistroOperaciones, calls them through the registry with JSON
// lists, and compares the dumped result or the error text. The typed lambdas raise a shared
// counter, llamadas, so a refusal is checked both by its wording and by the body not having run.
// Ajustes is filled by from_json, whose two kinds of exception come back as two different
// messages. The last test reads the number of parameters the registry worked out for an operation.
struct Ajustes {
  std::int64_t copias = 0;
};

// nlohmann finds this by argument-dependent lookup when it converts an argument to Ajustes. The
// type_error ends up as the general "debe ser un objeto válido", while the text of CampoInvalido
// is appended after the argument's name. Without "copias" in the object, the field keeps its 0.
void from_json(const Json& j, Ajustes& a) {
  if (!j.is_object()) throw Json::type_error::create(302, "se esperaba un objeto", &j);
  if (auto it = j.find("copias"); it != j.end()) {
    // get alone would turn 2.5 into 2 without complaint; the check refuses anything not stored as
    // an integer.
    if (!it->is_number_integer()) throw CampoInvalido("copias debe ser un número entero");
    a.copias = it->get<std::int64_t>();
  }
}

class OperacionesRequeridasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two names for three parameters: pedido and nota are required, and extra is optional,
    // becoming 0 when absent.
    ops.agregar(
        "Nota",
        [this](std::string pedido, std::string nota, int extra) {
          ++llamadas;
          return pedido + "|" + nota + "|" + std::to_string(extra);
        },
        {"pedido", "nota"});
    ops.agregar(
        "Ajustar",
        [this](Ajustes a) {
          ++llamadas;
          return a.copias;
        },
        {"ajustes"});
    ops.agregar("Libre", [this](std::string a) {
      ++llamadas;
      return a;
    });
    // Takes the raw Json list, so there is no parameter list to count and aridad gives nullopt.
    ops.registrar("Propia", [](Json&) -> Resultado<Json> { return Json(1); });
  }

  // A result comes back dumped, so a text keeps its JSON quotes; an error comes back as bare text.
  std::string llamar(std::string_view op, Json args) {
    auto r = ops.llamar(op, std::move(args));
    return r ? r->dump() : r.error().mensaje;
  }

  RegistroOperaciones ops;
  int llamadas = 0;
};

TEST_F(OperacionesRequeridasTest, UnArgumentoRequeridoQueFaltaOEsNuloSeNombra) {
  struct Caso {
    const char* nombre;
    std::string op;
    // A braced list becomes an object only if every element is a two-item list starting with a
    // text: {"p1", nullptr} is an array, and {{{"copias", 2}}} is an array holding one object.
    Json args;
    std::string respuesta;
    bool corre;
  } casos[] = {
      {"sin argumentos", "Nota", Json::array(), "argumentos inválidos para Nota: falta el argumento 1 (pedido)", false},
      {"el segundo nulo", "Nota", {"p1", nullptr}, "argumentos inválidos para Nota: falta el argumento 2 (nota)", false},
      {"todos nulos", "Nota", {nullptr, nullptr, nullptr},
       "argumentos inválidos para Nota: falta el argumento 1 (pedido)", false},
      {"de otro tipo", "Nota", {"p1", 5}, "argumentos inválidos para Nota: el argumento 2 (nota) debe ser un texto",
       false},
      {"el opcional de otro tipo", "Nota", {"p1", "n", "x"},
       "argumentos inválidos para Nota: el argumento 3 debe ser un número entero", false},
      {"el opcional ausente", "Nota", {"p1", ""}, "\"p1||0\"", true},
      {"un registro ausente", "Ajustar", {nullptr},
       "argumentos inválidos para Ajustar: falta el argumento 1 (ajustes)", false},
      {"un campo de otro tipo", "Ajustar", {{{"copias", "x"}}},
       "argumentos inválidos para Ajustar: el argumento 1 (ajustes): copias debe ser un número entero", false},
      {"un registro que no es objeto", "Ajustar", {"x"},
       "argumentos inválidos para Ajustar: el argumento 1 (ajustes) debe ser un objeto válido", false},
      {"un registro válido", "Ajustar", {{{"copias", 2}}}, "2", true},
      {"sin nombres, lo ausente queda vacío", "Libre", Json::array(), "\"\"", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The counter runs on across the rows, so each one compares against its own starting value.
    const int antes = llamadas;
    EXPECT_EQ(llamar(c.op, c.args), c.respuesta);
    EXPECT_EQ(llamadas - antes, c.corre ? 1 : 0);
  }
}

TEST_F(OperacionesRequeridasTest, CadaOperacionDiceCuantosArgumentosToma) {
  // Counts parameters, not names: Nota has three parameters but only two names.
  EXPECT_EQ(ops.aridad("Nota"), 3u);
  EXPECT_EQ(ops.aridad("Ajustar"), 1u);
  EXPECT_EQ(ops.aridad("Propia"), std::nullopt);
  EXPECT_EQ(ops.aridad("NoExiste"), std::nullopt);
}

}  // namespace
}  // namespace tarvo::puente
