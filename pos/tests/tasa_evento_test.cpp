// The page hears a new rate: SincronizarTasaBCV called through the bridge
// puts "tasa_actualizada" with the rate on the bridge's event stream.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/zona_horaria/ahora_empresa.h"
#include "platform/aleatorio.h"
#include "platform/puente/servidor.h"
#include "pos/tests/pos_entorno.h"
#include "tests_comun/contexto_grabador.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pos {
namespace {

using namespace std::chrono_literals;

const ArchivoPagina kPagina[] = {{"/index.html", "<title>tarvo-pos</title>"}};

// What the window shell does with an event: onto the bridge's stream.
class ContextoPuente : public pruebas::ContextoGrabador {
 public:
  // Keeps a reference, so the server has to outlive this object; the test declares the server
  // first for that reason.
  explicit ContextoPuente(puente::ServidorPuente& s) : srv(s) {}
  void emitir(const std::string& nombre, const nlohmann::json& datos) override { srv.emitir(nombre, datos); }
  puente::ServidorPuente& srv;
};

class TasaEvento : public pruebas::EntornoPos {};

TEST_F(TasaEvento, LlegaPorElFlujoDeEventos) {
  nube_local::NubeLocal nube;
  ASSERT_TRUE(nube.iniciar().has_value());
  // The rate must carry today's date in the company's zone, which can differ from the machine's,
  // to count as current.
  const std::string hoy = fechaEmpresa(enZonaEmpresa(std::chrono::system_clock::now(), "America/Caracas"));
  nube.ponerPagina("/bcv/current.json", nlohmann::json{{"current", {{"date", hoy}, {"usd", 40.5}}}}.dump());
  ::setenv("TASA_FUENTE_A_URL", nube.url().c_str(), 1);
  ::setenv("TASA_FUENTE_C_URL", "", 1);

  puente::OpcionesServidor o;
  // Port 0 lets the system pick a free one; the clients below use the port that starting the
  // server returns.
  o.puerto = 0;
  o.secreto = secretoAleatorioHex(32);
  puente::ServidorPuente srv(ops, kPagina, o);
  auto puerto = srv.iniciar();
  ASSERT_TRUE(puerto.has_value());
  ContextoPuente ventana(srv);
  app.fijarCtx(&ventana);

  // Written by the reader thread and read here only after the join, so it needs no lock; the flag
  // is atomic because both threads use it meanwhile.
  std::string recibido;
  std::atomic<bool> abierto{false};
  std::thread lector([&] {
    httplib::Client c("127.0.0.1", *puerto);
    c.set_read_timeout(10, 0);
    // Returning false ends the request, so the thread finishes once the event name has arrived. If
    // the stream goes silent instead, the read timeout of ten seconds ends it.
    c.Get(("/api/eventos?secreto=" + srv.secreto()).c_str(), [&](const char* d, size_t n) {
      recibido.append(d, n);
      abierto = true;
      return recibido.find("event: tasa_actualizada") == std::string::npos;
    });
  });
  // The stream has to be open before the rate is requested, or the event could go out with nobody
  // listening. The wait lasts about five seconds at most: 1000 turns of 5 ms.
  for (int i = 0; i < 1000 && !abierto; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(abierto);

  httplib::Client cli("127.0.0.1", *puerto);
  auto r = cli.Post("/api/SincronizarTasaBCV", {{"X-Tarvo-Secreto", srv.secreto()}}, "[]", "application/json");
  lector.join();
  // The app belongs to the fixture and outlives this local window, so the pointer is cleared
  // before the window is destroyed.
  app.fijarCtx(nullptr);
  srv.detener();
  ::unsetenv("TASA_FUENTE_A_URL");
  ::unsetenv("TASA_FUENTE_C_URL");

  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(recibido.find("event: tasa_actualizada\ndata: 40.5\n\n"), std::string::npos) << recibido;
}

}  // namespace
}  // namespace tarvo::pos
