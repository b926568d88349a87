// The printer settings: read with their defaults, saved with the mirror
// into the principal station, and the list of installed printers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "platform/impresion/lista_impresoras.h"
#include "printing/configuracion/impresoras.h"
#include "printing/configuracion/printer_config.h"
#include "printing/operaciones.h"
#include "tests_comun/programador_cups.h"
#include "tests_comun/variable_entorno.h"

namespace tarvo {
namespace {

using nlohmann::json;

// An App over its own in-memory database, which InitDB leaves with its tables and seeded rows.
// Each case builds a new one, so what one case changes or deletes cannot reach the next.
struct Entorno {
  Entorno() {
    auto db = bd::InitDB(":memory:");
    EXPECT_TRUE(db);
    app.fijarDb(*db);
  }
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this one: the test
  // is marked failed, but the caller goes on to its next statement.
  void sql(const std::string& s) {
    auto r = app.db()->ejecutar(s);
    ASSERT_TRUE(r) << s << ": " << r.error().mensaje;
  }
  // The principal station as (printer, copies, size).
  std::tuple<std::string, int64_t, int64_t> principal() {
    // Stays as an empty name and two zeros when no station is principal, since the callback then
    // never runs. The "sin estacion principal" case expects exactly that value.
    std::tuple<std::string, int64_t, int64_t> t;
    (void)app.db()->consultarFila(
        "SELECT impresora, copias, tamano_fuente FROM Estaciones_Impresion WHERE es_principal = 1", {},
        [&](const bd::Fila& f) { t = {f.texto(0), f.entero(1), f.entero(2)}; });
    return t;
  }
  App app{nullptr, nullptr};
};

// What GetPrinterConfig should give for the seeded row and for NULL columns. The cases copy it and
// change only the keys they touch. The margins are a string that holds JSON, not a nested object,
// so they are compared character by character.
const json kPorDefecto = {
    {"impresora_recibo", ""}, {"impresora_cocina", ""}, {"impresora_credito", ""},
    {"tipo_impresora_recibo", "windows"}, {"papel_recibo", "80mm"}, {"copias_recibo", 1}, {"copias_cocina", 1},
    {"margen_recibo", R"({"arriba":0,"abajo":10,"izquierda":0,"derecha":10})"},
    {"cabecera_recibo", "GRACIAS POR SU COMPRA"}, {"pie_recibo", ""}, {"nombre_empresa", ""}, {"recibo_logo", false},
    {"logo_full_width", false}, {"recibo_nombre", true}, {"recibo_barras", false}, {"recibo_moneda", "ambos"},
    {"recibo_propina", true}, {"fuente_recibo", "Courier New"}, {"tamano_fuente_recibo", 100},
    {"tamano_fuente_cocina", 100}};

// Sets the columns to NULL except nombre_empresa, which gets a real value. The case still expects
// the default nombre_empresa, which shows that the printer settings do not hand out that column.
constexpr const char* kTodoNulo = R"(UPDATE Configuracion_Local SET impresora_recibo = NULL, impresora_cocina = NULL,
  impresora_credito = NULL, tipo_impresora_recibo = NULL, papel_recibo = NULL, copias_recibo = NULL,
  copias_cocina = NULL, margen_recibo = NULL, cabecera_recibo = NULL, pie_recibo = NULL, recibo_logo = NULL,
  logo_full_width = NULL, recibo_nombre = NULL, recibo_barras = NULL, recibo_moneda = NULL, recibo_propina = NULL,
  fuente_recibo = NULL, tamano_fuente_recibo = NULL, tamano_fuente_cocina = NULL, nombre_empresa = 'Empresa')";

// Only NULL is replaced by a default. A blank text or a font size of 0 was stored on purpose as
// far as the reader knows and comes back as it is, while copies of 0 or less are read as 1, so -3
// gives 1.
TEST(PrinterConfig, LecturaDeFilasGuardadas) {
  struct Caso {
    const char* nombre;
    const char* preparar;
    json cambios;  // null or changes over the defaults
  } casos[] = {
      {"fila sembrada", "", {}},
      {"todas las columnas nulas", kTodoNulo, {}},
      {"copias 0 y -3 se leen como 1", "UPDATE Configuracion_Local SET copias_recibo = 0, copias_cocina = -3", {}},
      {"tamanos 0 tal cual", "UPDATE Configuracion_Local SET tamano_fuente_recibo = 0, tamano_fuente_cocina = 0",
       {{"tamano_fuente_recibo", 0}, {"tamano_fuente_cocina", 0}}},
      {"textos en blanco tal cual",
       "UPDATE Configuracion_Local SET cabecera_recibo = '', tipo_impresora_recibo = '', recibo_moneda = '', "
       "margen_recibo = '', impresora_recibo = '  '",
       {{"cabecera_recibo", ""}, {"tipo_impresora_recibo", ""}, {"recibo_moneda", ""}, {"margen_recibo", ""},
        {"impresora_recibo", "  "}}},
      {"valores guardados",
       "UPDATE Configuracion_Local SET impresora_recibo = 'caja', impresora_cocina = 'cocina', copias_recibo = 2, "
       "recibo_logo = 1, recibo_nombre = 0, papel_recibo = '58mm', tipo_impresora_recibo = 'escpos'",
       {{"impresora_recibo", "caja"}, {"impresora_cocina", "cocina"}, {"copias_recibo", 2}, {"recibo_logo", true},
        {"recibo_nombre", false}, {"papel_recibo", "58mm"}, {"tipo_impresora_recibo", "escpos"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Entorno e;
    // An empty string means the case runs on the seeded row with no SQL of its own.
    if (*c.preparar) e.sql(c.preparar);
    auto cfg = GetPrinterConfig(e.app);
    ASSERT_TRUE(cfg) << cfg.error().mensaje;
    json esperado = kPorDefecto;
    // A case written with {} holds a JSON null, and update() throws when given something that is
    // not an object.
    if (c.cambios.is_object()) esperado.update(c.cambios);
    // Comparing as JSON covers the whole record in one check, and a failure prints both sides with
    // their key names.
    EXPECT_EQ(json(*cfg), esperado);
    // Keys in the record's order.
    EXPECT_EQ(aJsonOrdenado(*cfg).begin().key(), "impresora_recibo");
    // Checked on the ordered form because plain json sorts its keys and would hide their order;
    // the count shows a key that was dropped or added.
    EXPECT_EQ(aJsonOrdenado(*cfg).size(), 20u);
  }
}

TEST(PrinterConfig, SinFilaEsErrorConRegistroVacio) {
  Entorno e;
  e.sql("DELETE FROM Configuracion_Local");
  auto cfg = GetPrinterConfig(e.app);
  ASSERT_FALSE(cfg);
  // On failure value_or returns the PrinterConfig{} built here, so this pins the bare record: 0
  // copies and recibo_nombre false, where NULL columns would give 1 and true. The two sets of
  // defaults must not be mixed up.
  EXPECT_EQ(json(cfg.value_or(PrinterConfig{})),
            json({{"impresora_recibo", ""}, {"impresora_cocina", ""}, {"impresora_credito", ""},
                  {"tipo_impresora_recibo", ""}, {"papel_recibo", ""}, {"copias_recibo", 0}, {"copias_cocina", 0},
                  {"margen_recibo", ""}, {"cabecera_recibo", ""}, {"pie_recibo", ""}, {"nombre_empresa", ""},
                  {"recibo_logo", false}, {"logo_full_width", false}, {"recibo_nombre", false},
                  {"recibo_barras", false}, {"recibo_moneda", ""}, {"recibo_propina", false}, {"fuente_recibo", ""},
                  {"tamano_fuente_recibo", 0}, {"tamano_fuente_cocina", 0}}));
  // The bound operation gives the error, not the empty record.
  puente::RegistroOperaciones ops;
  registrarOperacionesPrinting(ops, e.app);
  EXPECT_FALSE(ops.llamar("GetPrinterConfig", json::array()));
}

// Saving also copies the kitchen printer, copies and font size to the principal station. An empty
// printer or a size of 0 leaves the station's own value: with size 0 the station keeps its 90 but
// still takes "cocina-1" and 3 copies. Copies have no such exception, and 0 is stored as 1.
TEST(PrinterConfig, GuardarYEspejoEnLaEstacionPrincipal) {
  struct Caso {
    const char* nombre;
    const char* preparar;
    json guardar;  // null or changes over a full record
    std::tuple<std::string, int64_t, int64_t> principal;
  } casos[] = {
      {"todo a la principal", "", {}, {"cocina-1", 3, 120}},
      {"impresora de cocina vacia deja la de la estacion", "", {{"impresora_cocina", ""}}, {"vieja", 3, 120}},
      {"tamano de cocina 0 deja el de la estacion", "", {{"tamano_fuente_cocina", 0}}, {"cocina-1", 3, 90}},
      {"copias 0 se guardan como 1", "", {{"copias_cocina", 0}, {"copias_recibo", -1}}, {"cocina-1", 1, 120}},
      {"sin estacion principal", "UPDATE Estaciones_Impresion SET es_principal = 0", {}, {"", 0, 0}},
      // A missing row 1 is created and the save kept, not lost in silence.
      {"sin fila 1", "DELETE FROM Configuracion_Local", {}, {"cocina-1", 3, 120}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Entorno e;
    // These values differ from the ones saved below, so a kept value and an overwritten one can be
    // told apart.
    e.sql("UPDATE Estaciones_Impresion SET impresora = 'vieja', copias = 5, tamano_fuente = 90 WHERE es_principal = 1");
    if (*c.preparar) e.sql(c.preparar);
    // Each value differs from its default in kPorDefecto. A column the save forgot would come back
    // as the default and fail the comparison, which it could not do if the two were equal.
    json registro = {{"impresora_recibo", "caja"}, {"impresora_cocina", "cocina-1"}, {"impresora_credito", "credito"},
                     {"tipo_impresora_recibo", "escpos"}, {"papel_recibo", "58mm"}, {"copias_recibo", 2},
                     {"copias_cocina", 3}, {"margen_recibo", R"({"arriba":1})"}, {"cabecera_recibo", "Hola\nmundo"},
                     {"pie_recibo", "Vuelva"}, {"nombre_empresa", "no se guarda"}, {"recibo_logo", true},
                     {"logo_full_width", true}, {"recibo_nombre", false}, {"recibo_barras", true},
                     {"recibo_moneda", "bs"}, {"recibo_propina", false}, {"fuente_recibo", "DejaVu Sans Mono"},
                     {"tamano_fuente_recibo", 80}, {"tamano_fuente_cocina", 120}};
    if (c.guardar.is_object()) registro.update(c.guardar);
    auto r = SavePrinterConfig(e.app, registro.get<PrinterConfig>());
    ASSERT_TRUE(r) << r.error().mensaje;

    auto leida = GetPrinterConfig(e.app);
    ASSERT_TRUE(leida) << leida.error().mensaje;
    json esperado = registro;
    // The name sent in the record is not stored, so the read gives back the default and not "no se
    // guarda".
    esperado["nombre_empresa"] = "";
    // GetPrinterConfig also raises copies to 1, so this read alone cannot tell whether the save
    // did it. The station's tuple below can, since it comes straight from the table.
    if (esperado["copias_cocina"] <= 0) esperado["copias_cocina"] = 1;
    if (esperado["copias_recibo"] <= 0) esperado["copias_recibo"] = 1;
    EXPECT_EQ(json(*leida), esperado);
    EXPECT_EQ(e.principal(), c.principal);
  }
}

// Goes through the registered operations, as a call by name with JSON arguments, so the conversion
// of the argument and its error text are tested as well.
TEST(PrinterConfig, ArgumentoDeLaPagina) {
  Entorno e;
  puente::RegistroOperaciones ops;
  registrarOperacionesPrinting(ops, e.app);
  // A partial record: the keys it lacks are stored empty.
  ASSERT_TRUE(ops.llamar("SavePrinterConfig", json::array({{{"impresora_recibo", "caja"}, {"copias_recibo", 2}}})));
  auto leida = ops.llamar("GetPrinterConfig", json::array());
  ASSERT_TRUE(leida);
  EXPECT_EQ((*leida)["impresora_recibo"], "caja");
  // The absent copies become 0 in the record and read back as 1. The absent header was stored as
  // an empty text, not as NULL, so the default header does not return.
  EXPECT_EQ((*leida)["copias_cocina"], 1);
  EXPECT_EQ((*leida)["cabecera_recibo"], "");
  // A wrong type is refused with nothing stored.
  auto mal = ops.llamar("SavePrinterConfig", json::array({{{"impresora_recibo", "otra"}, {"copias_recibo", "dos"}}}));
  ASSERT_FALSE(mal);
  // The text names the operation, the argument counted from 1, its description, the key and the
  // type expected.
  EXPECT_EQ(mal.error().mensaje,
            "argumentos inválidos para SavePrinterConfig: el argumento 1 (configuración de impresoras): copias_recibo "
            "debe ser un número entero");
  // "otra" was valid by itself, but the whole record is converted before the save begins, so one
  // bad key keeps out the good ones too.
  EXPECT_EQ((*ops.llamar("GetPrinterConfig", json::array()))["impresora_recibo"], "caja");
}

TEST(ListaImpresoras, LineasConCRLFYVacias) {
  using impresion::analizarListaImpresoras;
  // The text is cut at the separator, then each piece is trimmed and empty ones are dropped. With
  // '\n' as separator the '\r' of a CRLF stays on the piece until the trim removes it. Blanks
  // inside a name are kept, as in "EPSON TM-T20".
  struct {
    const char* texto;
    char separador;
    std::vector<std::string> esperado;
  } casos[] = {
      {"EPSON TM-T20\r\n\r\nCocina POS-80\r\n", '\n', {"EPSON TM-T20", "Cocina POS-80"}},
      {"  una \n\t\n", '\n', {"una"}},
      {"", '\n', {}},
      {" caja , cocina,,barra ", ',', {"caja", "cocina", "barra"}},
  };
  for (const auto& c : casos) EXPECT_EQ(analizarListaImpresoras(c.texto, c.separador), c.esperado) << c.texto;
}

TEST(ObtenerImpresoras, ColasDelProgramador) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  cups.agregarCola("caja");
  cups.agregarCola("cocina");
  // A queue whose printer is off is still an installed printer and must be listed.
  ASSERT_TRUE(cups.agregarColaApagada("barra"));
  Entorno e;
  auto r = ObtenerImpresoras(e.app);
  ASSERT_TRUE(r);
  // The names come back in alphabetical order, not in the order the queues were added.
  EXPECT_EQ(*r, (std::vector<std::string>{"barra", "caja", "cocina"}));
}

TEST(ObtenerImpresoras, SinProgramadorListaVacia) {
  pruebas::CarpetaTemporal dir;
  // Put back for the tests that follow in this process.
  pruebas::Entorno servidor("CUPS_SERVER", (dir / "nadie.sock").c_str());
  // libcups remembers its server for the thread. Clearing it makes the next call read CUPS_SERVER
  // again; without this the list could come from a server chosen earlier.
  cupsSetServer(nullptr);
  Entorno e;
  puente::RegistroOperaciones ops;
  registrarOperacionesPrinting(ops, e.app);
  auto r = ops.llamar("ObtenerImpresoras", json::array());
  // Forgets the dead socket too. The next lookup happens after the variable has been put back, so
  // later tests do not inherit it.
  cupsSetServer(nullptr);
  // Having no scheduler is not an error for the page: the operation succeeds with an empty array.
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, json::array());
}

// The spooler is chosen once per process: the capture mode runs in a fresh
// one (a re-executed child, not a fork that keeps the parent's choice).
[[noreturn]] void listarEnCaptura(const std::string& carpeta) {
  ::setenv("TARVO_PRINT_CAPTURE_DIR", carpeta.c_str(), 1);
  ::setenv("TARVO_PRINT_CAPTURE_PRINTERS", "Cocina, Caja ,,Barra", 1);
  // Must come after both setenv calls, because the first use of the spooler fixes the choice for
  // the process.
  Entorno e;
  auto r = ObtenerImpresoras(e.app);
  // The exit code carries the result, as a failed EXPECT in the child would not be counted by the
  // parent. The names are trimmed and the empty entry is dropped, but here the order is the one
  // given, not alphabetical.
  std::exit(r && *r == std::vector<std::string>{"Cocina", "Caja", "Barra"} ? 0 : 1);
}

TEST(ObtenerImpresoras, ModoCaptura) {
  // In this style the child starts the test binary again and runs this test from its top up to
  // EXPECT_EXIT, so it also makes a temporary folder of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  pruebas::CarpetaTemporal dir;
  EXPECT_EXIT(listarEnCaptura(dir.ruta().string()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvo
