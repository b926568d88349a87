// Sync as the program installs it: the setup wizard and the settings save
// reach the real pull through the core's slots, and a till moved to another
// branch pulls in full.
#include <gtest/gtest.h>

#include "core/configuracion/config_local.h"
#include "core/configuracion_inicial/configuracion_inicial.h"
#include "sync/subsistema.h"
#include "sync/tests/conductor_entorno.h"
#include "tools/nube_local/semilla.h"

namespace tarvo {
namespace {

// These ids must match the rows of the demo seed that SetUp loads: the tests pick a branch by them
// and expect kEmpresaDemo in Configuracion_Local after setup.
constexpr const char* kEmpresaDemo = "0f3c8a52-7d1e-4b6a-9c2e-5a1d7e8b9c01";
constexpr const char* kPrincipal = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01";
constexpr const char* kCentro = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b02";

class CableadoTest : public pruebas::EntornoConductor {
 protected:
  // The base goes first because nube and app come from it, and the seed goes in before any test
  // configures the till, since setup pulls at once. iniciar connects the sync to the app.
  void SetUp() override {
    EntornoConductor::SetUp();
    ASSERT_TRUE(nube_local::cargarArchivoSemilla(nube, TARVO_SEMILLA_DEMO).has_value());
    subsistemaSync().iniciar(app, app.tareas());
  }

  Resultado<void> configurar(const std::string& sedeElegida) {
    auto s = nube.emitirSesion("u1");
    return configuracion_inicial::SetupPaso2(app, s.access_token, s.refresh_token, sedeElegida, 0.0);
  }
  // The pull that setup's worker makes at once has ended too.
  void esperarTrabajador() { ASSERT_TRUE(esperarHasta([&] { return resumenes().size() >= 2; })); }

  std::vector<std::string> inactivos() { return filas("SELECT nombre FROM Productos WHERE activo = 0 ORDER BY nombre"); }
  std::vector<std::string> consultasProductos() {
    std::vector<std::string> r;
    for (const auto& s : nube.solicitudes("GET", "/rest/v1/productos")) r.push_back(s.consulta);
    return r;
  }
};

TEST_F(CableadoTest, ConfigurarLlenaLaCajaAntesDeVolver) {
  ASSERT_TRUE(configurar(kPrincipal).has_value());
  // Checked before esperarTrabajador, so these rows are expected from the pull inside SetupPaso2
  // itself.
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Productos"), "19");
  EXPECT_EQ(inactivos(), (std::vector<std::string>{"Cachapa con Queso", "Postre del Día", "Torta Tres Leches"}));
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Categorias"), "4");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Metodos_Pago WHERE activo = 1"), "5");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Usuarios WHERE pin_hash LIKE '$2%'"), "4");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Clientes") + "|" + valor("SELECT COUNT(*) FROM Cuentas_Bancarias"), "2|2");
  EXPECT_EQ(valor("SELECT nombre_local || '|' || empresa_id || '|' || (ultima_sync_down IS NOT NULL) "
                  "FROM Configuracion_Local"),
            std::string("Sabor Demo|") + kEmpresaDemo + "|1");
  // Setup also started the real worker, whose first pull follows.
  esperarTrabajador();
  // Setup's own pull already stored a watermark, so the worker's pull asks only for what is newer.
  EXPECT_TRUE(resumenes().back().ends_with("(incremental)")) << resumenes().back();
}

// Moving the till to another branch, by the wizard or by the settings save.
struct Mudanza {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* nombre;
  Resultado<void> (*mover)(CableadoTest&, App&, const std::string& sede);
};

class MudanzaTest : public CableadoTest, public testing::WithParamInterface<Mudanza> {
 public:
  // configurar is protected in CableadoTest; this public step lets the lambdas below, which are
  // outside the class, reach it.
  Resultado<void> configurarEn(const std::string& sede) { return configurar(sede); }
  // The save answers first; its pull follows.
  Resultado<void> guardarEn(const std::string& sede) {
    // Counted before the save, because its pull may end very soon; a count taken afterwards could
    // already include it and the wait would run out.
    const std::size_t antes = resumenes().size();
    auto r = UpdateConfig(app, 0.0, "", "", sede);
    // An EXPECT, since the ASSERT macros need a function that returns void. A failed save isn't
    // waited for; the caller asserts on the result.
    if (r) EXPECT_TRUE(esperarHasta([&] { return resumenes().size() > antes; })) << "la bajada del guardado no llegó";
    return r;
  }
};

TEST_P(MudanzaTest, OtraSedeTiraTodoYLaMismaSoloLoNuevo) {
  ASSERT_TRUE(configurar(kPrincipal).has_value());
  esperarTrabajador();

  // Cleared only after the worker's first pull has ended, or its incremental requests could be
  // taken for the move's.
  nube.limpiarSolicitudes();
  ASSERT_TRUE(GetParam().mover(*this, app, kCentro).has_value());
  // Without this the loop below would pass on no requests at all.
  ASSERT_FALSE(consultasProductos().empty());
  // A full pull filters nothing by the watermark (the cloud sales are only ordered by it).
  for (const auto& s : nube.solicitudes()) EXPECT_EQ(s.consulta.find("updated_at=gt."), std::string::npos) << s.ruta;
  EXPECT_TRUE(resumenes().back().ends_with("(completo)")) << resumenes().back();
  // Compared with kPrincipal, "Cachapa con Queso" and "Postre del Día" turn active and
  // "Hamburguesa Clásica" turns inactive. Their cloud rows didn't change, so a pull filtered by
  // the watermark would miss them.
  EXPECT_EQ(inactivos(), (std::vector<std::string>{"Hamburguesa Clásica", "Torta Tres Leches"}));

  nube.limpiarSolicitudes();
  const std::string marca = marcaGuardada();
  ASSERT_TRUE(GetParam().mover(*this, app, kCentro).has_value());
  EXPECT_NE(marcaGuardada(), "∅");
  ASSERT_FALSE(consultasProductos().empty());
  EXPECT_NE(consultasProductos().front().find("updated_at=gt."), std::string::npos) << consultasProductos().front();
  EXPECT_TRUE(resumenes().back().ends_with("(incremental)")) << resumenes().back() << " tras " << marca;
  EXPECT_EQ(inactivos(), (std::vector<std::string>{"Hamburguesa Clásica", "Torta Tres Leches"}));
}

INSTANTIATE_TEST_SUITE_P(
    PorElAsistenteOElGuardado, MudanzaTest,
    testing::Values(Mudanza{"asistente",
                            [](CableadoTest& t, App&, const std::string& sede) {
                              // The cast holds because the TEST_P body passes its own fixture, a
                              // MudanzaTest.
                              return static_cast<MudanzaTest&>(t).configurarEn(sede);
                            }},
                    Mudanza{"guardado",
                            [](CableadoTest& t, App&, const std::string& sede) {
                              return static_cast<MudanzaTest&>(t).guardarEn(sede);
                            }}),
    [](const testing::TestParamInfo<Mudanza>& i) { return std::string(i.param.nombre); });

}  // namespace
}  // namespace tarvo
