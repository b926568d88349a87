// The till's waiters: the list united with the orders' names, creation that
// finds an existing user without demoting cashiers or managers, and removal
// that touches only waiter rows.
#include "orders/meseros/meseros.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "orders/tests/orders_entorno.h"

namespace tarvo::orders {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The list has two sources, and the helpers plant one row in each: usuario a user with a role,
// pedidoDe an order that carries a waiter's name as plain text. The seeded 'sistema' user is
// present from the start and counts in totals over Usuarios.
class Meseros : public pruebas::EntornoOrders {
 protected:
  // Every planted user gets the same pin_hash, so a test can see whether creating a waiter
  // disturbed it.
  void usuario(const std::string& id, const std::string& nombre, const std::string& rol) {
    sql("INSERT INTO Usuarios (id, nombre, rol, pin_hash) VALUES (?, ?, ?, '1234')", {id, nombre, rol});
  }
  // The waiter's name needs no matching user, which is how a name can outlive its row in Usuarios.
  void pedidoDe(const std::string& id, const std::string& mesero) {
    sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado, mesero_nombre) "
        "VALUES (?, 'sistema', 10, 'restaurante', 'ABIERTA', ?)",
        {id, mesero});
  }
  std::string rolDe(const std::string& id) { return texto("SELECT rol FROM Usuarios WHERE id = ?", {id}); }
  // A failed read is recorded as a test failure and gives an empty list, so the calling test
  // carries on instead of stopping here.
  std::vector<std::string> lista() {
    auto r = ObtenerMeseros(app);
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return r.value_or(std::vector<std::string>{});
  }
};

// Names are merged by exact text: the two "Ciro" users and the repeated "dora" each give one
// entry, while "CIRO" from an order stays apart. Empty names and the cashier are left out.
TEST_F(Meseros, LaListaUneUsuariosYPedidosComparandoExactoYOrdenaSinMayusculas) {
  usuario("u1", "Ciro", "mesero");
  usuario("u2", "Ciro", "mesero");
  usuario("u3", "dora", "vendedor");
  usuario("u4", "elsa", "mesero");
  usuario("u5", "Gustavo", "cajero");  // not a waiter
  usuario("u6", "", "mesero");
  pedidoDe("p1", "CIRO");
  pedidoDe("p2", "dora");
  pedidoDe("p3", "");
  // This order sets no waiter at all, unlike p3 with its empty text; neither may add an entry.
  sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('p4', 'sistema', 1, 'general', 'PAGADA')");
  EXPECT_THAT(lista(), ElementsAre("CIRO", "Ciro", "dora", "elsa"));
}

// The page must receive an empty array and not null, hence the check on the dumped text.
TEST_F(Meseros, SinNombresLaListaEsVaciaYPorElPuenteEsUnArreglo) {
  EXPECT_THAT(lista(), IsEmpty());
  auto j = llamar("ObtenerMeseros");
  ASSERT_TRUE(j.has_value()) << j.error().mensaje;
  EXPECT_EQ(j->dump(), "[]");
}

TEST_F(Meseros, UnFalloDeLaConsultaSeDevuelve) {
  sql("ALTER TABLE Pedidos RENAME COLUMN mesero_nombre TO otro");
  auto r = ObtenerMeseros(app);
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error().mensaje, ::testing::StartsWith("error obteniendo meseros: "));
}

// The name is stored without its outer spaces and with the terminal's branch. Asking again for
// "LUIS" finds that row regardless of case and returns its id without adding another.
TEST_F(Meseros, CrearGuardaRecortadoConSuSedeSinPinYDevuelveElMismoLaSegundaVez) {
  sql("UPDATE Configuracion_Local SET sede_id = 'sede-norte' WHERE id = 1");
  auto id = llamar("CrearMesero", pruebas::Json::array({"  Luis  "}));
  ASSERT_TRUE(id.has_value()) << id.error().mensaje;
  const std::string nuevo = id->get<std::string>();
  // The suffix is a random (version 4) UUID, which fixes the 4 that opens the third group and
  // limits the first digit of the fourth to 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(nuevo, std::regex("mesero-local-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                                 "[0-9a-f]{12}")))
      << nuevo;
  // Joining NULL with || makes the whole text NULL, so the two hashes, expected to be NULL here,
  // are replaced by words first.
  EXPECT_EQ(texto("SELECT nombre || '|' || rol || '|' || sede_id || '|' || IFNULL(pin_hash, 'sin pin') || '|' || "
                  "IFNULL(password_hash, 'sin clave') FROM Usuarios WHERE id = ?",
                  {nuevo}),
            "Luis|mesero|sede-norte|sin pin|sin clave");

  auto otra = CrearMesero(app, "LUIS");
  ASSERT_TRUE(otra.has_value());
  EXPECT_EQ(*otra, nuevo);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Usuarios WHERE LOWER(nombre) = 'luis'"), 1);
}

// Without a settings row the branch cannot be read, yet the waiter is still created. The brackets
// tell an empty text from NULL, which would make the result NULL.
TEST_F(Meseros, CrearConUnaSedeIlegibleGuardaSedeVacia) {
  sql("DELETE FROM Configuracion_Local");
  auto id = CrearMesero(app, "Nora");
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(texto("SELECT '[' || sede_id || ']' FROM Usuarios WHERE id = ?", {*id}), "[]");
}

// Cloud roles arrive in the cloud's case: none of a cashier or manager may
// become a waiter from a dialog that asks for no PIN.
TEST_F(Meseros, CrearConElNombreDeUnUsuarioDevuelveSuIdYSoloHaceMeseroAQuienNoEsCajeroNiGerente) {
  struct Caso {
    std::string nombre, rol, escrito, rolFinal;
  };
  // Protected roles are recognised whatever their case or outer spaces, and are left exactly as
  // written: " master " keeps its spaces. Only "vendedor" and "cocinero" here become "mesero". The
  // typed name is matched the same way, so " tina " finds Tina.
  const std::vector<Caso> casos = {
      {"Carla", "CAJERO", "carla", "CAJERO"},         {"Cata", "cajero", "CATA", "cajero"},
      {"Gabriel", "GERENTE", "Gabriel", "GERENTE"},    {"Sofía", "Supervisor", "Sofía", "Supervisor"},
      {"Andrea", "ADMIN", "andrea", "ADMIN"},          {"Mario", " master ", "MARIO", " master "},
      {"Silvia", "SuperAdmin", "silvia", "SuperAdmin"}, {"Pedro", "vendedor", "Pedro", "mesero"},
      {"Tina", "cocinero", " tina ", "mesero"},
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    const auto& c = casos[i];
    const std::string id = "u" + std::to_string(i);
    usuario(id, c.nombre, c.rol);
    auto r = CrearMesero(app, c.escrito);
    ASSERT_TRUE(r.has_value()) << c.nombre;
    EXPECT_EQ(*r, id) << c.nombre;
    EXPECT_EQ(rolDe(id), c.rolFinal) << c.nombre;
    // Changing the role must leave the existing PIN in place.
    EXPECT_EQ(texto("SELECT pin_hash FROM Usuarios WHERE id = ?", {id}), "1234") << c.nombre;
  }
  // Each call found its user, so no row with a generated waiter id may exist.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Usuarios WHERE id LIKE 'mesero-local-%'"), 0);
}

// "Í" and "í" lie outside ASCII and do not fold together, so "MARÍA" is not found and a second
// waiter is created.
TEST_F(Meseros, LosNombresSoloPliegan_ASCII_MariaYMARIASonDos) {
  usuario("u1", "María", "mesero");
  auto r = CrearMesero(app, "MARÍA");
  ASSERT_TRUE(r.has_value());
  EXPECT_NE(*r, "u1");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Usuarios WHERE rol = 'mesero'"), 2);
}

TEST_F(Meseros, CrearConNombreEnBlancoFallaSinGuardar) {
  auto r = llamar("CrearMesero", pruebas::Json::array({"   "}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "el nombre del mesero no puede estar vacío");
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Usuarios"), 1);  // the seeded system user alone
}

// The error wraps the database's own text instead of replacing it, so both its start and its end
// are checked.
TEST_F(Meseros, UnFalloAlInsertarSeEnvuelve) {
  sql("CREATE TRIGGER sin_altas BEFORE INSERT ON Usuarios BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  auto r = CrearMesero(app, "Zoe");
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error().mensaje, ::testing::StartsWith("error al guardar mesero en base de datos: "));
  EXPECT_THAT(r.error().mensaje, ::testing::EndsWith("disco lleno"));
}

// Two conditions must hold for a row to go: the waiter role, and a name equal to the given one
// ignoring case and outer spaces. " Ana " goes; the other Anas stay because of their roles, and
// Anabel because the match is on the whole name.
TEST_F(Meseros, EliminarSoloBorraLasFilasDeMeseroDeEseNombre) {
  usuario("m", " Ana ", "mesero");
  usuario("c", "Ana", "cajero");
  usuario("g", "ANA", "GERENTE");
  usuario("v", "ana", "vendedor");
  usuario("o", "Anabel", "mesero");
  ASSERT_TRUE(llamar("EliminarMesero", pruebas::Json::array({"ana"})).has_value());
  EXPECT_EQ(texto("SELECT group_concat(id, ',') FROM (SELECT id FROM Usuarios WHERE id != 'sistema' ORDER BY id)"),
            "c,g,o,v");
}

// A blank name is accepted as nothing to do, unlike in creation, where it is an error.
TEST_F(Meseros, EliminarEnBlancoNoHaceNada) {
  usuario("m", "Ana", "mesero");
  for (const char* nombre : {"", "   "}) EXPECT_TRUE(EliminarMesero(app, nombre).has_value());
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Usuarios WHERE id = 'm'"), 1);
}

// Removal deletes the user but does not rewrite orders, so the name still reaches the list through
// p1.
TEST_F(Meseros, UnNombreRetiradoSigueEnLaListaMientrasUnPedidoLoLleve) {
  usuario("m", "Rosa", "mesero");
  pedidoDe("p1", "Rosa");
  ASSERT_TRUE(EliminarMesero(app, "rosa").has_value());
  EXPECT_THAT(lista(), ElementsAre("Rosa"));
}

}  // namespace
}  // namespace tarvo::orders
