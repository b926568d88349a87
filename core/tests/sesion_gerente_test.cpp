/*
 * Checks which PINs ValidarGerentePin approves and the name it returns with the approval. Local
 * users are tried first, with role and branch deciding whether a matching row counts; a PIN that
 * no local row approves goes on to the cloud profiles, where the branch does not matter. A backup
 * PIN stored as a hash can approve too. The tests also cover what a check leaves behind: clear
 * PINs turned into hashes and cloud managers saved as local users.
 */
#include <gtest/gtest.h>

#include "core/sesion/gerente.h"
#include "core/tests/sesion_entorno.h"

namespace tarvo::sesion {
namespace {

using nube_local::Json;

class ValidarGerentePinTest : public pruebas::EntornoSesionPrueba {
 protected:
  // The default branch differs from the terminal's "s1", so an approval through this profile also
  // shows that the cloud lookup ignores the branch.
  void perfilNube(const std::string& id, const std::string& nombre, const std::string& rol, const std::string& pin,
                  const std::string& sede = "s-otra") {
    perfil(Json{{"id", id}, {"empresa_id", "e1"}, {"nombre_completo", nombre}, {"rol", rol}, {"sede_id", sede},
                {"pin_seguridad", pin}, {"estado_activo", true}});
  }
};

// Rows share PINs on purpose. "1000" matches g-otra first, but its branch "s-otra" is not "s1", so
// the search moves on to a-1, whose role " admin " counts despite blanks and case. "8000" matches
// the local cashier c-2, whose role cannot approve, and is then found on the cloud manager n-g.
// "7000" belongs only to a manager of another branch and has no cloud profile, so it is refused.
TEST_F(ValidarGerentePinTest, OrdenDeComprobacionesRolesYSedes) {
  usuarioLocal("g-otra", "Gerente Otra Sede", "GERENTE", hash("1000"), "s-otra");
  usuarioLocal("a-1", "Admin Uno", " admin ", hash("1000"), "s-otra");
  usuarioLocal("g-sin", "Gerente Sin Sede", "gerente", "2000", "");
  usuarioLocal("g-null", "Gerente Null", "GERENTE", hash("2500"), std::nullopt);
  usuarioLocal("g-aqui", "Gerente Aquí", "GERENTE", hash("3000"), "s1");
  usuarioLocal("c-1", "Cajero", "CAJERO", "4000");
  usuarioLocal("s-1", "Supervisora", "Supervisor", hash("5000"));
  usuarioLocal("m-1", "Master", "MASTER", "6000");
  usuarioLocal("sa-1", "Super", "SUPERADMIN", "6500");
  usuarioLocal("g-solo-otra", "Solo Otra", "GERENTE", "7000", "s-otra");
  usuarioLocal("c-2", "Cajero Dos", "CAJERO", "8000");
  perfilNube("n-g", "Gerente Nube", " gerente ", "8000");  // another branch: fine in the cloud
  perfilNube("n-c", "Cajera Nube", "CAJERO", "9000");
  struct Caso {
    const char* nombre;
    const char* pin;
    AprobacionPin esperado;
  };
  const Caso casos[] = {
      {"gerente de otra sede se salta; el admin siguiente aprueba", "1000", {true, "Admin Uno"}},
      {"gerente sin sede aprueba en cualquier terminal", "2000", {true, "Gerente Sin Sede"}},
      {"gerente con sede NULL también", "2500", {true, "Gerente Null"}},
      {"gerente de esta sede", "3000", {true, "Gerente Aquí"}},
      {"con blancos alrededor", " 3000  ", {true, "Gerente Aquí"}},
      {"supervisor", "5000", {true, "Supervisora"}},
      {"master en claro", "6000", {true, "Master"}},
      {"superadmin", "6500", {true, "Super"}},
      {"solo un gerente de otra sede: la nube no lo tiene", "7000", {}},
      {"cajero local y gerente en la nube", "8000", {true, "Gerente Nube"}},
      {"cajero local que la nube no tiene", "4000", {}},
      {"cajero en la nube", "9000", {}},
      {"desconocido", "0000", {}},
      {"vacío", "   ", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto a = ValidarGerentePin(entorno(), c.pin);
    EXPECT_EQ(a.aprobado, c.esperado.aprobado);
    EXPECT_EQ(a.nombre, c.esperado.nombre);
  }
}

// Same kind of manager that is skipped when the terminal is "s1"; with no terminal branch there is
// nothing to compare "s-otra" with, so the row approves.
TEST_F(ValidarGerentePinTest, SinSedeDeTerminalNingunGerenteSeSalta) {
  usuarioLocal("g-otra", "Gerente Otra Sede", "GERENTE", "1000", "s-otra");
  sedeTerminal = "";
  auto a = ValidarGerentePin(entorno(), "1000");
  EXPECT_TRUE(a.aprobado);
  EXPECT_EQ(a.nombre, "Gerente Otra Sede");
}

// No user rows are seeded, so only the backup can approve, and it does so under the fixed name
// "Gerente". The stored value must be a hash: "7777" kept in clear is refused even when the same
// PIN is typed.
TEST_F(ValidarGerentePinTest, PinDeRespaldoSoloComoHashYNuncaElTokenDeSesion) {
  struct Caso {
    const char* nombre;
    std::string respaldo;
    std::string pin;
    AprobacionPin esperado;
  };
  const std::string h = hash("7777");
  const Caso casos[] = {
      {"sin respaldo configurado", "", "7777", {}},
      {"respaldo configurado", h, "7777", {true, "Gerente"}},
      {"respaldo con blancos en el PIN", h, " 7777 ", {true, "Gerente"}},
      {"otro PIN con respaldo", h, "7778", {}},
      {"un respaldo en claro no vale", "7777", "7777", {}},
      {"el token de sesión no es un PIN", "", tokenGuardado, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    pinRespaldo = c.respaldo;
    auto a = ValidarGerentePin(entorno(), c.pin);
    EXPECT_EQ(a.aprobado, c.esperado.aprobado);
    EXPECT_EQ(a.nombre, c.esperado.nombre);
  }
}

// The stored " 1234 " matches "1234" and is rewritten as the hash of the PIN without its blanks,
// which the verify below proves. The empty PIN of g-2 must not make an empty entry valid.
TEST_F(ValidarGerentePinTest, UnaFilaSinPinSeSaltaYUnPinEnClaroQuedaComoHash) {
  usuarioLocal("g-1", "Gerente", "GERENTE", " 1234 ", "s1");
  usuarioLocal("g-2", "Gerente Dos", "GERENTE", "", "s1");
  auto a = ValidarGerentePin(entorno(), "1234");
  EXPECT_TRUE(a.aprobado);
  EXPECT_EQ(a.nombre, "Gerente");
  const std::string guardado = leerUsuario("g-1").pin_hash;
  EXPECT_TRUE(bcrypt::verificar("1234", guardado)) << guardado;
  EXPECT_FALSE(ValidarGerentePin(entorno(), "").aprobado);
}

TEST_F(ValidarGerentePinTest, SinRedNiBaseNuncaFalla) {
  sinRed();
  // Built after sinRed() because the destination is copied here. Resetting db affects only this
  // copy, not the fixture's pool.
  auto e = entorno();
  e.db.reset();
  auto a = ValidarGerentePin(e, "1234");
  EXPECT_FALSE(a.aprobado);
  EXPECT_TRUE(a.nombre.empty());
}

// The log is captured around the first approval because that is when the PIN travels to the cloud
// and is saved; it must not appear there.
TEST_F(ValidarGerentePinTest, UnGerenteEncontradoEnLaNubeQuedaComoUsuarioLocal) {
  perfilNube("n-g", "Gerente Nube", "GERENTE", "8080");
  testing::internal::CaptureStderr();
  auto a = ValidarGerentePin(entorno(), "8080");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(a.aprobado);
  auto f = leerUsuario("n-g");
  EXPECT_TRUE(f.existe);
  EXPECT_TRUE(bcrypt::verificar("8080", f.pin_hash));
  EXPECT_EQ(log.find("8080"), std::string::npos) << log;
  // Now local, yet of another branch: the cloud still approves it.
  nube.limpiarSolicitudes();
  // The saved row belongs to "s-otra", so it is skipped locally. The single profile read counted
  // below proves that this approval came from the cloud and not from the saved copy.
  EXPECT_TRUE(ValidarGerentePin(entorno(), "8080").aprobado);
  EXPECT_EQ(nube.solicitudes("GET", "/rest/v1/perfiles").size(), 1u);
}

}  // namespace
}  // namespace tarvo::sesion
