// The start of the subsystem fills what the finished sale asks of it.
#include <gtest/gtest.h>

#include "core/app/app.h"
#include "orders/subsistema.h"
#include "orders/tests/orders_entorno.h"
#include "pos/servicios_pos.h"

namespace tarvo::orders {
namespace {

class SubsistemaOrders : public pruebas::EntornoOrders {};

TEST_F(SubsistemaOrders, ElInicioLlenaLosHuecosDeLaVenta) {
  ASSERT_NE(subsistemaOrders().iniciar, nullptr);
  subsistemaOrders().iniciar(app, app.tareas());
  auto& s = pos::serviciosPos(app);
  ASSERT_TRUE(s.tieneEstacionesFisicasActivas && s.EnviarComandaDirectaKDS);

  EXPECT_FALSE(s.tieneEstacionesFisicasActivas(app));  // the seeds have no printer yet
  sql("UPDATE Estaciones_Impresion SET impresora = 'Cocina-80' WHERE id = 'est_cocina'");
  EXPECT_TRUE(s.tieneEstacionesFisicasActivas(app));

  auto r = s.EnviarComandaDirectaKDS(app, "ped-1", {}, "", "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "configuración de sede incompleta en esta caja POS");
}

}  // namespace
}  // namespace tarvo::orders
