// One drawn kitchen page as a queue of a private scheduler receives it,
// kept as a picture in artefactos/ for whoever looks at a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/app/app.h"
#include "platform/impresion/cola_cups.h"
#include "printing/cola_app.h"
#include "printing/comandas/comanda_gdi.h"
#include "printing/tests/comandas_entorno.h"
#include "printing/tests/dibujo_entorno.h"
#include "tests_comun/programador_cups.h"

namespace tarvo {
namespace {

// Drives one station order from the drawing code through a CUPS queue and back to something a
// machine can read. The job bytes that the scheduler's printer received are saved as a PDF,
// rasterised by pdftoppm and scanned by zbarimg, so the last check covers drawing, spooling and
// legibility together. App holds a bare pointer to the queue object, which is declared before it
// and so outlives it.
TEST(ComandaCups, PaginaDeCocinaEnImagen) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  auto& impresora = cups.agregarCola("cocina");
  auto cola = impresion::crearColaCups();
  App app(nullptr, nullptr);
  app.estado<ColaDeApp>().cola = cola.get();
  ConfigLocal cfg;
  cfg.zona_horaria = "America/Caracas";
  cfg.modo_operacion = "restaurante";
  PrinterConfig pc;
  pc.fuente_recibo = "DejaVu Sans";
  pc.margen_recibo = R"({"izquierda":2,"derecha":2})";
  const std::vector<pos::ItemCarrito> lineas = {
      pruebas::lineaComanda("Hamburguesa doble con queso y tocineta", 2, "sin cebolla\nbien cocida"),
      pruebas::lineaComanda("Tequeños", 12), pruebas::lineaComanda("Delivery", 1, "", 3.5)};
  const std::vector<ItemCoordinacion> coordinacion = {{pruebas::lineaComanda("Mojito", 2, "poco hielo"), "Barra"}};
  ASSERT_TRUE(ImprimirComandaEstacionGDI(app, "cocina", cfg, pc, "Cocina", 100, "7f3a-b2", lineas, coordinacion,
                                         "Terraza 4", "Ana", -5, {}));
  // Stops the test here if nothing arrived, because trabajos()[0] is read further down.
  ASSERT_EQ(impresora.trabajos().size(), 1u);
  EXPECT_EQ(cups.trabajos("cocina", false), std::vector<std::string>{"Orden: Cocina"});
  pruebas::CarpetaTemporal salida;
  {
    // The inner block closes the stream, so the whole PDF is on disk before pdftoppm opens it.
    std::ofstream f(salida / "comanda.pdf", std::ios::binary);
    f << impresora.trabajos()[0];
  }
  const auto carpeta = std::filesystem::path(TARVO_RAIZ_FUENTES) / "artefactos";
  std::filesystem::create_directories(carpeta);
  // With -singlefile the tool adds only ".png" to the given root, so the root is passed without an
  // extension.
  pruebas::correrHerramienta({"/usr/bin/pdftoppm", "-r", "203", "-png", "-singlefile", salida / "comanda.pdf",
                              (carpeta / "comanda-cocina-dibujada").string()},
                             salida);
  EXPECT_GT(std::filesystem::file_size(carpeta / "comanda-cocina-dibujada.png"), 1000u);
  // The payload is the order id up to its hyphen in capitals, then the Delivery line, 1 x 3.5;
  // zbarimg ends it with a newline.
  EXPECT_EQ(
      pruebas::correrHerramienta({"/usr/bin/zbarimg", "-q", "--raw", carpeta / "comanda-cocina-dibujada.png"}, salida),
      "7F3A|3.50\n");
}

}  // namespace
}  // namespace tarvo
