/*
 * Checks the e-mail login against a local cloud server and a local user table. LoginCajero tries
 * the cached password first; if that is not enough it asks the cloud for a token, reads the
 * profile with that token, stores the user locally and sets the current cashier. The tests steer
 * this through the fixture's shared state: planted users, injected server failures, and a
 * destination that can be cut off. They then look at the returned user or message, the requests
 * the server received, the cached row and the log.
 */
#include <gtest/gtest.h>

#include "core/sesion/sesion.h"
#include "core/tests/sesion_entorno.h"

namespace tarvo::sesion {
namespace {

using nube_local::Falla;
using nube_local::Json;

// One text covers a wrong password while offline, an unreachable server and a cloud that was not
// configured, so it suggests both ways of entering locally.
constexpr const char* kSinConexion =
    "Sin conexión con el servidor. Si ya entraste antes en este equipo verifica tu contraseña o usa tu PIN.";

// Plants one cloud account with its active profile. Both carry the id u-ana because the profile is
// looked up by the id that comes with the token. The blanks around name and role are there to be
// trimmed.
class LoginCajeroTest : public pruebas::EntornoSesionPrueba {
 protected:
  void SetUp() override {
    EntornoSesionPrueba::SetUp();
    nube.agregarUsuario("ana@demo.com", "Clave Nube 1", "u-ana");
    perfil(Json{{"id", "u-ana"}, {"empresa_id", "e1"}, {"nombre_completo", " Ana Pérez "}, {"rol", " CAJERO "},
                {"sede_id", "s1"}, {"pin_seguridad", "2468"}, {"estado_activo", true}});
  }
  // The number of token requests shows whether a login was settled locally, 0, or went to the
  // cloud, 1.
  std::size_t grants() const { return nube.solicitudes("POST", "/auth/v1/token").size(); }
  std::size_t lecturasPerfil() const { return nube.solicitudes("GET", "/rest/v1/perfiles").size(); }
};

TEST_F(LoginCajeroTest, LocalPrimeroYLaNubeSoloCuandoLoLocalNoBasta) {
  usuarioLocal("u-loc", "Luis", "", std::nullopt, std::nullopt, "luis@demo.com", hash("local-1"));
  // This cached password is out of date, so the third case fails locally and succeeds in the
  // cloud. The fourth puts a blank before the right password and is refused by both, which shows
  // that passwords, unlike e-mails, are compared untrimmed.
  usuarioLocal("u-ana", "Ana vieja", "CAJERO", std::nullopt, std::nullopt, "ana@demo.com", hash("clave anterior"));
  struct Caso {
    const char* nombre;
    const char* email;
    const char* password;
    bool red;
    std::string id;     // "" when it fails
    std::string error;  // when it fails
    std::size_t grants;
  };
  const Caso casos[] = {
      {"local: correo con mayúsculas y blancos", "  LUIS@Demo.com ", "local-1", true, "u-loc", "", 0},
      {"local sin red", "luis@demo.com", "local-1", false, "u-loc", "", 0},
      {"clave local vieja: la nube la acepta", "ana@demo.com", "Clave Nube 1", true, "u-ana", "", 1},
      {"la clave nunca se recorta", "ana@demo.com", " Clave Nube 1", true, "", "Correo o contraseña incorrectos", 1},
      {"clave equivocada sin red", "luis@demo.com", "otra", false, "", kSinConexion, 0},
      {"correo desconocido", "nadie@demo.com", "x", true, "", "Correo o contraseña incorrectos", 1},
      {"correo vacío", "   ", "x", true, "", "Ingrese su correo y contraseña", 0},
      {"clave vacía", "luis@demo.com", "", true, "", "Ingrese su correo y contraseña", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.limpiarSolicitudes();
    // An earlier case may have cut the connection, so each one starts from the normal destination
    // and an empty request list.
    destinoActivo.reset();
    if (!c.red) sinRed();
    // A refused login must leave the cashier who was there before; only a successful one replaces
    // him.
    usuario = "previo";
    auto r = LoginCajero(entorno(), c.email, c.password);
    if (c.id.empty()) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().mensaje, c.error);
      EXPECT_EQ(cajero(), "previo");
    } else {
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
      EXPECT_EQ(r->id, c.id);
      EXPECT_EQ(cajero(), c.id);
    }
    EXPECT_EQ(grants(), c.grants);
  }
}

TEST_F(LoginCajeroTest, LaNubeDaElPerfilQueQuedaEnCacheParaEntrarSinRed) {
  // Name, PIN, branch and password all differ from the cloud's, so the checks below can tell a
  // refreshed row from one left as it was.
  usuarioLocal("u-ana", "Ana vieja", "CAJERO", "1111", "s-vieja", "ana@demo.com", hash("clave anterior"));
  testing::internal::CaptureStderr();
  auto r = LoginCajero(entorno(), "Ana@Demo.com", "Clave Nube 1");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r, (UsuarioLocal{"u-ana", "Ana Pérez", "CAJERO"}));

  auto grant = nube.solicitudes("POST", "/auth/v1/token").at(0);
  EXPECT_EQ(grant.consulta, "grant_type=password");
  // The e-mail is sent in lower case, the password exactly as typed.
  EXPECT_EQ(grant.json(), (Json{{"email", "ana@demo.com"}, {"password", "Clave Nube 1"}}));
  EXPECT_EQ(grant.cabecera("apikey"), nube.clave());
  EXPECT_TRUE(grant.cabecera("Authorization").empty());
  auto lectura = nube.solicitudes("GET", "/rest/v1/perfiles").at(0);
  // The reading is limited to the authenticated id and to the columns the login uses.
  EXPECT_EQ(lectura.consulta, "id=eq.u-ana&select=id,nombre_completo,rol,sede_id,pin_seguridad,estado_activo");
  // The grant's own token, not the stored session.
  EXPECT_NE(lectura.cabecera("Authorization"), "Bearer " + tokenGuardado);
  EXPECT_TRUE(lectura.cabecera("Authorization").starts_with("Bearer nl-acceso-"));

  auto f = leerUsuario("u-ana");
  EXPECT_EQ(f.nombre, "Ana Pérez");
  EXPECT_EQ(f.email, "ana@demo.com");
  EXPECT_EQ(f.sede_id, "s1");
  // The prefix gives the bcrypt cost, 10. The password and the profile's PIN are both cached as
  // hashes, so the clear 2468 from the cloud is not what the row holds.
  EXPECT_TRUE(f.password_hash.starts_with("$2b$10$"));
  EXPECT_TRUE(bcrypt::verificar("Clave Nube 1", f.password_hash));
  EXPECT_TRUE(bcrypt::verificar("2468", f.pin_hash));
  EXPECT_EQ(log.find("Clave Nube 1"), std::string::npos);
  EXPECT_EQ(log.find("2468"), std::string::npos);

  // Offline, the cached password is enough.
  sinRed();
  // Emptied so that the u-ana found below can only come from this second login.
  usuario.clear();
  auto otraVez = LoginCajero(entorno(), "ana@demo.com", "Clave Nube 1");
  ASSERT_TRUE(otraVez.has_value()) << otraVez.error().mensaje;
  EXPECT_EQ(otraVez->nombre, "Ana Pérez");
  EXPECT_EQ(cajero(), "u-ana");
}

TEST_F(LoginCajeroTest, UnPerfilSinPinNiSedeConservaLosLocales) {
  nube.agregarUsuario("beto@demo.com", "b", "u-beto");
  // Each field is empty in its own way: blanks, an empty string or null. All of them must be taken
  // as no value rather than stored.
  perfil(Json{{"id", "u-beto"}, {"nombre_completo", "  "}, {"rol", ""}, {"sede_id", nullptr},
              {"pin_seguridad", " "}, {"estado_activo", nullptr}});
  usuarioLocal("u-beto", "Beto", "CAJERO", "$2b$04$guardado", "s-local");
  auto r = LoginCajero(entorno(), "beto@demo.com", "b");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  // A blank name takes the e-mail, a blank role CAJERO; null counts as active.
  EXPECT_EQ(*r, (UsuarioLocal{"u-beto", "beto@demo.com", "CAJERO"}));
  auto f = leerUsuario("u-beto");
  // Storing the blank PIN would erase the one this till already had, and the cashier could no
  // longer enter with it offline.
  EXPECT_EQ(f.pin_hash, "$2b$04$guardado");
  EXPECT_EQ(f.sede_id, "s-local");
}

// The password is right and the token is granted, but the profile is inactive. The refusal has to
// come before the caching, or the stored hash would let the user in at the next local check.
TEST_F(LoginCajeroTest, UnUsuarioDesactivadoNoEntraNiQuedaEnCache) {
  nube.agregarUsuario("baja@demo.com", "b", "u-baja");
  perfil(Json{{"id", "u-baja"}, {"nombre_completo", "Baja"}, {"rol", "CAJERO"}, {"estado_activo", false}});
  auto r = LoginCajero(entorno(), "baja@demo.com", "b");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "Tu usuario se encuentra desactivado. Contacta al administrador.");
  EXPECT_FALSE(leerUsuario("u-baja").existe);
  EXPECT_TRUE(cajero().empty());
}

TEST_F(LoginCajeroTest, RespuestasDelServidorDeAutenticacion) {
  struct Caso {
    const char* nombre;
    int estado;
    std::string cuerpo;
    std::string error;
  };
  // A refusal shows the server's own text when there is one. In the third case error_description
  // is blank and msg is a number, so message is used. Wrong credentials are recognised in any
  // letter case and translated, and an answer of 200 must still bring a user id as text and a
  // token.
  const Caso casos[] = {
      {"credenciales en cualquier caja", 400, R"({"error_description":"INVALID Login Credentials"})",
       "Correo o contraseña incorrectos"},
      {"solo msg, con su texto", 422, R"({"msg":"Email not confirmed"})", "Email not confirmed"},
      {"claves en blanco se saltan", 400, R"({"error_description":" ","msg":5,"message":"Demasiados intentos"})",
       "Demasiados intentos"},
      {"error al final", 400, R"({"error":"invalid_grant"})", "invalid_grant"},
      {"sin mensaje", 500, R"({"code":500})", "Credenciales incorrectas o acceso denegado"},
      {"cuerpo que no es JSON", 502, "Bad gateway", "Credenciales incorrectas o acceso denegado"},
      {"200 que no es JSON", 200, "<html>", "Respuesta inválida del servidor de autenticación"},
      {"200 sin usuario", 200, R"({"access_token":"t"})", "Respuesta inválida auth (sin datos de usuario)"},
      {"200 con id en blanco", 200, R"({"access_token":"t","user":{"id":" "}})",
       "No se pudo identificar al usuario autenticado"},
      {"200 con id numérico", 200, R"({"access_token":"t","user":{"id":7}})",
       "No se pudo identificar al usuario autenticado"},
      {"200 sin token", 200, R"({"user":{"id":"u-ana"}})", "No se recibió token de acceso válido"},
      // Only the first 4096 bytes are read: a longer answer is not JSON.
      {"200 demasiado largo", 200, R"({"access_token":"t","user":{"id":"u-ana"},"x":")" + std::string(5000, 'x') + "\"}",
       "Respuesta inválida del servidor de autenticación"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.quitarFallas();
    nube.fallar("POST", "/auth/v1/token", Falla{.estado = c.estado, .cuerpo = c.cuerpo});
    auto r = LoginCajero(entorno(), "ana@demo.com", "Clave Nube 1");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, c.error);
  }
  // The requests add up over all the cases, so 0 shows that no failed authentication went on to
  // read a profile.
  EXPECT_EQ(lecturasPerfil(), 0u);
}

TEST_F(LoginCajeroTest, RespuestasDeLaLecturaDelPerfil) {
  struct Caso {
    const char* nombre;
    Falla falla;
    std::string error;
  };
  // The token is granted here and only the profile reading fails. An error status is shown with
  // its body, cut to 4096 of the 5000 characters; an empty list and an answer that is no list both
  // mean that the account has no profile.
  const Caso casos[] = {
      {"estado de error con su cuerpo", Falla{.estado = 500, .cuerpo = "fallo interno"},
       "No se pudo obtener el perfil (500): fallo interno"},
      {"cuerpo largo recortado", Falla{.estado = 403, .cuerpo = std::string(5000, 'z')},
       "No se pudo obtener el perfil (403): " + std::string(4096, 'z')},
      {"lista vacía", Falla{.estado = 200, .cuerpo = "[]"}, "Tu cuenta no tiene un perfil asignado en Tarvo"},
      {"no es una lista", Falla{.estado = 200, .cuerpo = "{}"}, "Tu cuenta no tiene un perfil asignado en Tarvo"},
      {"conexión cortada", Falla{.cortarConexion = true}, "Error de conexión al verificar tu perfil de usuario"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.quitarFallas();
    nube.fallar("GET", "/rest/v1/perfiles", c.falla);
    testing::internal::CaptureStderr();
    auto r = LoginCajero(entorno(), "ana@demo.com", "Clave Nube 1");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, c.error);
    // Nothing is cached until a valid profile has arrived, so a failure halfway leaves no user who
    // could later enter offline.
    EXPECT_FALSE(leerUsuario("u-ana").existe);
    if (c.falla.cortarConexion) {
      // The cause of a cut connection goes to the log with the user id, while the cashier gets the
      // general text.
      EXPECT_NE(log.find("[LoginCajero] Error HTTP consultando perfil u-ana: "), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("Clave Nube 1"), std::string::npos);
  }
}

TEST_F(LoginCajeroTest, SinRedONubeSinConfigurarDaElTextoDeSinConexionYNoRegistraLaClave) {
  for (bool configurada : {true, false}) {
    SCOPED_TRACE(configurada);
    if (configurada) sinRed();
    else destinoActivo = nube::destinoNube("", "");
    testing::internal::CaptureStderr();
    auto r = LoginCajero(entorno(), "ana@demo.com", "Clave Nube 1");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, kSinConexion);
    EXPECT_NE(log.find("[LoginCajero] Error de red autenticando ana@demo.com: "), std::string::npos) << log;
    EXPECT_EQ(log.find("Clave Nube 1"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarvo::sesion
