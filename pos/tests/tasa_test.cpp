// The BCV rate refresh against the cloud stand-in, whose pages serve the
// two public services and whose table serves the cloud source; the rules
// that turn settings into one rate; the refresh as the settings save runs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <thread>

#include "core/configuracion/config_local.h"
#include "core/servicios/servicios.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "pos/subsistema.h"
#include "pos/tasa/sincronizar_tasa.h"
#include "pos/tasa/tasa_efectiva.h"
#include "pos/tests/pos_entorno.h"
#include "tests_comun/contexto_grabador.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pos {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;
using nube_local::Json;

constexpr const char* kRutaA = "/bcv/current.json";
constexpr const char* kRutaB = "/rest/v1/tasa_cambiaria";
constexpr const char* kRutaC = "/v1/dolares/oficial";

// Moves the current instant by whole hours and then takes the date in Caracas, so the result does
// not depend on the zone of the machine running the tests.
std::string fechaCaracas(std::chrono::hours desplazamiento) {
  return fechaEmpresa(enZonaEmpresa(std::chrono::system_clock::now() + desplazamiento, "America/Caracas"));
}
const std::string kHoy = fechaCaracas(0h);
const std::string kAyer = fechaCaracas(-24h);

// How one source behaves in a case.
struct Fuente {
  // The body is used by Responde and the status by Error; the other modes carry neither.
  enum Modo { Ausente, Responde, Error, Lenta, NoJson, SinConfigurar } modo = Ausente;
  Json cuerpo = nullptr;
  int estado = 0;
};

Fuente responde(Json j) { return {Fuente::Responde, std::move(j)}; }
Fuente error(int estado) { return {Fuente::Error, nullptr, estado}; }

// The euro rate and the previous dollar rate differ from the value under test, so reading the
// wrong member would store a number that no case expects.
Json fuenteA(double usd, const std::string& fecha) {
  return {{"current", {{"date", fecha}, {"usd", usd}, {"eur", 44.1}}}, {"previous", {{"usd", 1}}}};
}
Json filaB(double tasa, const std::string& fecha) {
  return {{"id", "t1"}, {"tasa_bcv", tasa}, {"tasa_eur", 43.0}, {"fecha", fecha}};
}

class Tasa : public pruebas::EntornoPos {
 protected:
  void SetUp() override {
    pruebas::EntornoPos::SetUp();
    nuevaNube();
    // Gives every test a known earlier rate of 30. The half point of adjustment is there to show
    // that it is not mixed in: a source that says 40.5 must leave 40.5 stored, not 41.
    sql("UPDATE Configuracion_Local SET tasa_bcv_nube = 30, puntos_ajuste = 0.5 WHERE id = 1");
    app.fijarCtx(&ventana);
    auto& s = servicios(app);
    // Replaces the services that give and upload the pairing code, so the tests can choose the
    // code and record what would be published.
    s.ObtenerCodigoTerminal = [](App&) -> Resultado<std::string> { return std::string("MESA-TEST"); };
    s.subirCodigoTerminalNube = [this](App&, std::string codigo) {
      // The upload can run on a background task while the test reads the list, so both sides take
      // the mutex.
      std::lock_guard l(m);
      subidos.push_back(codigo);
    };
  }

  // A fresh stand-in, empty of tables and pages, as the settings' cloud.
  void nuevaNube() {
    nubePropia = std::make_unique<nube_local::NubeLocal>();
    ASSERT_TRUE(nubePropia->iniciar().has_value());
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ? WHERE id = 1",
        {nubePropia->url(), nubePropia->clave()});
  }

  // Sets up one source. The cloud source answers from a table, so its body goes in as a row; the
  // other two serve a page. Ausente and SinConfigurar prepare nothing here: their difference is
  // that the case loop passes an empty URL for the latter. The 600 ms delay of Lenta is longer
  // than the 250 ms timeout used in that loop.
  void preparar(const Fuente& f, const char* ruta, bool tabla = false) {
    switch (f.modo) {
      case Fuente::Responde:
        if (tabla)
          nube().insertar("tasa_cambiaria", f.cuerpo);
        else
          nube().ponerPagina(ruta, f.cuerpo.dump());
        break;
      case Fuente::Error: nube().fallar("GET", ruta, Falla{.estado = f.estado, .cuerpo = "caído"}); break;
      case Fuente::Lenta: nube().fallar("GET", ruta, Falla{.estado = 200, .cuerpo = "{}", .demora = 600ms}); break;
      case Fuente::NoJson: nube().fallar("GET", ruta, Falla{.estado = 200, .cuerpo = "<html>no</html>"}); break;
      case Fuente::Ausente:
      case Fuente::SinConfigurar: break;
    }
  }

  std::size_t pedidas(const char* ruta) const { return nube().solicitudes("GET", ruta).size(); }

  double tasaGuardada() {
    // Starts at -1, so a failed read is not taken for a stored rate.
    double t = -1;
    (void)app.db()->consultarFila("SELECT tasa_bcv_nube FROM Configuracion_Local WHERE id = 1", {},
                                  [&](const bd::Fila& f) { t = f.real(0); });
    return t;
  }

  // Polls for up to about two seconds, 400 turns of 5 ms, and releases the lock while sleeping so
  // that the upload can get in. After the limit it returns what there is, and the caller's
  // comparison shows what is lacking.
  std::vector<std::string> esperarSubidos(std::size_t n) {
    for (int i = 0; i < 400; ++i) {
      {
        std::lock_guard l(m);
        if (subidos.size() >= n) return subidos;
      }
      std::this_thread::sleep_for(5ms);
    }
    std::lock_guard l(m);
    return subidos;
  }

  std::unique_ptr<nube_local::NubeLocal> nubePropia;
  nube_local::NubeLocal& nube() const { return *nubePropia; }
  pruebas::ContextoGrabador ventana;
  std::mutex m;
  std::vector<std::string> subidos;
};

TEST_F(Tasa, FuentesEnOrden) {
  struct Caso {
    const char* nombre;
    Fuente a, b, c;
    double guardada;  // 30 is the rate stored before
    // The letters of the sources that received a request, written in the fixed order A, B, C.
    std::string pedidas;
  };
  // A rate of today from A ends the search. One of yesterday is held while C is asked, without
  // going through B: C's 41.25 wins, and if C fails the 40.5 is stored after all. When A gives
  // nothing usable, which includes a zero, B comes next and is accepted even without a date; C is
  // reached when B fails as well. If all three fail, the stored 30 remains.
  const Caso casos[] = {
      {"A de hoy", responde(fuenteA(40.5, kHoy)), {}, {}, 40.5, "A"},
      {"A de ayer, C responde", responde(fuenteA(40.5, kAyer)), {}, responde({{"promedio", 41.25}}), 41.25, "AC"},
      {"A de ayer, C falla", responde(fuenteA(40.5, kAyer)), {}, error(503), 40.5, "AC"},
      {"A falla, B sin fecha", error(500), responde(filaB(39.9, "")), {}, 39.9, "AB"},
      {"A en cero, B de hoy", responde(fuenteA(0, kHoy)), responde(filaB(39.9, kHoy)), {}, 39.9, "AB"},
      {"A sin configurar, B de hoy", {Fuente::SinConfigurar}, responde(filaB(39.9, kHoy)), {}, 39.9, "B"},
      {"A lenta, B no es JSON, C responde", {Fuente::Lenta}, {Fuente::NoJson}, responde({{"promedio", 41.25}}), 41.25,
       "ABC"},
      {"todas fallan", error(500), error(500), error(502), 30, "ABC"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nuevaNube();
    nube().crearTabla("tasa_cambiaria");
    preparar(c.a, kRutaA);
    preparar(c.b, kRutaB, true);
    preparar(c.c, kRutaC);
    sql("UPDATE Configuracion_Local SET tasa_bcv_nube = 30 WHERE id = 1");
    ventana.eventos.clear();

    // The two URLs are the bases for A and C; B is reached through the cloud settings that
    // nuevaNube wrote.
    OpcionesTasa o{.fuentes = {c.a.modo == Fuente::SinConfigurar ? "" : nube().url(), nube().url()}, .timeout = 250ms};
    testing::internal::CaptureStderr();
    sincronizarTasa(app, o);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_DOUBLE_EQ(tasaGuardada(), c.guardada);
    std::string pedidasAhora;
    if (pedidas(kRutaA)) pedidasAhora += "A";
    if (pedidas(kRutaB)) pedidasAhora += "B";
    if (pedidas(kRutaC)) pedidasAhora += "C";
    EXPECT_EQ(pedidasAhora, c.pedidas);
    // A source that fails or times out is not asked a second time within the same refresh.
    for (const char* ruta : {kRutaA, kRutaB, kRutaC}) EXPECT_LE(pedidas(ruta), 1u) << ruta;

    // No source offers 30, so finding it still stored means that nothing changed, and then neither
    // an event nor a log line may appear.
    if (c.guardada == 30) {
      EXPECT_TRUE(ventana.eventos.empty());
      EXPECT_EQ(log.find("Tasa BCV"), std::string::npos) << log;
    } else {
      ASSERT_EQ(ventana.eventos.size(), 1u);
      EXPECT_EQ(ventana.eventos[0].first, "tasa_actualizada");
      EXPECT_TRUE(ventana.eventos[0].second.is_number());
      EXPECT_DOUBLE_EQ(ventana.eventos[0].second.get<double>(), c.guardada);
      // The log prints six decimals, so 40.5 is written as 40.500000, while the event carries the
      // plain number.
      EXPECT_NE(log.find(fmt::format("Tasa BCV actualizada: {:.6f}\n", c.guardada)), std::string::npos) << log;
    }
  }
}

TEST_F(Tasa, LaNubeSeLeeConLaClavePublicaYLaFilaMasNueva) {
  // The older row goes in first, so taking the first one stored would give 38 and not 39.9.
  nube().insertar("tasa_cambiaria", Json::array({filaB(38.0, kAyer), filaB(39.9, kHoy)}));
  // With no bases given, neither A nor C can be asked and the rate has to come from the cloud
  // table.
  sincronizarTasa(app, {.fuentes = {}, .timeout = 1s});
  EXPECT_DOUBLE_EQ(tasaGuardada(), 39.9);
  auto s = nube().solicitudes("GET", kRutaB);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].consulta, "select=tasa_bcv,tasa_eur,fecha&order=fecha.desc&limit=1");
  EXPECT_EQ(s[0].cabecera("apikey"), nube().clave());
  EXPECT_EQ(s[0].cabecera("Authorization"), "Bearer " + nube().clave());
}

TEST_F(Tasa, SoloSeHablaHttpYHttps) {
  nube().ponerPagina(kRutaA, fuenteA(40.5, kHoy).dump());
  nube().ponerPagina(kRutaC, Json{{"promedio", 41.25}}.dump());
  // Leaves just the host and port, onto which the loop puts schemes that must be refused; the last
  // case has no scheme at all.
  std::string sinEsquema = nube().url().substr(std::string("http://").size());
  for (const std::string& base : {"ftp://" + sinEsquema, "file://" + sinEsquema, sinEsquema}) {
    SCOPED_TRACE(base);
    nube().limpiarSolicitudes();
    sql("UPDATE Configuracion_Local SET supabase_url = '' WHERE id = 1");  // no cloud
    sincronizarTasa(app, {.fuentes = {base, base}, .timeout = 1s});
    EXPECT_TRUE(nube().solicitudes().empty());
    EXPECT_DOUBLE_EQ(tasaGuardada(), 30);
  }
}

TEST_F(Tasa, ElCodigoDeEmparejamientoSePublicaConLaTasa) {
  nube().ponerPagina(kRutaA, fuenteA(40.5, kHoy).dump());
  sincronizarTasa(app, {.fuentes = {nube().url(), ""}, .timeout = 1s});
  // Publishing may finish after the refresh has returned, so the test waits for the first code
  // instead of reading the list at once.
  EXPECT_EQ(esperarSubidos(1), std::vector<std::string>{"MESA-TEST"});

  // Without a code nothing is published.
  for (auto codigo : {Resultado<std::string>(std::string()), Resultado<std::string>(fallo("sin base"))}) {
    servicios(app).ObtenerCodigoTerminal = [codigo](App&) { return codigo; };
    sincronizarTasa(app, {.fuentes = {nube().url(), ""}, .timeout = 1s});
  }
  // Gives the background tasks up to two seconds to end before counting, so that a late upload
  // would still be seen. The single entry is the one from the first refresh.
  app.tareas().detener(std::chrono::seconds(2));
  std::lock_guard l(m);
  EXPECT_EQ(subidos.size(), 1u);
}

TEST_F(Tasa, GuardarAjustesCorreElRefrescoReal) {
  nube().ponerPagina(kRutaA, fuenteA(40.5, kHoy).dump());
  ::setenv("TASA_FUENTE_A_URL", (nube().url() + "/").c_str(), 1);
  ::setenv("TASA_FUENTE_C_URL", "", 1);
  // The subsystem is started so that saving the settings runs the actual refresh. The source URLs
  // are set in the environment beforehand, with a slash at the end of A's that must not spoil its
  // path.
  subsistemaPos().iniciar(app, app.tareas());
  ASSERT_TRUE(UpdateConfig(app, 0.75, "", "", "sede-1"));
  // The save answers first; the refresh follows it.
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The save does not wait for the refresh, so the stored rate is polled until it changes or
  // twenty seconds pass. The steady clock keeps that limit unaffected by changes to the system
  // time.
  while (tasaGuardada() != 40.5 && std::chrono::steady_clock::now() < fin)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::unsetenv("TASA_FUENTE_A_URL");
  ::unsetenv("TASA_FUENTE_C_URL");
  EXPECT_DOUBLE_EQ(tasaGuardada(), 40.5);
  EXPECT_EQ(pedidas(kRutaA), 1u);

  auto r = ObtenerTasaBCVNubeActualizada(app);  // sources gone: the stored rate
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(*r, 40.5);
}

TEST(TasaEfectiva, SumaOUno) {
  // The result is the sum, raised to 1 when it falls below: 0.5 + 0 gives 1 and 40 - 45 = -5 also
  // gives 1, while 0.6 + 0.5 stays at 1.1. The floor applies to the sum, not to the official rate
  // alone.
  struct Caso {
    double oficial, puntos, efectiva;
  } casos[] = {{36.5, 0.5, 37}, {0, 0, 1}, {0.5, 0, 1}, {0.6, 0.4, 1}, {0.6, 0.5, 1.1}, {40, -45, 1}};
  for (const auto& c : casos)
    EXPECT_DOUBLE_EQ(tasaEfectiva(c.oficial, c.puntos), c.efectiva) << c.oficial << " + " << c.puntos;
}

}  // namespace
}  // namespace tarvo::pos
