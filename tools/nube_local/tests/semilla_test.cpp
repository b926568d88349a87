/*
 * Checks the demo seed and the loader that puts it into the local server. The fixture loads the
 * demo file into a fresh server before each of its tests, which then look at the rows directly,
 * compare them with the values the loader announces, or sign in over HTTP. The remaining tests
 * feed the loader malformed seeds and unusable files, expecting a named error and, for malformed
 * seeds, an empty table. The last one runs the real executable and reads its output and exit
 * codes.
 */
#include "tools/nube_local/semilla.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/filtros.h"
#include "tests_comun/proceso.h"

namespace tarvo::nube_local {
namespace {

// Reads the raw file without going through the loader, so tests can compare what was loaded with
// what was written. A missing file gives an empty text, on which the parse throws and the test
// fails.
Json leerDemo() {
  std::ifstream f(TARVO_SEMILLA_DEMO);
  std::stringstream s;
  s << f.rdbuf();
  return Json::parse(s.str());
}

// Being a set, the result is smaller than the list of rows when an id repeats; the tests compare
// both sizes to find duplicates.
std::set<std::string> ids(const std::vector<Json>& filas) {
  std::set<std::string> r;
  for (const auto& f : filas) r.insert(f.value("id", ""));
  return r;
}

class SemillaDemoTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running on a half-filled server. The loader
  // returns the announced names with their values, kept as a map so tests can look them up by
  // name.
  void SetUp() override {
    auto r = cargarArchivoSemilla(nube, TARVO_SEMILLA_DEMO);
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    anuncio = std::map<std::string, std::string>(r->begin(), r->end());
  }

  // Keeps the order of the table, so element 0 is the first profile with that role.
  std::vector<Json> deRol(const std::string& rol) const {
    std::vector<Json> r;
    for (const auto& p : nube.filas("perfiles"))
      if (p["rol"] == rol) r.push_back(p);
    return r;
  }

  // Only the sign-in test starts it listening; the others read its tables in memory.
  NubeLocal nube;
  std::map<std::string, std::string> anuncio;
};

TEST_F(SemillaDemoTest, LasFilasSeReferencianEntreSi) {
  auto empresas = nube.filas("empresas");
  ASSERT_EQ(empresas.size(), 1u);
  const Json empresa = empresas[0]["id"];

  // Each of these tables must have rows, without repeated ids, and belong to the one company
  // above. Price rows are left out and checked further down by the product and list they point to.
  for (const char* tabla : {"sedes", "perfiles", "categorias", "productos", "listas_precios",
                            "empresas_cuentas_bancarias", "clientes"}) {
    auto filas = nube.filas(tabla);
    EXPECT_FALSE(filas.empty()) << tabla;
    EXPECT_EQ(ids(filas).size(), filas.size()) << "ids repetidos en " << tabla;
    for (const auto& f : filas) EXPECT_EQ(f["empresa_id"], empresa) << tabla << " " << f["id"];
  }

  auto sedes = ids(nube.filas("sedes"));
  EXPECT_EQ(sedes.size(), 2u);
  std::set<std::string> nombresSede;
  for (const auto& s : nube.filas("sedes")) nombresSede.insert(s["nombre_sede"]);
  EXPECT_TRUE(nombresSede.count("Sede Principal"));
  for (const auto& p : nube.filas("perfiles")) EXPECT_TRUE(sedes.count(p["sede_id"])) << p["id"];

  auto categorias = ids(nube.filas("categorias"));
  for (const auto& p : nube.filas("productos")) {
    EXPECT_TRUE(categorias.count(p["categoria_id"])) << p["nombre"];
    // A product may name its branches in a list, in a single field or in neither, so each form is
    // checked only when present.
    if (p["sedes_ids"].is_array()) {
      for (const auto& s : p["sedes_ids"]) EXPECT_TRUE(sedes.count(s)) << p["nombre"];
    }
    if (p["sede_id"].is_string()) {
      EXPECT_TRUE(sedes.count(p["sede_id"])) << p["nombre"];
    }
  }

  auto productos = ids(nube.filas("productos"));
  auto listas = ids(nube.filas("listas_precios"));
  for (const auto& pp : nube.filas("productos_precios")) {
    EXPECT_TRUE(productos.count(pp["producto_id"])) << pp["id"];
    EXPECT_TRUE(listas.count(pp["lista_precio_id"])) << pp["id"];
  }
  // A client without a price list is valid; one that names a list must name an existing one.
  for (const auto& c : nube.filas("clientes"))
    EXPECT_TRUE(c["lista_precio_id"].is_null() || listas.count(c["lista_precio_id"])) << c["nombre"];
}

// An incremental pull filters by `updated_at`: every row must carry a stamp
// the filter reads, and the demo shows both branch rules and an archived item.
TEST_F(SemillaDemoTest, ProductosYClientesConMarcaYReglasDeSede) {
  std::string error;
  // All the demo's stamps should fall after the year 2000. A row with a missing or unreadable one
  // would drop out of the filtered result and make the two counts differ.
  auto desde2000 = interpretarConsulta(parametrosDeConsulta("updated_at=gt.2000-01-01T00:00:00Z"), error);
  ASSERT_TRUE(desde2000) << error;
  for (const char* tabla : {"productos", "clientes"}) {
    auto filas = nube.filas(tabla);
    EXPECT_EQ(aplicar(filas, *desde2000).size(), filas.size()) << tabla;
    for (const auto& f : filas) EXPECT_TRUE(f["updated_at"].is_string()) << tabla << " " << f["id"];
  }
  int archivados = 0, soloSedeId = 0;
  for (const auto& p : nube.filas("productos")) {
    // The comparison adds 1 or 0, so a product whose flag is null or false does not count.
    archivados += p["archivado"] == true;
    soloSedeId += p["sede_id"].is_string() && p["sedes_ids"].is_null();
  }
  EXPECT_EQ(archivados, 1);
  EXPECT_EQ(soloSedeId, 1);
}

TEST_F(SemillaDemoTest, PerfilesConPinesPropios) {
  auto perfiles = nube.filas("perfiles");
  ASSERT_FALSE(perfiles.empty());
  // Without row-level security the setup reads the first profile as the
  // signed-in administrator's own.
  EXPECT_EQ(perfiles[0]["rol"], "ADMIN");
  EXPECT_EQ(deRol("GERENTE").size(), 1u);
  EXPECT_EQ(deRol("CAJERO").size(), 2u);

  std::set<std::string> pines;
  for (const auto& p : perfiles) {
    std::string pin = p["pin_seguridad"];
    EXPECT_EQ(pin.size(), 4u) << p["id"];
    EXPECT_EQ(pin.find_first_not_of("0123456789"), std::string::npos) << p["id"];
    // insert reports false for a value already in the set, which is how a PIN shared by two
    // profiles is caught.
    EXPECT_TRUE(pines.insert(pin).second) << "PIN repetido: " << pin;
    EXPECT_EQ(p["estado_activo"], true) << p["id"];
  }

  // The announced values are copies written apart in the seed, so they can drift from the rows.
  // With two cashiers, the announced PIN has to be that of the first.
  EXPECT_EQ(anuncio["DEMO_PIN"], perfiles[0]["pin_seguridad"]);
  EXPECT_EQ(anuncio["DEMO_CORREO"], perfiles[0]["email"]);
  EXPECT_EQ(anuncio["DEMO_PIN_GERENTE"], deRol("GERENTE")[0]["pin_seguridad"]);
  EXPECT_EQ(anuncio["DEMO_PIN_CAJERO"], deRol("CAJERO")[0]["pin_seguridad"]);
}

TEST_F(SemillaDemoTest, LasCuentasEntranComoSuPerfil) {
  ASSERT_TRUE(nube.iniciar().has_value());
  httplib::Client cli(nube.url());
  // Returns the signed-in user's id, or a JSON null when the server refuses or does not answer, so
  // a refusal can be compared like any other result.
  auto entrar = [&](const std::string& correo, const std::string& contrasena) -> Json {
    auto r = cli.Post("/auth/v1/token?grant_type=password", {{"apikey", nube.clave()}},
                      Json{{"email", correo}, {"password", contrasena}}.dump(), "application/json");
    if (!r || r->status != 200) return nullptr;
    return Json::parse(r->body)["user"]["id"];
  };
  std::map<std::string, std::string> correoDe;
  for (const auto& p : nube.filas("perfiles")) correoDe[p["id"]] = p["email"];

  auto cuentas = leerDemo()["cuentas"];
  ASSERT_GE(cuentas.size(), 2u);
  for (const auto& c : cuentas) {
    Json id = entrar(c["correo"], c["contrasena"]);
    EXPECT_EQ(id, c["id"]) << c["correo"];
    // An account without a profile gets an empty address from the map and fails here.
    EXPECT_EQ(correoDe[c["id"]], c["correo"]);
  }
  EXPECT_EQ(entrar(anuncio["DEMO_CORREO"], anuncio["DEMO_CONTRASENA"]), nube.filas("perfiles")[0]["id"]);
  EXPECT_EQ(entrar(anuncio["DEMO_CORREO"], "otra"), nullptr);
}

TEST(Semilla, LaMalFormadaNoCargaNada) {
  const Json fila = {{"id", "f1"}};
  const Json cuenta = {{"correo", "a@b"}, {"contrasena", "x"}, {"id", "u1"}};
  struct Caso {
    Json semilla;
    std::string error;
  };
  // Json::array is spelled out because a braced list of pairs that begin with a text becomes an
  // object. From the fourth table case on, the row in t is valid and the fault comes later:
  // finding t empty afterwards shows that the seed is checked whole before anything is inserted.
  // The last case would print a second line, X=2, among the announced values.
  const std::vector<Caso> casos = {
      {Json::array({fila}), "se esperaba un objeto JSON"},
      {"texto", "se esperaba un objeto JSON"},
      {Json::object(), "falta el objeto «tablas»"},
      {{{"tablas", Json::array()}}, "falta el objeto «tablas»"},
      {{{"tablas", {{"t", fila}}}}, "la tabla «t» no es una lista"},
      {{{"tablas", {{"t", Json::array({fila, 3})}}}}, "la tabla «t» tiene una fila que no es un objeto"},
      {{{"tablas", {{"t", Json::array({fila})}}}, {"cuentas", cuenta}}, "«cuentas» no es una lista"},
      {{{"tablas", {{"t", Json::array({fila})}}}, {"cuentas", Json::array({{{"correo", "a@b"}, {"id", "u1"}}})}},
       "cada cuenta necesita"},
      {{{"tablas", {{"t", Json::array({fila})}}}, {"anuncio", Json::array()}}, "«anuncio» no es un objeto"},
      {{{"tablas", {{"t", Json::array({fila})}}}, {"anuncio", {{"demo pin", "1"}}}}, "nombre de anuncio no válido"},
      {{{"tablas", {{"t", Json::array({fila})}}}, {"anuncio", {{"PIN", 1234}}}}, "debe ser un texto de una línea"},
      {{{"tablas", {{"t", Json::array({fila})}}}, {"anuncio", {{"PIN", "1\nX=2"}}}}, "debe ser un texto de una línea"},
  };
  for (const auto& c : casos) {
    // A new server for each case, so rows left by one could not be mistaken for those of another.
    NubeLocal nube;
    auto r = cargarSemilla(nube, c.semilla);
    ASSERT_FALSE(r.has_value()) << c.semilla.dump();
    EXPECT_EQ(r.error().mensaje.rfind("semilla inválida: ", 0), 0u) << r.error().mensaje;
    EXPECT_NE(r.error().mensaje.find(c.error), std::string::npos) << r.error().mensaje;
    EXPECT_TRUE(nube.filas("t").empty()) << c.semilla.dump();
  }
}

TEST(Semilla, ArchivosQueNoSirven) {
  pruebas::CarpetaTemporal carpeta;
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens it.
  std::ofstream(carpeta / "rota.json") << "{\"tablas\": ";
  std::ofstream(carpeta / "lista.json") << "[]";
  struct Caso {
    std::string archivo;
    std::string error;
  };
  const std::vector<Caso> casos = {
      {"falta.json", "no se pudo leer la semilla"},
      {"rota.json", "no es JSON válido"},
      {"lista.json", "se esperaba un objeto JSON"},
  };
  for (const auto& c : casos) {
    NubeLocal nube;
    auto r = cargarArchivoSemilla(nube, carpeta / c.archivo);
    ASSERT_FALSE(r.has_value()) << c.archivo;
    EXPECT_NE(r.error().mensaje.find(c.error), std::string::npos) << r.error().mensaje;
    // The message has to name the file as well as the reason.
    EXPECT_NE(r.error().mensaje.find(c.archivo), std::string::npos) << r.error().mensaje;
  }
}

// The executable finds the seed copied beside it, and refuses to serve
// without a usable one.
TEST(Semilla, ElEjecutableArrancaConLaDemoOSale) {
  pruebas::CarpetaTemporal carpeta;
  {
    // The inner block ends this process before the next one starts. Port 0 leaves the choice of a
    // free port to the system, so the address is checked only up to the colon.
    pruebas::Proceso p({TARVO_NUBE_LOCAL, "--puerto", "0"}, {}, carpeta.ruta().string());
    ASSERT_TRUE(p.inicio());
    ASSERT_TRUE(p.esperarSalida("DEMO_PIN=", pruebas::Proceso::kEsperaHolgada)) << p.stderrTexto();
    const Json demo = leerDemo()["anuncio"];
    // Matching the line break too makes sure the whole value was printed, not just its beginning.
    EXPECT_NE(p.stdoutTexto().find("DEMO_CORREO=" + demo["DEMO_CORREO"].get<std::string>() + "\n"), std::string::npos);
    EXPECT_EQ(p.stdoutTexto().rfind("SUPABASE_URL=http://127.0.0.1:", 0), 0u) << p.stdoutTexto();
    // A termination signal is an orderly end and must give exit code 0.
    p.senal(SIGTERM);
    EXPECT_EQ(p.esperar(std::chrono::seconds(20)), 0);
  }
  pruebas::Proceso p({TARVO_NUBE_LOCAL, "--puerto", "0", "--semilla", carpeta / "falta.json"}, {},
                     carpeta.ruta().string());
  ASSERT_TRUE(p.inicio());
  EXPECT_EQ(p.esperar(std::chrono::seconds(20)), 2);
  EXPECT_NE(p.stderrTexto().find("no se pudo leer la semilla"), std::string::npos) << p.stderrTexto();
  // Whoever reads the output for the address must find nothing there when the seed fails; the
  // reason goes to the error stream.
  EXPECT_EQ(p.stdoutTexto(), "");
}

}  // namespace
}  // namespace tarvo::nube_local
