// The faults the tool takes from its command line or the environment.
#include <gtest/gtest.h>

#include "tools/nube_local/fallas_texto.h"

namespace tarvo::nube_local {
namespace {

// The leading blank, the blanks around the second entry and the empty piece between the two
// semicolons must all be tolerated: four pieces, one of them empty, give three faults in the order
// written.
TEST(FallasTexto, CadaClaseYSusVeces) {
  auto r = leerFallas(" POST /rest/v1/rpc/upsert_venta_pos=503x40; GET /rest/v1/sedes=corte ;;"
                      "DELETE /rest/v1/pos_cuentas_abiertas=tragarx2");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  ASSERT_EQ(r->size(), 3u);
  const auto& a = (*r)[0];
  EXPECT_EQ(a.metodo, "POST");
  EXPECT_EQ(a.ruta, "/rest/v1/rpc/upsert_venta_pos");
  EXPECT_EQ(a.falla.estado, 503);
  EXPECT_EQ(a.falla.veces, 40);
  EXPECT_FALSE(a.falla.cortarConexion);
  EXPECT_TRUE((*r)[1].falla.cortarConexion);
  // An entry with no xVECES leaves -1 here, where 503x40 gives 40.
  EXPECT_EQ((*r)[1].falla.veces, -1);
  EXPECT_TRUE((*r)[2].falla.tragarRespuesta);
  EXPECT_EQ((*r)[2].falla.veces, 2);
  EXPECT_TRUE(leerFallas("").value().empty());
}

// The good GET entry comes first in each list, so this also shows that faults already read are
// dropped when a later entry fails.
TEST(FallasTexto, UnaEntradaMalaLoRechazaTodoNombrandola) {
  for (const char* mala : {"POST /x=99", "POST x=503", "/x=503", "POST /x=503x0", "POST /x=caida", "POST /x"}) {
    auto r = leerFallas(std::string("GET /bien=500;") + mala);
    ASSERT_FALSE(r.has_value()) << mala;
    EXPECT_EQ(r.error().mensaje,
              std::string("falla no válida: \"") + mala + "\" (se espera METODO /ruta=CLASE[xVECES])");
  }
}

}  // namespace
}  // namespace tarvo::nube_local
