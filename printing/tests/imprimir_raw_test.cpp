// Raw documents through the real sender into a private scheduler's queues,
// compared byte for byte with what the recording printers received.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "printing/escpos/comandos.h"
#include "printing/escpos/imprimir_raw.h"
#include "tests_comun/programador_cups.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(ImprimirRaw, DocumentosLleganByteAByte) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  std::string todos;
  for (int b = 0; b < 256; ++b) todos.push_back(static_cast<char>(b));
  struct {
    const char* nombre;
    std::string bytes;
  } casos[] = {
      {"los 256 valores y el final de ticket", todos + std::string(escpos::kFinTicket)},
      {"el cajón: sus cinco bytes solos", std::string(escpos::kAbrirCajon)},
      {"un ticket de 2 KB", std::string(escpos::kInicializar) + std::string(2048, 'x') + std::string(escpos::kFinTicket)},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto& impresora = cups.agregarCola("cola" + std::to_string(++n));
    auto r = ImprimirRaw("cola" + std::to_string(n), c.bytes);
    ASSERT_TRUE(r) << r.error().mensaje << "\n" << cups.registro();
    // Completed means the printer has it: no waiting needed here.
    ASSERT_EQ(impresora.trabajos().size(), 1u);
    EXPECT_EQ(impresora.trabajos()[0], c.bytes);
    EXPECT_EQ(cups.trabajos("cola" + std::to_string(n), false), std::vector<std::string>{"Tarvo Receipt"});
  }
}

TEST(ImprimirRaw, FallosDeApertura) {
  // An empty name opens nothing, with or without a scheduler.
  auto vacio = ImprimirRaw("", "x");
  ASSERT_FALSE(vacio);
  EXPECT_EQ(vacio.error().mensaje, "no hay impresora configurada");

  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  cups.agregarCola("caja");
  auto desconocida = ImprimirRaw("no-existe", "x");
  ASSERT_FALSE(desconocida);
  EXPECT_TRUE(desconocida.error().mensaje.starts_with("no se pudo abrir la impresora 'no-existe': "))
      << desconocida.error().mensaje;
  EXPECT_TRUE(cups.trabajos("caja", true).empty());

  // A name that is no queue name reaches the scheduler as a name only.
  auto rara = ImprimirRaw("../../etc/passwd; rm -rf /", "x");
  ASSERT_FALSE(rara);
  EXPECT_TRUE(rara.error().mensaje.starts_with("no se pudo abrir la impresora")) << rara.error().mensaje;

  cups.detener();
  auto parado = ImprimirRaw("caja", "x");
  ASSERT_FALSE(parado);
  EXPECT_TRUE(parado.error().mensaje.starts_with("no se pudo abrir la impresora 'caja': ")) << parado.error().mensaje;
}

TEST(ImprimirRaw, OchoTareasADosColas) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  pruebas::ImpresoraGrabadora* impresoras[] = {&cups.agregarCola("caja"), &cups.agregarCola("cocina")};
  std::vector<std::string> errores(8);
  std::vector<std::thread> tareas;
  for (int i = 0; i < 8; ++i) {
    tareas.emplace_back([i, &errores] {
      // Each document is its number repeated, so a mix-up shows.
      auto r = ImprimirRaw(i % 2 ? "cocina" : "caja", std::string(3000 + i, static_cast<char>('A' + i)));
      if (!r) errores[i] = r.error().mensaje;
    });
  }
  for (auto& t : tareas) t.join();
  for (const auto& e : errores) EXPECT_EQ(e, "");
  std::vector<std::string> recibidos;
  for (auto* p : impresoras) {
    EXPECT_EQ(p->trabajos().size(), 4u);
    for (const auto& t : p->trabajos()) recibidos.push_back(t);
  }
  std::sort(recibidos.begin(), recibidos.end());
  ASSERT_EQ(recibidos.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(recibidos[i], std::string(3000 + i, static_cast<char>('A' + i)));
}

}  // namespace
}  // namespace tarvo
