// Printing's start fills the counter's print slots: the drawer pulse asked
// of the counter reaches a real queue as one document, and the counter reads
// the printer settings as printing keeps them.
#include <gtest/gtest.h>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "pos/impresion/impresion.h"
#include "pos/servicios_pos.h"
#include "printing/subsistema.h"
#include "tests_comun/programador_cups.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;

TEST(RanurasPos, ElCajonLlegaALaColaYLosAjustesSeLeen) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  auto& caja = cups.agregarCola("Caja");
  App app{nullptr, nullptr};
  app.fijarDb(*bd::InitDB(":memory:"));
  subsistemaPrinting().iniciar(app, app.tareas());
  ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET impresora_recibo = 'Caja', impresora_cocina = 'Cocina', "
                                 "tipo_impresora_recibo = 'escpos', copias_recibo = 2 WHERE id = 1"));

  auto r = pos::AbrirCajonMonedero(app);
  ASSERT_TRUE(r) << r.error().mensaje << "\n" << cups.registro();
  ASSERT_EQ(caja.trabajos().size(), 1u);
  EXPECT_EQ(caja.trabajos()[0], std::string("\x1B\x70\x00\x19\x19", 5));
  EXPECT_EQ(cups.trabajos("Caja", false), std::vector<std::string>{"Tarvo Receipt"});

  auto vacio = pos::serviciosPos(app).ImprimirRaw(app, "", "x");
  ASSERT_FALSE(vacio);
  EXPECT_EQ(vacio.error().mensaje, "no hay impresora configurada");

  auto a = pos::serviciosPos(app).GetPrinterConfig(app);
  ASSERT_TRUE(a) << a.error().mensaje;
  EXPECT_EQ(a->impresora_recibo, "Caja");
  EXPECT_EQ(a->impresora_cocina, "Cocina");
  EXPECT_EQ(a->tipo_impresora_recibo, "escpos");
  EXPECT_EQ(a->copias_recibo, 2);

  (void)app.db()->ejecutar("DELETE FROM Configuracion_Local");
  EXPECT_FALSE(pos::serviciosPos(app).GetPrinterConfig(app));
}

}  // namespace
}  // namespace tarvo
