// Linking a till to a branch: both forms of step 1 against the cloud
// stand-in, and step 2's writes, credentials and workers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/configuracion_inicial/configuracion_inicial.h"
#include "core/nube/empresa.h"
#include "core/servicios/servicios.h"
#include "core/tests/credenciales_entorno.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::configuracion_inicial {
namespace {

using nube_local::Falla;
using nube_local::Json;

constexpr const char* kCorreo = " Admin@Demo.Tarvo ";  // kept exactly as typed
constexpr const char* kClave = " clave con blancos ";

// Each test starts its own local cloud, seeded with one user, that user's profile and three
// branches. Two branches belong to emp-1 and the third to emp-otra, so a lookup that skipped the
// company filter would show up as an extra branch.
class PasoUnoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.agregarUsuario(kCorreo, kClave, "u-admin");
    nube.insertar("perfiles", Json{{"id", "u-admin"}, {"empresa_id", "emp-1"}, {"rol", "ADMIN"}});
    nube.insertar("sedes", Json::array({
                               {{"id", "s-1"}, {"empresa_id", "emp-1"}, {"nombre_sede", "Principal"}, {"modo_cierre", "TURNOS"}},
                               {{"id", "s-2"}, {"empresa_id", "emp-1"}, {"nombre_sede", "Centro"}},
                               {{"id", "s-9"}, {"empresa_id", "emp-otra"}, {"nombre_sede", "Ajena"}},
                           }));
  }
  nube::DestinoNube destino() const { return nube::destinoNube(nube.url(), nube.clave()); }
  // Answers profile requests with this one row, whatever the seeded table holds; the other routes
  // keep using their tables. A fault with status 200 and a body works as a canned answer, and it
  // stays in force for later calls until the faults are removed.
  void soloPerfil(const Json& p) {
    nube.fallar("GET", "/rest/v1/perfiles", Falla{.estado = 200, .cuerpo = Json::array({p}).dump()});
  }

  nube_local::NubeLocal nube;
};

// Follows one successful run through its three requests: the grant gives the token, the token
// opens the profile, and the profile's company selects the branches. The recorded requests are
// checked as well as the result.
TEST_F(PasoUnoTest, ObtenerSedesSetupDevuelveLaSesionYLasSedesDeLaEmpresa) {
  auto r = ObtenerSedesSetup(destino(), kCorreo, kClave);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_FALSE(r->jwt.empty());
  EXPECT_FALSE(r->refresh_token.empty());
  // Comparing the serialised form pins the exact fields: modo_cierre must be gone from s-1, and
  // s-9 of the other company must not appear.
  EXPECT_EQ(Json(*r)["sedes"], Json::parse(R"([{"id":"s-1","nombre_sede":"Principal"},{"id":"s-2","nombre_sede":"Centro"}])"));

  auto grant = nube.solicitudes("POST", "/auth/v1/token");
  ASSERT_EQ(grant.size(), 1u);
  // The blanks at both ends and the capitals must reach the cloud untouched, because a trimmed
  // password would be a different password.
  EXPECT_EQ(grant[0].json(), (Json{{"email", kCorreo}, {"password", kClave}}));
  auto perfil = nube.solicitudes("GET", "/rest/v1/perfiles");
  ASSERT_EQ(perfil.size(), 1u);
  EXPECT_EQ(perfil[0].consulta, "limit=1&select=id,empresa_id");
  EXPECT_EQ(perfil[0].cabecera("Authorization"), "Bearer " + r->jwt);  // the grant's own token
  EXPECT_EQ(nube.solicitudes("GET", "/rest/v1/sedes")[0].consulta, "empresa_id=eq.emp-1&select=id,nombre_sede");
}

TEST_F(PasoUnoTest, ObtenerSedesSetupFallaConSuTexto) {
  // metodo and ruta choose the request that breaks, falla is what it gets instead, and esperado is
  // the whole error text. The requests before the broken one succeed, so each row stops the chain
  // at a different point or for a different reason.
  struct Caso {
    const char* nombre;
    const char* metodo;
    const char* ruta;
    Falla falla;
    std::string esperado;
  };
  // Longer than the 2048 bytes of a body that the error text keeps, so the last row shows the cut:
  // 3000 characters come in and only the first 2048 may be quoted.
  const std::string largo(3000, 'x');
  const Caso casos[] = {
      {"grant rechazado", "POST", "/auth/v1/token", Falla{.estado = 400, .cuerpo = "{}"},
       "Credenciales inválidas o sin acceso"},
      {"grant sin access_token", "POST", "/auth/v1/token", Falla{.estado = 200, .cuerpo = R"({"refresh_token":"r"})"},
       "Token no recibido"},
      {"perfil con error", "GET", "/rest/v1/perfiles", Falla{.estado = 500, .cuerpo = "[]"},
       "No se pudo obtener el perfil de la empresa"},
      {"perfil cortado", "GET", "/rest/v1/perfiles", Falla{.cortarConexion = true},
       "No se pudo obtener el perfil de la empresa"},
      {"sin perfil", "GET", "/rest/v1/perfiles", Falla{.estado = 200, .cuerpo = "[]"},
       "El usuario no tiene un perfil asociado"},
      {"perfil sin empresa", "GET", "/rest/v1/perfiles", Falla{.estado = 200, .cuerpo = R"([{"id":"u","empresa_id":""}])"},
       "El usuario no está asignado a ninguna empresa"},
      {"empresa sin sedes", "GET", "/rest/v1/sedes", Falla{.estado = 200, .cuerpo = "[]"},
       "Tu empresa no tiene sedes registradas"},
      {"sedes con error", "GET", "/rest/v1/sedes", Falla{.estado = 503, .cuerpo = largo},
       "No se pudieron obtener las sedes. Status: 503, Body: " + largo.substr(0, 2048)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Faults outlive the call they were set for. Without this, the refused grant of the first row
    // would stop every later row before its own request.
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    nube.fallar(c.metodo, c.ruta, c.falla);
    auto r = ObtenerSedesSetup(destino(), kCorreo, kClave);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, c.esperado);
  }
  // A refused grant asks for nothing else.
  nube.quitarFallas();
  // The last row of the table got as far as fetching a profile, so the log has to be emptied for
  // the check below to speak only of the wrong password.
  nube.limpiarSolicitudes();
  EXPECT_FALSE(ObtenerSedesSetup(destino(), kCorreo, "otra clave").has_value());
  EXPECT_TRUE(nube.solicitudes("GET", "/rest/v1/perfiles").empty());

  // Here the connection drops instead of answering with a status, which has its own text. Only the
  // start is compared because the rest comes from the transport.
  nube.fallar("GET", "/rest/v1/sedes", Falla{.cortarConexion = true});
  auto r = ObtenerSedesSetup(destino(), kCorreo, kClave);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().mensaje.starts_with("Error de conexión obteniendo sedes: ")) << r.error().mensaje;
}

TEST_F(PasoUnoTest, ElIdDeEmpresaRecibidoVaEscapadoEnLaConsulta) {
  // Unescaped, the & in this id would end the value and add an estado filter to the query.
  // Escaped, & becomes %26 and = becomes %3D, so the whole id stays one value.
  soloPerfil({{"id", "u-admin"}, {"empresa_id", "emp-1&estado=eq.x"}});
  // No branch has this odd company, so this form ends in an error while SetupPaso1 below accepts
  // an empty list. Both still send their branch request, recorded in call order: index 0 is this
  // one and index 1 is the other.
  EXPECT_FALSE(ObtenerSedesSetup(destino(), kCorreo, kClave).has_value());
  ASSERT_TRUE(SetupPaso1(destino(), kCorreo, kClave).has_value());
  auto sedes = nube.solicitudes("GET", "/rest/v1/sedes");
  ASSERT_EQ(sedes.size(), 2u);
  EXPECT_EQ(sedes[0].consulta, "empresa_id=eq.emp-1%26estado%3Deq.x&select=id,nombre_sede");
  EXPECT_EQ(sedes[1].consulta, "select=*&empresa_id=eq.emp-1%26estado%3Deq.x");
}

TEST_F(PasoUnoTest, UnCuerpoLargoSeCortaSinPartirUnCaracter) {
  // In UTF-8 the ñ takes two bytes, so the body has 2049 and a cut at 2048 would keep half a
  // letter. The text must step back to the 2047 complete characters.
  const std::string cuerpo = std::string(2047, 'a') + "ñ";
  nube.fallar("GET", "/rest/v1/sedes", Falla{.estado = 500, .cuerpo = cuerpo});
  auto r = ObtenerSedesSetup(destino(), kCorreo, kClave);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "No se pudieron obtener las sedes. Status: 500, Body: " + std::string(2047, 'a'));
  // Serialising a string that ends in half a character would throw, and this message has to be
  // able to travel as JSON.
  EXPECT_NO_THROW((void)Json(r.error().mensaje).dump());
}

// Unlike ObtenerSedesSetup, this form asks for every column of the branches and passes the rows on
// as they came, so modo_cierre is present. An error status on the branch request does not make it
// fail.
TEST_F(PasoUnoTest, SetupPaso1DevuelveFilasEnterasYNoMiraLosEstados) {
  auto r = SetupPaso1(destino(), kCorreo, kClave);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_FALSE(r->token.empty());
  ASSERT_EQ(r->sedes.size(), 2u);
  EXPECT_EQ(r->sedes[0]["modo_cierre"], "TURNOS");
  EXPECT_TRUE(Json(*r).contains("token"));
  EXPECT_EQ(nube.solicitudes("GET", "/rest/v1/perfiles")[0].consulta, "select=empresa_id");

  // An answer that is not a list of rows gives no branches and no error.
  nube.fallar("GET", "/rest/v1/sedes", Falla{.estado = 500, .cuerpo = R"({"message":"caído"})"});
  r = SetupPaso1(destino(), kCorreo, kClave);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->sedes, Json::array());
}

TEST_F(PasoUnoTest, SetupPaso1FallaConSuTexto) {
  // The wording differs from the other form's. The last two rows share one text, since an empty
  // list and a body that is not JSON both count as having no profile.
  struct Caso {
    const char* ruta;
    const char* metodo;
    Falla falla;
    const char* esperado;
  } casos[] = {
      {"/auth/v1/token", "POST", Falla{.estado = 401, .cuerpo = "{}"}, "Credenciales incorrectas o error de conexión a la nube."},
      {"/auth/v1/token", "POST", Falla{.estado = 200, .cuerpo = "{}"}, "No se recibió token de acceso."},
      {"/rest/v1/perfiles", "GET", Falla{.estado = 200, .cuerpo = "[]"}, "Perfil no encontrado. Asegúrate de tener permisos."},
      {"/rest/v1/perfiles", "GET", Falla{.estado = 200, .cuerpo = "no es json"}, "Perfil no encontrado. Asegúrate de tener permisos."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esperado);
    nube.quitarFallas();
    nube.fallar(c.metodo, c.ruta, c.falla);
    auto r = SetupPaso1(destino(), kCorreo, kClave);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, c.esperado);
  }
}

TEST_F(PasoUnoTest, SinNubeElErrorDeTransporteLlegaTalCual) {
  // Taken before the stop, so both calls aim at the address the cloud had while it was running,
  // where nothing listens any more.
  auto d = destino();
  nube.detener();
  for (auto r : {ObtenerSedesSetup(d, kCorreo, kClave).error(), SetupPaso1(d, kCorreo, kClave).error()}) {
    // The error must keep its network kind and the transport's own words, not be replaced by one
    // of the step's texts about credentials.
    EXPECT_EQ(r.tipo, TipoError::Red);
    EXPECT_NE(r.mensaje.find("connection refused"), std::string::npos) << r.mensaje;
  }
}

// Step 2 on a real database, with the later subsystems' slots recording.
class PasoDosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = servicios(app);
    s.StartSyncWorker = [this](App&, std::string url, std::string key) { anotar("salida " + url + " " + key); };
    s.SincronizarTasaBCV = [this](App&) { anotar("tasa"); };
    // The first pull fails on purpose. The successful links below therefore show that step 2 does
    // not depend on it.
    s.sincronizarDesdeNubeInterno = [this](App&, bool completa) -> Resultado<std::string> {
      anotar(completa ? "entrada completa" : "entrada");
      return fallo("nube caída");
    };
    s.StartInwardSyncWorker = [this](App&) { anotar("trabajador entrada"); };
    s.StartMeseroSyncWorker = [this](App&) { anotar("trabajador mesero"); };

    // The wrapper keeps the address of acepta, so a test can change the flag after this point and
    // the next write obeys it. Accepted credentials land in a file inside the test's own folder.
    fijarAlmacenCredenciales(app, std::make_unique<pruebas::AlmacenQueRechaza>(
        &acepta, credenciales::almacenArchivo(dir / "credenciales.json")));
    app.fijarDb(*bd::InitDB(dir / "tarvo_pos.db"));
    // ABC123 and emp-vieja play the part of an earlier link; the tests look at which of them
    // survive a new one.
    ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET supabase_url = 'http://127.0.0.1:9', "
                                   "supabase_key = 'clave-pub', codigo_terminal = 'ABC123', empresa_id = 'emp-vieja'"));
  }
  // Workers started in the background may write here while the test reads, so both the write and
  // the copy made by anotadas hold the mutex.
  void anotar(std::string s) {
    std::lock_guard lk(m);
    llamadas.push_back(std::move(s));
  }
  std::vector<std::string> anotadas() {
    std::lock_guard lk(m);
    return llamadas;
  }
  // Background starts land a moment later.
  std::vector<std::string> esperarAnotadas(std::size_t n) {
    // Waits at most 500 rounds of 5 ms, about 2.5 seconds of sleep. On running out it returns what
    // there is, and the caller's comparison reports the missing entries.
    for (int i = 0; i < 500 && anotadas().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return anotadas();
  }
  // A NULL column reads as the text <NULL>, which lets a check against "" prove that the column
  // was emptied rather than left unset. The name is pasted into the SQL, so pass only a literal
  // column name.
  std::string columna(const char* c) {
    std::string v;
    (void)app.db()->consultarFila(std::string("SELECT IFNULL(") + c + ", '<NULL>') FROM Configuracion_Local WHERE id = 1",
                                  {}, [&](const bd::Fila& f) { v = f.texto(0); });
    return v;
  }

  std::mutex m;
  std::vector<std::string> llamadas;
  bool acepta = true;
  pruebas::CarpetaTemporal dir;
  // Keep this member last. Members are destroyed in reverse order, so the app goes first, while
  // the folder, the flag, the list and the mutex that its slots and store use still exist.
  App app{nullptr, nullptr};
};

TEST_F(PasoDosTest, GuardaSedeYSesionYDespiertaAlTerminal) {
  // The stored branch is the one chosen again below, which makes this a renewed session on the
  // same link and not a move to another branch.
  ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET sede_id = 's-1'"));
  auto r = SetupPaso2(app, "tok-sesion", "tok-refresco", "s-1", 2.5);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(columna("sede_id"), "s-1");
  EXPECT_EQ(columna("puntos_ajuste"), "2.5");
  EXPECT_EQ(columna("codigo_terminal"), "ABC123");  // same branch: the pairing code stays
  EXPECT_EQ(columna("empresa_id"), "emp-vieja");
  EXPECT_EQ(GetMasterKey(app), "tok-sesion");
  EXPECT_EQ(obtenerRefreshToken(app), "tok-refresco");
  auto cfg = GetConfig(app);
  ASSERT_TRUE(cfg.has_value());
  EXPECT_EQ(cfg->master_key, "tok-sesion");

  // The rate and the first pull are waited for, in that order; the workers
  // run beside them.
  auto vistas = anotadas();
  auto tasa = std::find(vistas.begin(), vistas.end(), "tasa");
  // These two checks come before the dereference: the first proves that the rate was recorded, the
  // second that something follows it.
  ASSERT_NE(tasa, vistas.end());
  ASSERT_NE(tasa + 1, vistas.end());
  // The plain word means completa was false; a full pull would have been noted as "entrada
  // completa".
  EXPECT_EQ(*(tasa + 1), "entrada");
  // Five entries are due: the rate, the first pull and three workers. The workers arrive in no
  // fixed order, hence the sort before comparing.
  vistas = esperarAnotadas(5);
  std::sort(vistas.begin(), vistas.end());
  EXPECT_EQ(vistas, (std::vector<std::string>{"entrada", "salida http://127.0.0.1:9 clave-pub", "tasa",
                                              "trabajador entrada", "trabajador mesero"}));
}

TEST_F(PasoDosTest, OtraSedeVaciaElCodigoYLaEmpresa) {
  ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET sede_id = 's-1'"));
  // Filled beforehand so that the empty read further down proves step 2 cleared the cache along
  // with the column, and did not merely find it empty.
  nube::cacheEmpresa(app).fijar("emp-vieja");
  ASSERT_TRUE(SetupPaso2(app, "tok", "", "s-2", 0).has_value());
  EXPECT_EQ(columna("sede_id"), "s-2");
  EXPECT_EQ(columna("codigo_terminal"), "");
  EXPECT_EQ(columna("empresa_id"), "");
  EXPECT_EQ(nube::cacheEmpresa(app).leer(), "");
  // An empty refresh token is kept as an empty credential.
  EXPECT_EQ(obtenerRefreshToken(app), "");
}

// Together with the two tests above this gives the whole rule: the same branch keeps pairing code
// and company, another branch clears both, and no stored branch clears only the company.
TEST_F(PasoDosTest, SinSedeGuardadaElCodigoQuedaYLaEmpresaSeResuelveDeNuevo) {
  ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET sede_id = ''"));
  ASSERT_TRUE(SetupPaso2(app, "tok", "ref", "s-2", 0).has_value());
  EXPECT_EQ(columna("codigo_terminal"), "ABC123");
  EXPECT_EQ(columna("empresa_id"), "");
}

TEST_F(PasoDosTest, UnaCredencialQueNoSePuedeGuardarEsUnError) {
  acepta = false;
  // Standard error is captured around the call because the tokens must stay out of the log as well
  // as out of the error text.
  testing::internal::CaptureStderr();
  auto r = SetupPaso2(app, "tok-secreto", "ref-secreto", "s-1", 0);
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().mensaje.starts_with("no se pudo guardar la credencial de nube: ")) << r.error().mensaje;
  for (const char* s : {"tok-secreto", "ref-secreto"}) {
    EXPECT_EQ(r.error().mensaje.find(s), std::string::npos);
    EXPECT_EQ(log.find(s), std::string::npos);
  }
  EXPECT_TRUE(esperarAnotadas(0).empty());  // nothing started
}

TEST_F(PasoDosTest, SinBaseDeDatosNoSeGuardaNada) {
  app.db()->cerrar();
  auto r = SetupPaso2(app, "tok", "ref", "s-1", 0);
  ASSERT_FALSE(r.has_value());
  // The store would have accepted the token here, so finding none shows that a failed database
  // also keeps the credentials from being saved.
  EXPECT_EQ(GetMasterKey(app), "");
}

}  // namespace
}  // namespace tarvo::configuracion_inicial
