// The driver against the cloud stand-in: which session and company a pull
// runs with, what it asks the cloud for, and the texts it ends with.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "core/configuracion/config_local.h"
#include "core/servicios/servicios.h"
#include "sync/bajada/conductor.h"
#include "sync/tests/conductor_entorno.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;
using pruebas::Falla;
using pruebas::Json;

constexpr const char* kToken = "POST /auth/v1/token?grant_type=refresh_token";
constexpr const char* kPerfil = "GET perfiles?limit=1&select=id,empresa_id";
const std::string kR1 = "GET empresas?id=eq.e1&select=metodos_pago,catalogo_config,zona_horaria,moneda,nombre_comercial,rubro";

using ConductorTest = pruebas::EntornoConductor;

struct Caso {
  const char* situacion;
  bool completa;
  std::function<void(ConductorTest&)> preparar;
  std::string texto;  // exact; empty: the pull ran and ends with `sufijo`
  const char* sufijo;
  std::vector<std::string> peticiones;  // the first ones, in order
  bool soloEsas;                        // and nothing else
  // How many times the profile was asked for in the whole pull, which also catches a repeat after
  // the listed first requests.
  long lecturasPerfil;
  const char* log;
};

const std::string kR1Otra =
    "GET empresas?id=eq.e2&select=metodos_pago,catalogo_config,zona_horaria,moneda,nombre_comercial,rubro";
// The situations with an exact text end before any table is read, so their requests are the
// complete list. An incremental pull trusts the stored company and skips the profile; a full one
// asks for the profile again.
const Caso kCasos[] = {
    {"sin token guardado y renovación rechazada", false, [](ConductorTest& t) { t.sinSesion(); },
     "No hay Credenciales configuradas", "", {kToken}, true, 0, nullptr},
    {"completa sin credencial", true, [](ConductorTest& t) { t.sinSesion(); }, "No hay Credenciales configuradas",
     "", {kToken}, true, 0, nullptr},
    {"sin empresa y el perfil responde 503", false,
     [](ConductorTest& t) {
       t.sembrar();
       // A 503 neither repeats the read nor renews the token: the pull stops after this one
       // request.
       t.nube.fallar("GET", "/rest/v1/perfiles", Falla{.estado = 503, .cuerpo = "caída"});
     },
     "Nube no disponible temporalmente. Tarvo POS opera en modo anti-caídas.", "", {kPerfil}, true, 1,
     "[SyncInward] Nube no disponible temporalmente ("},
    {"con empresa, incremental", false,
     [](ConductorTest& t) {
       t.sembrar();
       t.conEmpresa("e1");
       t.conMarca();
     },
     "", "sincronizados (incremental)", {kR1}, false, 0, nullptr},
    {"con empresa, completa, el perfil responde 503", true,
     [](ConductorTest& t) {
       t.sembrar();
       t.conEmpresa("e1");
       // With a company already stored, a full pull survives the failed profile read and goes on
       // with e1.
       t.nube.fallar("GET", "/rest/v1/perfiles", Falla{.estado = 503, .veces = 1});
     },
     "", "sincronizados (completo)", {kPerfil, kR1}, false, 1, nullptr},
    {"completa, el perfil nombra otra empresa", true,
     [](ConductorTest& t) {
       // Planted ahead of the rows sembrar adds, so that the profile read, limited to one row,
       // answers with e2. The cloud's company then replaces the stored e1 in the next request.
       t.nube.insertar("perfiles", Json{{"id", "u-0"}, {"empresa_id", "e2"}, {"nombre_completo", "Otra"},
                                        {"rol", "CAJERO"}, {"estado_activo", true}});
       t.sembrar();
       t.conEmpresa("e1");
     },
     "", "sincronizados (completo)", {kPerfil, kR1Otra}, false, 1, nullptr},
    {"sin empresa y sin perfiles", false, [](ConductorTest&) {},
     "Perfil no encontrado o sin permisos en la nube", "", {kPerfil}, true, 1, nullptr},
    {"sin empresa y el perfil sin empresa_id", false,
     [](ConductorTest& t) { t.nube.insertar("perfiles", Json{{"id", "u-9"}, {"empresa_id", nullptr}}); },
     "Perfil no encontrado o sin permisos en la nube", "", {kPerfil}, true, 1, nullptr},
    {"sin empresa, el perfil responde 401 una vez y la renovación sirve", false,
     [](ConductorTest& t) {
       t.sembrar();
       // Only the first read is refused, so the order is profile, renewal, profile again. With no
       // earlier stamp the pull ends as a full one, although an incremental one was asked for.
       t.nube.fallar("GET", "/rest/v1/perfiles", Falla{.estado = 401, .veces = 1});
     },
     "", "sincronizados (completo)", {kPerfil, kToken, kPerfil, kR1}, false, 2, nullptr},
};

class ConductorCasoTest : public ConductorTest, public testing::WithParamInterface<Caso> {};

TEST_P(ConductorCasoTest, DaSuTextoYSusPeticiones) {
  const Caso& c = GetParam();
  SCOPED_TRACE(c.situacion);
  c.preparar(*this);
  testing::internal::CaptureStderr();
  auto r = bajada::sincronizarDesdeNubeInterno(app, c.completa);
  const std::string log = testing::internal::GetCapturedStderr();

  // Missing credentials and an unreachable cloud also come back as a text for the user, not as an
  // error.
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  if (!c.texto.empty())
    EXPECT_EQ(*r, c.texto);
  else
    EXPECT_TRUE(r->ends_with(c.sufijo)) << *r;
  // The count is 1 even for the situations that end without credentials, so the rate does not
  // depend on the session.
  EXPECT_EQ(tasas.load(), 1) << "la tasa se refresca antes de cada bajada";

  const auto p = peticiones();
  if (c.soloEsas) {
    EXPECT_EQ(p, c.peticiones);
  } else {
    // Needed before the next line, which would otherwise step past the end of a shorter list.
    ASSERT_GE(p.size(), c.peticiones.size());
    EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + c.peticiones.size()), c.peticiones);
  }
  EXPECT_EQ(std::count(p.begin(), p.end(), kPerfil), c.lecturasPerfil);
  if (c.log) EXPECT_NE(log.find(c.log), std::string::npos) << log;
  EXPECT_EQ(log.find(token), std::string::npos) << "el token no llega al registro";
}

// Test names allow only letters, digits and underscores, so the index is used here and the phrase
// goes to the trace.
INSTANTIATE_TEST_SUITE_P(Situaciones, ConductorCasoTest, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso>& i) { return "caso" + std::to_string(i.index); });

TEST_F(ConductorTest, TrasUnaRenovacionCadaLecturaLlevaElTokenNuevo) {
  sembrar();
  nube.fallar("GET", "/rest/v1/perfiles", Falla{.estado = 401, .veces = 1});
  auto r = bajada::sincronizarDesdeNubeInterno(app, false);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  const auto todas = nube.solicitudes();
  auto renovacion = std::find_if(todas.begin(), todas.end(), [](const auto& s) { return s.metodo == "POST"; });
  ASSERT_NE(renovacion, todas.end());
  const std::string nuevo = "Bearer " + GetMasterKey(app);
  // If the renewal gave back the same token, the comparison in the loop would prove nothing.
  ASSERT_NE(nuevo, "Bearer " + token);
  int lecturas = 0;
  for (auto it = renovacion + 1; it != todas.end(); ++it) {
    if (it->metodo != "GET") continue;
    ++lecturas;
    EXPECT_EQ(it->cabecera("Authorization"), nuevo) << it->ruta;
  }
  // A floor on the reads checked, so the loop cannot pass by finding none.
  EXPECT_GE(lecturas, 10);
}

TEST_F(ConductorTest, LaCompletaReencolaLaSalidaSalvoLoYaEnviado) {
  struct Fila {
    const char* id;
    const char* estado;
    bool conProximo;
    int intentos;
    std::string despues;  // estado|intentos|proximo_intento
  };
  // A full pull resets failed and quarantined rows, and pending ones that were waiting for a next
  // attempt: state pendiente, count 0, no next time. A sent row is left alone, and so is a pending
  // one with no next time, which keeps its 2 attempts.
  const Fila filasSalida[] = {
      {"pendiente-con-proximo", "pendiente", true, 3, "pendiente|0|∅"},
      {"fallido-sin-proximo", "fallido", false, 5, "pendiente|0|∅"},
      {"fallido-con-proximo", "fallido", true, 5, "pendiente|0|∅"},
      {"cuarentena-con-proximo", "cuarentena", true, 4, "pendiente|0|∅"},
      {"enviado-con-proximo", "enviado", true, 1, "enviado|1|2026-07-01 10:00:00"},
      {"pendiente-sin-proximo", "pendiente", false, 2, "pendiente|2|∅"},
  };
  for (const auto& f : filasSalida)
    sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, estado, intentos, proximo_intento) "
        "VALUES (?, 'abono_credito', 'INSERT', '{}', ?, ?, ?)",
        {f.id, f.estado, f.intentos, f.conProximo ? bd::Valor("2026-07-01 10:00:00") : bd::Valor()});
  // Without a session both pulls stop early, so any change in the outbox comes from the requeue
  // itself, which does not wait for credentials.
  sinSesion();

  auto foto = [&] {
    std::map<std::string, std::string> r;
    for (const auto& f : filasSalida)
      r[f.id] = valor("SELECT estado || '|' || intentos || '|' || IFNULL(proximo_intento, '∅') FROM Sync_Outbox "
                      "WHERE id = ?",
                      {f.id});
    return r;
  };
  const auto antes = foto();
  ASSERT_EQ(*bajada::SincronizarDesdeNube(app), "No hay Credenciales configuradas");
  EXPECT_EQ(foto(), antes) << "la incremental no toca la salida";

  ASSERT_EQ(*bajada::SincronizarDesdeNubeCompleto(app), "No hay Credenciales configuradas");
  const auto despues = foto();
  for (const auto& f : filasSalida) EXPECT_EQ(despues.at(f.id), f.despues) << f.id;
}

// The stand-in holds the first pull's company read while a second pull is
// asked for: the second waits for the lock and reads only after the first
// has read everything.
TEST_F(ConductorTest, DosBajadasALaVezNoSeIntercalan) {
  sembrar();
  conEmpresa("e1");
  conMarca();  // both pulls incremental, so both read the same tables
  std::thread segunda;
  std::atomic<bool> segundaTermino{false};
  // The hook runs when the first pull's request arrives and holds its answer, so the second pull
  // starts while the first is certainly under way.
  nube.fallar("GET", "/rest/v1/empresas",
              Falla{.veces = 1, .alLlegar = [&] {
                      segunda = std::thread([&] {
                        (void)bajada::sincronizarDesdeNubeInterno(app, false);
                        segundaTermino = true;
                      });
                      std::this_thread::sleep_for(150ms);  // room for the second to cut in, were it able to
                    }});
  auto primera = bajada::sincronizarDesdeNubeInterno(app, false);
  // The thread is created inside the hook, so this join counts on the first pull having read
  // empresas.
  segunda.join();
  ASSERT_TRUE(primera.has_value());
  ASSERT_TRUE(segundaTermino);

  const auto rutas = rutasLeidas();
  ASSERT_EQ(rutas.size() % 2, 0u);
  const std::size_t mitad = rutas.size() / 2;
  EXPECT_EQ(rutas[mitad], "empresas");
  EXPECT_EQ(std::vector<std::string>(rutas.begin(), rutas.begin() + mitad),
            std::vector<std::string>(rutas.begin() + mitad, rutas.end()));
  // Each pull reads empresas once, at its start; a second one in this half would mean the other
  // pull had cut in.
  EXPECT_EQ(std::count(rutas.begin(), rutas.begin() + mitad, "empresas"), 1);
}

// A settings save while the worker's pull runs answers at once; its own pull
// waits for the worker's and then runs to the end.
TEST_F(ConductorTest, UpdateConfigDuranteLaBajadaDelTrabajadorEspera) {
  sembrar();
  conEmpresa("e1");
  conMarca();
  // The save reaches the pull through the service table, so the real functions are set there.
  servicios(app).sincronizarDesdeNubeInterno = &bajada::sincronizarDesdeNubeInterno;
  servicios(app).StartInwardSyncWorker = [](App& a) { bajada::StartInwardSyncWorker(a, std::chrono::hours(1)); };
  std::atomic<bool> guardo{false};
  // Answered while the worker's pull is held here: a save that waited for
  // it would never return.
  nube.fallar("GET", "/rest/v1/empresas", Falla{.veces = 1, .alLlegar = [&] {
                                                  EXPECT_TRUE(UpdateConfig(app, 0.5, "", "", sede).has_value());
                                                  guardo = true;
                                                }});
  // The one-hour interval keeps the worker from adding a periodic pull, which would spoil the
  // count of exactly two summaries.
  std::thread trabajador([&] { bajada::StartInwardSyncWorker(app, std::chrono::hours(1)); });
  ASSERT_TRUE(esperarHasta([&] { return resumenes().size() >= 2; }));
  EXPECT_TRUE(guardo);
  EXPECT_EQ(resumenes().size(), 2u);
  const auto rutas = rutasLeidas();
  const std::size_t mitad = rutas.size() / 2;
  // Equal halves show that the save's pull read its tables only after the worker's had finished.
  EXPECT_EQ(std::vector<std::string>(rutas.begin(), rutas.begin() + mitad),
            std::vector<std::string>(rutas.begin() + mitad, rutas.end()));
  // The stop must come before the join, or the worker would sit out its hour.
  app.signalStop();
  trabajador.join();
}

}  // namespace
}  // namespace tarvo::sync
