// The pairing-code slot before the waiter link fills it: the stored code,
// else whatever the generator slot makes at the time of the call.
#include <gtest/gtest.h>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/servicios/servicios.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo {
namespace {

TEST(ObtenerCodigoTerminal, GuardadoOGenerado) {
  pruebas::CarpetaTemporal dir;
  App app{nullptr, nullptr};
  app.fijarDb(*bd::InitDB(dir / "tarvo_pos.db"));
  int generados = 0;
  servicios(app).GenerarCodigoTerminal = [&](App&) -> Resultado<std::string> {
    ++generados;
    return std::string("MESA-NUEV");
  };
  const auto obtener = servicios(app).ObtenerCodigoTerminal;

  ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET codigo_terminal = 'MESA-AB12' WHERE id = 1"));
  EXPECT_EQ(obtener(app).value_or("<error>"), "MESA-AB12");
  EXPECT_EQ(generados, 0);

  for (const char* vacio : {"''", "NULL"}) {
    ASSERT_TRUE(app.db()->ejecutar(std::string("UPDATE Configuracion_Local SET codigo_terminal = ") + vacio));
    EXPECT_EQ(obtener(app).value_or("<error>"), "MESA-NUEV") << vacio;
  }
  EXPECT_EQ(generados, 2);

  servicios(app).GenerarCodigoTerminal = [](App&) -> Resultado<std::string> { return fallo("sin base"); };
  EXPECT_FALSE(obtener(app));
}

TEST(ObtenerCodigoTerminal, SinBaseDeDatosEsError) {
  App app{nullptr, nullptr};
  EXPECT_FALSE(servicios(app).ObtenerCodigoTerminal(app));
}

}  // namespace
}  // namespace tarvo
