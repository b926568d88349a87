/*
 * Runs the PIN login, logout, manager approval and terminal unlinking through the bridge registry,
 * against a real database in a temporary folder. The fixture opens the database, gives it to the
 * App, registers the operations and then plants one branch and three users. The tests call
 * operations by name with a JSON array and check the answer, the current cashier kept by the App,
 * or the configuration row. That row's branch decides which manager may approve, so some tests
 * change it halfway.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/operaciones.h"
#include "platform/bcrypt/bcrypt.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::sesion {
namespace {

using puente::Json;

class SesionEnAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = bd::InitDB(carpeta / "tarvo_pos.db");
    ASSERT_TRUE(p.has_value()) << p.error().mensaje;
    db = *p;
    app.fijarDb(db);
    registrarOperacionesCore(ops, app);
    ASSERT_TRUE(db->ejecutar("UPDATE Configuracion_Local SET sede_id = 's1' WHERE id = 1").has_value());
    // The manager and the administrator share PIN 2222 and a branch other than row 1's, so the
    // same PIN gives a different person depending on the operation and the configured branch.
    const char* filas[][5] = {
        {"u-caj", "Carla", "CAJERO", "1111", "s1"},
        {"u-ger", "Gerardo", "GERENTE", "2222", "s-otra"},
        {"u-adm", "Adela", "ADMIN", "2222", "s-otra"},
    };
    for (auto& f : filas)
      ASSERT_TRUE(db->ejecutar("INSERT INTO Usuarios (id, nombre, rol, pin_hash, sede_id) VALUES (?, ?, ?, ?, ?)",
                               {f[0], f[1], f[2], f[3], f[4]})
                      .has_value());
  }
  // For calls expected to succeed: an error is recorded as a test failure and gives a null Json so
  // the test can go on. Null is also what operations without a result return, and refusals are
  // tested through ops.llamar directly.
  Json llamar(const std::string& op, Json args) {
    auto r = ops.llamar(op, args);
    EXPECT_TRUE(r.has_value()) << op << ": " << (r ? "" : r.error().mensaje);
    return r ? *r : Json();
  }

  // Members are destroyed in reverse order, so the folder outlives the registry, the App and the
  // fixture's hold on the pool.
  pruebas::CarpetaTemporal carpeta;
  std::shared_ptr<bd::Pool> db;
  App app{nullptr, nullptr};
  puente::RegistroOperaciones ops;
};

TEST_F(SesionEnAppTest, LasOperacionesDelPuenteFijanYVacianAlCajero) {
  EXPECT_EQ(llamar("LoginConPin", Json::array({" 1111 "})), (Json{{"id", "u-caj"}, {"nombre", "Carla"}, {"rol", "CAJERO"}}));
  EXPECT_EQ(app.CurrentUserID(), "u-caj");
  EXPECT_EQ(llamar("ValidarLogin", Json::array({"2222"}))["id"], "u-ger");
  EXPECT_EQ(app.CurrentUserID(), "u-ger");
  // Logging out names the cashier who leaves. With u-ger logged in, a logout for u-caj changes
  // nothing, so a late one cannot throw out the next cashier.
  EXPECT_EQ(llamar("CerrarSesionCajero", Json::array({"u-caj"})), Json());
  EXPECT_EQ(app.CurrentUserID(), "u-ger");
  llamar("CerrarSesionCajero", Json::array({"u-ger"}));
  EXPECT_EQ(app.CurrentUserID(), "");

  auto fallo = ops.llamar("LoginConPin", Json::array());
  ASSERT_FALSE(fallo.has_value());
  EXPECT_EQ(fallo.error().mensaje, "Ingrese su PIN de acceso");
  auto correo = ops.llamar("LoginCajero", Json::array({"", "x"}));
  ASSERT_FALSE(correo.has_value());
  EXPECT_EQ(correo.error().mensaje, "Ingrese su correo y contraseña");
}

TEST_F(SesionEnAppTest, ElGerenteSeComparaConLaSedeDeLaFila1) {
  // The GERENTE belongs to another branch than row 1's: the ADMIN after him approves.
  EXPECT_EQ(llamar("ValidarGerentePin", Json::array({"2222"})), (Json{{"aprobado", true}, {"nombre", "Adela"}}));
  EXPECT_EQ(llamar("VerificarPin", Json::array({"1111"})), false);
  EXPECT_EQ(llamar("VerificarPin", Json::array({"2222"})), true);
  ASSERT_TRUE(db->ejecutar("UPDATE Configuracion_Local SET sede_id = 's-otra' WHERE id = 1").has_value());
  EXPECT_EQ(llamar("ValidarGerentePin", Json::array({"2222"}))["nombre"], "Gerardo");
  // The PIN still matches two users but neither has an approving role. That is a normal answer
  // with aprobado false, not an error.
  ASSERT_TRUE(db->ejecutar("UPDATE Usuarios SET rol = 'CAJERO'").has_value());
  EXPECT_EQ(llamar("ValidarGerentePin", Json::array({"2222"})), (Json{{"aprobado", false}, {"nombre", ""}}));
}

TEST_F(SesionEnAppTest, ElPinDeRespaldoDeLaFila1SoloValeComoHash) {
  // Cost 4 is the lowest bcrypt allows and keeps the test quick. No planted user has PIN 9090, so
  // an approval can come only from row 1.
  const std::string hash = *bcrypt::generarHash("9090", 4);
  struct Caso {
    std::string guardado;
    bool aprobado;
  };
  for (const auto& c : {Caso{"", false}, Caso{"9090", false}, Caso{hash, true}}) {
    SCOPED_TRACE(c.guardado);
    ASSERT_TRUE(db->ejecutar("UPDATE Configuracion_Local SET pin_gerente_respaldo = ? WHERE id = 1", {c.guardado})
                    .has_value());
    EXPECT_EQ(llamar("ValidarGerentePin", Json::array({"9090"})),
              (Json{{"aprobado", c.aprobado}, {"nombre", c.aprobado ? "Gerente" : ""}}));
  }
}

TEST_F(SesionEnAppTest, DesvincularExigeLaAprobacionDeUnGerente) {
  auto sede = [&] {
    std::string v;
    (void)db->consultarFila("SELECT sede_id FROM Configuracion_Local WHERE id = 1", {},
                            [&](const bd::Fila& f) { v = f.texto(0); });
    return v;
  };
  // A cashier's PIN, none, or a typed reason alone approve nothing.
  for (const char* aprobacion : {"1111", "", ":::2222", "9999:::cierre"}) {
    SCOPED_TRACE(aprobacion);
    auto r = ops.llamar("DesvincularTerminal", Json::array({aprobacion}));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, "Se requiere la aprobación de un gerente para desvincular el terminal");
    EXPECT_EQ(sede(), "s1");
  }
  EXPECT_EQ(llamar("DesvincularTerminal", Json::array({"2222:::cambio de sede"})), Json());
  EXPECT_EQ(sede(), "");
}

TEST_F(SesionEnAppTest, SinBaseDeDatosElPinNoEntraYNadaFalla) {
  app.fijarDb(nullptr);
  auto r = ops.llamar("LoginConPin", Json::array({"1111"}));
  ASSERT_FALSE(r.has_value());
  // Without a database the cashier sees the same text as for a wrong PIN, and the check below
  // answers false instead of failing.
  EXPECT_EQ(r.error().mensaje, "PIN incorrecto o no sincronizado. Intenta iniciar con tu correo la primera vez.");
  EXPECT_EQ(llamar("VerificarPin", Json::array({"2222"})), false);
}

TEST_F(SesionEnAppTest, EntradasYSalidasSimultaneasDejanSiempreUnIdEntero) {
  std::vector<std::jthread> hilos;
  for (int i = 0; i < 4; ++i) {
    hilos.emplace_back([&, i] {
      for (int k = 0; k < 3; ++k) {
        (void)ops.llamar("LoginConPin", Json::array({i % 2 ? "1111" : "2222"}));
        (void)ops.llamar("CerrarSesionCajero", Json::array({i % 2 ? "u-caj" : "u-ger"}));
      }
    });
  }
  // These reads run while four threads log in and out. A half-written id would equal neither
  // cashier's id nor the empty string.
  for (int k = 0; k < 200; ++k) {
    const std::string id = app.CurrentUserID();
    EXPECT_TRUE(id.empty() || id == "u-caj" || id == "u-ger") << id;
  }
  // Destroying a jthread joins it, so the last read comes after every login and logout has ended.
  hilos.clear();
  const std::string fin = app.CurrentUserID();
  EXPECT_TRUE(fin.empty() || fin == "u-caj" || fin == "u-ger") << fin;
}

}  // namespace
}  // namespace tarvo::sesion
