// The module switch, rest, the worker's start and the code's upload, with
// the intake and the reconciliation replaced by counters.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/configuracion/credenciales_nube.h"
#include "core/reposo/modo_reposo.h"
#include "waiter/enlace/codigo.h"
#include "waiter/enlace/interruptor.h"
#include "waiter/enlace/trabajador.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {
namespace {

using namespace std::chrono_literals;

// Counts lines in the captured log, where a message may rightly appear more than once.
std::size_t veces(const std::string& texto, const std::string& linea) {
  std::size_t n = 0;
  for (auto i = texto.find(linea); i != std::string::npos; i = texto.find(linea, i + 1)) ++n;
  return n;
}

class Enlace : public EntornoVivo {
 protected:
  // The base comes first, since app and its database are used right after it. The counters then
  // replace the real intake and reconciliation, so a test sees how often each was called and
  // nothing else happens.
  void SetUp() override {
    EntornoVivo::SetUp();
    sql("UPDATE Configuracion_Local SET codigo_terminal = 'MESA-AB23', modulo_mesero_activo = 1 WHERE id = 1");
    nube.insertar("sedes", Json{{"id", "S1"}});
    auto& a = waiter::accionesMesero(app);
    a.recibir = [this](App&) { ++recibidas; };
    // The condition picks which counter grows, keeping the forced runs apart from the ordinary
    // ones.
    a.conciliar = [this](App&, bool forzar) { (forzar ? forzadas : conciliadas)++; };
  }
  // NULL reads as 0, that is, switched off.
  int64_t interruptor() { return contar("SELECT IFNULL(modulo_mesero_activo, 0) FROM Configuracion_Local"); }
  // Atomic because the actions run on task threads while the test reads the counters.
  std::atomic<int> recibidas{0}, conciliadas{0}, forzadas{0};
};

// The log lines appear on every call, two of each here, but the intake runs only on a real change
// from rest to awake: one run for the four calls.
TEST_F(Enlace, DespertarTomaLasComandasSoloSiReposaba) {
  testing::internal::CaptureStderr();
  SetModoReposo(app, false);  // awake already
  // The intake runs in the background, so a counter means something only after this wait.
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(recibidas, 0);
  SetModoReposo(app, true);
  SetModoReposo(app, true);
  SetModoReposo(app, false);
  ASSERT_TRUE(tareasTerminadas());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(veces(log, "[PowerSaver] Entrando en Modo Reposo Inteligente"), 2u) << log;
  EXPECT_EQ(veces(log, "[PowerSaver] Despertando de Modo Reposo Inteligente"), 2u) << log;
  EXPECT_EQ(recibidas, 1);
  EXPECT_EQ(conciliadas, 1);
  EXPECT_FALSE(waiter::EstaEnReposo(app));
  // Switched off: neither waking nor the page's call takes anything in.
  ASSERT_TRUE(waiter::ToggleModuloMesero(app, false).has_value());
  SetModoReposo(app, true);
  SetModoReposo(app, false);
  waiter::ProcesarComandasEnVivo(app);
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(recibidas, 1);
  // A switch that was never set must behave as one turned off.
  sql("UPDATE Configuracion_Local SET modulo_mesero_activo = NULL WHERE id = 1");
  waiter::ProcesarComandasEnVivo(app);
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(recibidas, 1);
}

// Ten wakes from the page while a run is on: one more run after it, not ten
// threads queued on the intake; a wake after that runs again.
TEST_F(Enlace, LosAvisosDuranteUnaVueltaSeJuntanEnUnaMas) {
  std::mutex m;
  std::condition_variable cv;
  bool suelta = false;
  std::atomic<bool> dentro{false};
  // The first run stops inside the intake until the test lets it go; later ones return at once.
  // The lambda holds the test's locals by reference, so the tasks have to end before the test
  // does.
  waiter::accionesMesero(app).recibir = [&](App&) {
    if (++recibidas != 1) return;
    dentro = true;
    std::unique_lock l(m);
    cv.wait(l, [&] { return suelta; });
  };
  waiter::ProcesarComandasEnVivo(app);
  // Waits up to 2000 × 5 ms = 10 s. The calls below must arrive while the first run is inside, or
  // they would not be joined.
  for (int i = 0; i < 2000 && !dentro; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(dentro);
  for (int i = 0; i < 10; ++i) waiter::ProcesarComandasEnVivo(app);
  {
    std::lock_guard l(m);
    suelta = true;
  }
  cv.notify_all();
  ASSERT_TRUE(tareasTerminadas());
  // The held run plus a single one for the ten calls. That one cannot be dropped: something may
  // have arrived after the first run had already read.
  EXPECT_EQ(recibidas, 2);
  EXPECT_EQ(conciliadas, 2);
  waiter::ProcesarComandasEnVivo(app);
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(recibidas, 3);
}

// Off at start: no sweep. Switched on while it runs: the new start uploads
// the code and is refused, the ticks take requests in; switched off: the
// ticks go on and take nothing.
TEST_F(Enlace, ElInterruptorGobiernaLosTicsSinDetenerElTrabajador) {
  // Off before the worker starts, which is why no start-up sweep may show in the log.
  ASSERT_TRUE(waiter::ToggleModuloMesero(app, false).has_value());
  auto& a = waiter::accionesMesero(app);
  int pausas = 0;
  // Stands in for the wait between ticks and returns at once, so the loop runs at full speed. The
  // test acts from inside it, at known points of the loop; returning true ends the loop.
  a.pausar = [&](App& ap, std::chrono::steady_clock::duration) {
    ++pausas;
    if (pausas == 2) {
      EXPECT_TRUE(waiter::ToggleModuloMesero(ap, true).has_value());
      EXPECT_EQ(interruptor(), 1);
      // The loop goes on only once the switch's own start has been refused.
      const auto hasta = std::chrono::steady_clock::now() + 10s;
      // True while the start launched by the switch is still among the running tasks. If the loop
      // ended first, that start would find no active worker and would not be refused as a
      // duplicate.
      auto arrancando = [&] {
        for (const auto& t : ap.tareas().enCurso())
          if (t == "arranque del trabajador de meseros") return true;
        return false;
      };
      while (arrancando() && std::chrono::steady_clock::now() < hasta) std::this_thread::sleep_for(1ms);
    }
    if (pausas == 4) {
      EXPECT_TRUE(waiter::ToggleModuloMesero(ap, false).has_value());
      EXPECT_EQ(interruptor(), 0);
    }
    // The seventh pause ends the loop, after several ticks with the module off again.
    return pausas > 6;
  };
  testing::internal::CaptureStderr();
  waiter::StartMeseroSyncWorker(app);
  ASSERT_TRUE(tareasTerminadas());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("barrido de arranque"), std::string::npos) << log;
  // On at the 2nd pause, off at the 4th: two ticks fall in between.
  EXPECT_EQ(recibidas, 2);  // the ticks after the 2nd and 3rd pauses
  EXPECT_EQ(forzadas, 0);
  EXPECT_EQ(veces(log, "[MeseroSync] Worker ya está activo, ignorando instancia duplicada."), 1u) << log;
  // One upload from the worker's own start and one from the refused start, which sends the code
  // before it finds the worker active.
  EXPECT_EQ(peticiones("PATCH", "sedes").size(), 2u);
}

TEST_F(Enlace, SinCodigoNoHayTrabajador) {
  sql("UPDATE Configuracion_Local SET codigo_terminal = '' WHERE id = 1");
  // Blocks any later write of the code, so a new one cannot be stored either. It has to come after
  // the UPDATE above, which it would abort too.
  sql("CREATE TRIGGER sin_codigo BEFORE UPDATE OF codigo_terminal ON Configuracion_Local "
      "BEGIN SELECT RAISE(ABORT, 'sin código'); END");
  testing::internal::CaptureStderr();
  waiter::StartMeseroSyncWorker(app);
  ASSERT_TRUE(tareasTerminadas());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[MeseroSync] No se pudo obtener código de terminal, worker no inicia"), std::string::npos);
  EXPECT_EQ(log.find("Worker iniciado"), std::string::npos);
  EXPECT_TRUE(nube.solicitudes().empty());
}

TEST_F(Enlace, LaParadaDuranteUnaPausaTerminaElBucle) {
  // The real pause, which returns true when the application is stopping.
  waiter::accionesMesero(app).pausar = [](App& ap, std::chrono::steady_clock::duration d) { return ap.sleepOrStop(d); };
  // An hour against the 10 s given to detener(): the test passes only if the stop interrupts the
  // pause.
  waiter::accionesMesero(app).pausaDespierto = std::chrono::seconds(3600);
  testing::internal::CaptureStderr();
  waiter::StartMeseroSyncWorker(app);
  app.tareas().detener(std::chrono::seconds(10));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[MeseroSync] Deteniendo worker por cierre de aplicación."), std::string::npos) << log;
  EXPECT_TRUE(app.tareas().enCurso().empty());
}

TEST_F(Enlace, LaSubidaDelCodigoRenuevaUnaVezSoloConOtroToken) {
  struct Caso {
    const char* nombre;
    std::optional<nube_local::Falla> falla;
    bool sinRefresh, sinToken, sinSede;
    std::size_t parches;
    std::string linea;
  };
  // The first fault has no limit, but without a refresh token there is no other token to try, so
  // one PATCH is sent. In the second the fault is used up by the first PATCH and the retry
  // succeeds. A 500 is not retried, and with no access token nothing is sent even though a refresh
  // token is there.
  const Caso casos[] = {
      {"401, la renovación no da otro token", nube_local::Falla{.estado = 401, .cuerpo = "{}"}, true, false, false, 1,
       "[MeseroSync] Token inválido/expirado, intentando renovar sesión y reintentar subir codigo_terminal..."},
      {"401, renovación con otro token", nube_local::Falla{.estado = 401, .cuerpo = "{}", .veces = 1}, false, false,
       false, 2, "subidos a Supabase OK"},
      {"500", nube_local::Falla{.estado = 500, .cuerpo = "se cayó"}, false, false, false, 1,
       "[MeseroSync] Error subiendo codigo_terminal HTTP 500: se cayó"},
      {"sin token", std::nullopt, false, true, false, 0, ""},
      {"sin sede", std::nullopt, false, false, true, 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Faults and recorded requests outlive a case; the unlimited 401 of the first would spoil the
    // others.
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    ASSERT_TRUE(SetMasterKey(app, c.sinToken ? "" : nube.emitirSesion("u1").access_token).has_value());
    ASSERT_TRUE(guardarRefreshToken(app, c.sinRefresh ? "" : nube.emitirSesion("u1").refresh_token).has_value());
    sql("UPDATE Configuracion_Local SET sede_id = ? WHERE id = 1", {c.sinSede ? "" : "S1"});
    if (c.falla) nube.fallar("PATCH", "/rest/v1/sedes", *c.falla);
    testing::internal::CaptureStderr();
    waiter::subirCodigoTerminalNube(app, "MESA-AB23");
    const std::string log = testing::internal::GetCapturedStderr();
    const auto parches = peticiones("PATCH", "sedes");
    EXPECT_EQ(parches.size(), c.parches);
    EXPECT_NE(log.find(c.linea), std::string::npos) << log;  // "" for the cases that send nothing
    if (parches.size() == 2) {
      // The retry must carry the renewed token; repeating the refused one would be pointless.
      EXPECT_NE(parches[0].cabecera("Authorization"), parches[1].cabecera("Authorization"));
    }
    if (!parches.empty()) {
      EXPECT_EQ(parches[0].consulta, "id=eq.S1");
    }
  }
}

}  // namespace
}  // namespace tarvo::pruebas
