// The CUPS spooler: a job counts only once completed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/impresion/cola_cups.h"
#include "tests_comun/programador_cups.h"

namespace tarvo::impresion {
namespace {

using namespace std::chrono_literals;

TEST(ColaCups, ImpresoraApagadaNoRespondeYNoDejaTrabajo) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  ASSERT_TRUE(cups.agregarColaApagada("apagada"));
  ::setenv("TARVO_PRINT_JOB_TIMEOUT_S", "1", 1);
  auto cola = crearColaCups(opcionesCupsDeEntorno());

  const auto inicio = std::chrono::steady_clock::now();
  auto r = cola->imprimirRaw("apagada", "\x1B\x40hola");
  const auto duracion = std::chrono::steady_clock::now() - inicio;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "la impresora 'apagada' no respondió en 1 s");
  // Bounded, not a hang (a loose bound: this checks the wait ends, not its speed).
  EXPECT_LT(duracion, 8s);
  // Cancelled: it cannot print later beside a retry.
  EXPECT_TRUE(cups.trabajos("apagada", true).empty());
}

// A job cancelled (or aborted, or stopped) in the queue is a failure with
// what the printer last said, not a success.
TEST(ColaCups, TrabajoCanceladoNoCompleta) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  ASSERT_TRUE(cups.agregarColaApagada("apagada"));
  Resultado<void> r;
  std::thread tarea([&] { r = crearColaCups(OpcionesCups{std::chrono::seconds(30)})->imprimirRaw("apagada", "x"); });
  const auto fin = std::chrono::steady_clock::now() + 20s;
  while (cups.trabajos("apagada", true).empty() && std::chrono::steady_clock::now() < fin)
    std::this_thread::sleep_for(10ms);
  pruebas::Proceso cancelar({"/usr/bin/cancel", "-a", "apagada"}, {{"CUPS_SERVER", cups.socket()}},
                            std::filesystem::temp_directory_path().string());
  EXPECT_EQ(cancelar.esperar(10s), 0);
  tarea.join();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().mensaje.starts_with("la impresora 'apagada' no completó el trabajo: ")) << r.error().mensaje;
}

TEST(ColaCups, DestinosSinProgramadorYConColas) {
  {
    pruebas::CarpetaTemporal dir;
    ::setenv("CUPS_SERVER", (dir / "nadie.sock").c_str(), 1);
    cupsSetServer(nullptr);
    EXPECT_TRUE(crearColaCups()->destinos().empty());
    auto r = crearColaCups()->imprimirRaw("caja", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje, "no se pudo abrir la impresora 'caja': el servicio de impresión no está disponible");
  }
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  EXPECT_TRUE(crearColaCups()->destinos().empty());
  cups.agregarCola("b");
  cups.agregarCola("a");
  EXPECT_EQ(crearColaCups()->destinos(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tarvo::impresion
