/*
 * Checks cashier sign-in by PIN, from the matching of stored PINs to the session it opens.
 * primeraCoincidencia picks the first stored value that fits, in clear or hashed; LoginConPin
 * looks at local users, asks the cloud only when none matches, and saves a cloud match locally
 * with its PIN hashed. A success sets the current cashier, a failure leaves the previous one, and
 * CerrarSesionCajero releases it by id. Cloud failures end in the same message as a wrong PIN.
 */
#include <gtest/gtest.h>

#include "core/sesion/pines.h"
#include "core/sesion/sesion.h"
#include "core/tests/sesion_entorno.h"

namespace tarvo::sesion {
namespace {

using nube_local::Falla;
using nube_local::Json;

// Shared by an unknown PIN and by the cloud failures below, so the cashier sees the same text in
// both cases.
constexpr const char* kPinIncorrecto = "PIN incorrecto o no sincronizado. Intenta iniciar con tu correo la primera vez.";

TEST(PrimeraCoincidencia, LaPrimeraFilaQueCoincideGanaSeaEnClaroOConHash) {
  const std::string h1 = *bcrypt::generarHash("1111", 4);
  const std::string h2 = *bcrypt::generarHash("2222", 4);
  // A second hash of the same PIN has its own salt, so h1 and h1b differ as text and yet both
  // verify "1111".
  const std::string h1b = *bcrypt::generarHash("1111", 4);
  struct Caso {
    const char* nombre;
    std::vector<std::string> guardados;
    const char* pin;
    std::optional<std::size_t> fila;
  };
  // fila is the zero-based index of the winner, whichever way it is stored: {"2222", h2, h1} with
  // "1111" gives 2. The last case passes the hash itself as the PIN and must fail, or a copied
  // hash would work as a credential; h1 outlives the table, so its c_str() stays valid.
  const Caso casos[] = {
      {"vacía", {}, "1111", std::nullopt},
      {"en claro", {"9", "1111"}, "1111", 1},
      {"en claro con blancos", {" 1111 "}, "1111", 0},
      {"con hash", {h2, h1}, "1111", 1},
      {"hash antes que claro", {h1, "1111"}, "1111", 0},
      {"claro antes que hash", {"1111", h1}, "1111", 0},
      {"dos hashes del mismo PIN", {h2, h1b, h1}, "1111", 1},
      {"hash tras un claro que no coincide", {"2222", h2, h1}, "1111", 2},
      {"ninguna", {h2, "2222", "", " "}, "1111", std::nullopt},
      {"un claro no es prefijo", {"11111", "111"}, "1111", std::nullopt},
      {"un hash no vale como claro", {h1}, h1.c_str(), std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(primeraCoincidencia(c.pin, c.guardados), c.fila);
  }
}

TEST(PrimeraCoincidencia, ConMuchosHashesGanaElPrimeroAunqueSeRevisenEnParalelo) {
  std::vector<std::string> guardados;
  // Indexes 5, 12 and 19 hold "5555" (i % 7 == 5) and the rest hold their own number. A search
  // that returned whichever match finished first could give 12 or 19; only 5 is right. "23" sits
  // in the last slot, so the whole list must be covered.
  for (int i = 0; i < 24; ++i) guardados.push_back(*bcrypt::generarHash(i % 7 == 5 ? "5555" : std::to_string(i), 4));
  EXPECT_EQ(primeraCoincidencia("5555", guardados), 5u);
  EXPECT_EQ(primeraCoincidencia("23", guardados), 23u);
  EXPECT_EQ(primeraCoincidencia("9999", guardados), std::nullopt);
}

class LoginConPinTest : public pruebas::EntornoSesionPrueba {
 protected:
  // Counts since the last limpiarSolicitudes(), which is why the cases clear the record before
  // signing in.
  std::size_t lecturasPerfil() const { return nube.solicitudes("GET", "/rest/v1/perfiles").size(); }
};

// lecturasNube tells the two paths apart: 0 means a local row was enough, 1 that the cloud was
// asked. The cases share one database, and the "4321" sign-in saves u-nube locally, so repeating
// that PIN later in the table would need 0 reads.
TEST_F(LoginConPinTest, LocalEnClaroOConHashYSoloSinCoincidenciaLaNube) {
  usuarioLocal("u-claro", "Carla", "", "1234");
  usuarioLocal("u-hash", "Hugo", "gerente", hash("5678"));
  usuarioLocal("u-otro", "Otra", "CAJERO", "5678");  // same PIN, later row
  usuarioLocal("u-sin", "Sin PIN", "CAJERO", std::nullopt);
  perfil(Json{{"id", "u-nube"}, {"empresa_id", "e1"}, {"nombre_completo", "Nora"}, {"rol", "CAJERO"},
              {"pin_seguridad", "4321"}, {"estado_activo", true}});
  struct Caso {
    const char* nombre;
    const char* pin;
    std::optional<UsuarioLocal> usuario;
    std::size_t lecturasNube;
  };
  const Caso casos[] = {
      {"en claro, rol en blanco es CAJERO", "1234", UsuarioLocal{"u-claro", "Carla", "CAJERO"}, 0},
      {"con blancos alrededor", "  1234 ", UsuarioLocal{"u-claro", "Carla", "CAJERO"}, 0},
      {"con hash, primera fila gana", "5678", UsuarioLocal{"u-hash", "Hugo", "gerente"}, 0},
      {"solo en la nube", "4321", UsuarioLocal{"u-nube", "Nora", "CAJERO"}, 1},
      {"en ningún lado", "0000", std::nullopt, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.limpiarSolicitudes();
    // A known earlier cashier, so a failed sign-in can be seen to leave the session as it was.
    usuario = "previo";
    auto r = LoginConPin(entorno(), c.pin);
    if (c.usuario) {
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
      EXPECT_EQ(*r, *c.usuario);
      EXPECT_EQ(cajero(), c.usuario->id);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().mensaje, kPinIncorrecto);
      EXPECT_EQ(cajero(), "previo");
    }
    EXPECT_EQ(lecturasPerfil(), c.lecturasNube);
  }
}

// Blanks alone count as an empty PIN, which has its own message and is turned away before any
// cloud request.
TEST_F(LoginConPinTest, UnPinVacioNoConsultaNada) {
  auto r = LoginConPin(entorno(), "   ");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "Ingrese su PIN de acceso");
  EXPECT_TRUE(nube.solicitudes().empty());
}

// The match trims the stored " 1234 " and the row is then replaced by a hash at cost 10, not the
// cost 4 of the fixture's hashes. The second sign-in shows that the hash still admits the same PIN
// and the same user.
TEST_F(LoginConPinTest, UnPinEnClaroQueCoincideQuedaGuardadoComoHash) {
  usuarioLocal("u-claro", "Carla", "CAJERO", " 1234 ");
  usuarioLocal("u-otro", "Otro", "CAJERO", "9999");
  ASSERT_TRUE(LoginConPin(entorno(), "1234").has_value());
  const std::string guardado = leerUsuario("u-claro").pin_hash;
  EXPECT_TRUE(guardado.starts_with("$2b$10$")) << guardado;
  EXPECT_TRUE(bcrypt::verificar("1234", guardado));
  EXPECT_EQ(leerUsuario("u-otro").pin_hash, "9999");  // only the row that matched
  auto otraVez = LoginConPin(entorno(), "1234");
  ASSERT_TRUE(otraVez.has_value());
  EXPECT_EQ(otraVez->id, "u-claro");
}

// Cloud data wins over the old local row: the blank name becomes "Cajero", the role is trimmed to
// "supervisor" and the null branch replaces "s-vieja". The other two profiles hold valid PINs but
// fail the company filter (e2 instead of e1) or the active filter, so neither signs in.
TEST_F(LoginConPinTest, LaConsultaEnLaNubeQuedaEnCacheConElPinComoHash) {
  usuarioLocal("u-nube", "Nombre viejo", "CAJERO", "0000", "s-vieja");
  perfil(Json{{"id", "u-nube"}, {"empresa_id", "e1"}, {"nombre_completo", " "}, {"rol", " supervisor "},
              {"sede_id", nullptr}, {"pin_seguridad", "4321"}, {"estado_activo", true}});
  perfil(Json{{"id", "u-ajena"}, {"empresa_id", "e2"}, {"nombre_completo", "Ajena"}, {"rol", "CAJERO"},
              {"pin_seguridad", "8888"}, {"estado_activo", true}});
  perfil(Json{{"id", "u-baja"}, {"empresa_id", "e1"}, {"nombre_completo", "Baja"}, {"rol", "CAJERO"},
              {"pin_seguridad", "7777"}, {"estado_activo", false}});
  testing::internal::CaptureStderr();
  auto r = LoginConPin(entorno(), "4321");
  auto ajena = LoginConPin(entorno(), "8888");
  auto baja = LoginConPin(entorno(), "7777");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r, (UsuarioLocal{"u-nube", "Cajero", "supervisor"}));
  EXPECT_FALSE(ajena.has_value());
  EXPECT_FALSE(baja.has_value());

  // The first read belongs to "4321"; the two refused PINs made theirs afterwards.
  auto lectura = nube.solicitudes("GET", "/rest/v1/perfiles").at(0);
  EXPECT_EQ(lectura.consulta,
            "empresa_id=eq.e1&estado_activo=is.true&pin_seguridad=eq.4321&select=id,nombre_completo,rol,sede_id,"
            "pin_seguridad&limit=1");
  EXPECT_EQ(lectura.cabecera("Authorization"), "Bearer " + tokenGuardado);
  // The online path replaces branch and PIN, NULL included.
  auto f = leerUsuario("u-nube");
  EXPECT_EQ(f.nombre, "Cajero");
  EXPECT_EQ(f.rol, "supervisor");
  EXPECT_EQ(f.sede_id, std::nullopt);
  EXPECT_TRUE(bcrypt::verificar("4321", f.pin_hash));
  for (const char* pin : {"4321", "8888", "7777"}) EXPECT_EQ(log.find(pin), std::string::npos) << log;
}

// With no token the session is renewed once before anything is read. With no company, a first read
// takes empresa_id from one profile and a second looks up the PIN, hence two reads, the first
// already carrying the renewed token.
TEST_F(LoginConPinTest, SinEmpresaLaTomaDelPrimerPerfilYSinTokenRenueva) {
  perfil(Json{{"id", "u-nube"}, {"empresa_id", "e1"}, {"nombre_completo", "Nora"}, {"rol", "CAJERO"},
              {"pin_seguridad", "4321"}, {"estado_activo", true}});
  empresaGuardada.clear();
  tokenGuardado.clear();
  auto r = LoginConPin(entorno(), "4321");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(r->id, "u-nube");
  EXPECT_EQ(nube.solicitudes("POST", "/auth/v1/token").size(), 1u);
  auto lecturas = nube.solicitudes("GET", "/rest/v1/perfiles");
  // Stops the test if the count is off, since the elements are indexed next.
  ASSERT_EQ(lecturas.size(), 2u);
  EXPECT_EQ(lecturas[0].consulta, "limit=1&select=empresa_id");
  EXPECT_EQ(lecturas[0].cabecera("Authorization"), "Bearer " + cred->sesion);
}

// Covers failures before, during and after the request. The 500 reply carries the PIN in its body,
// so the log check also catches code that would print the server's answer.
TEST_F(LoginConPinTest, LaNubeQueFallaEsUnPinIncorrectoYNuncaMuestraElPin) {
  perfil(Json{{"id", "u-nube"}, {"empresa_id", "e1"}, {"nombre_completo", "Nora"}, {"rol", "CAJERO"},
              {"pin_seguridad", "4321"}, {"estado_activo", true}});
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
  };
  // The loop restores the destination, the faults and the token, but not cred->refresco: once the
  // third case clears it, the later ones run without renewal. A case that needs it has to go
  // earlier or set it again.
  const Caso casos[] = {
      {"sin red", [&] { sinRed(); }},
      {"sin configurar", [&] { destinoActivo = nube::destinoNube("", ""); }},
      {"sin token ni renovación", [&] { tokenGuardado.clear(); cred->refresco.clear(); }},
      {"error del servidor", [&] { nube.fallar("GET", "/rest/v1/perfiles", Falla{.estado = 500, .cuerpo = "4321"}); }},
      {"respuesta que no es lista", [&] { nube.fallar("GET", "/rest/v1/perfiles", Falla{.estado = 200, .cuerpo = "{}"}); }},
      {"conexión cortada", [&] { nube.fallar("GET", "/rest/v1/perfiles", Falla{.cortarConexion = true}); }},
      {"401 que la renovación no arregla",
       [&] { cred->refresco.clear(); nube.fallar("GET", "/rest/v1/perfiles", Falla{.estado = 401}); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    destinoActivo.reset();
    nube.quitarFallas();
    tokenGuardado = token;
    c.preparar();
    testing::internal::CaptureStderr();
    auto r = LoginConPin(entorno(), "4321");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, kPinIncorrecto);
    EXPECT_EQ(log.find("4321"), std::string::npos) << log;
    // A failed lookup must not leave a partly filled local user behind.
    EXPECT_FALSE(leerUsuario("u-nube").existe);
  }
}

// Closing with another id, or with an empty one when nobody is signed in, still reports success;
// only the id of the current cashier empties the session.
TEST_F(LoginConPinTest, CerrarSesionSoloVaciaAlCajeroQueLaTiene) {
  usuarioLocal("u-a", "A", "CAJERO", "1111");
  ASSERT_TRUE(LoginConPin(entorno(), "1111").has_value());
  EXPECT_TRUE(CerrarSesionCajero(entorno(), "u-otro").has_value());
  EXPECT_EQ(cajero(), "u-a");
  EXPECT_TRUE(CerrarSesionCajero(entorno(), "u-a").has_value());
  EXPECT_EQ(cajero(), "");
  EXPECT_TRUE(CerrarSesionCajero(entorno(), "").has_value());
  EXPECT_EQ(cajero(), "");
}

}  // namespace
}  // namespace tarvo::sesion
