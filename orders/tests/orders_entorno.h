#pragma once
// A fresh App per test on a database file of its own, the stations'
// operations registered as the bridge has them, the credentials in a
// throw-away file and, for the cloud tests, the stand-in.
#include <string>

#include "orders/operaciones.h"
#include "tests_comun/app_entorno.h"
#include "tests_comun/nube_local_entorno.h"

namespace tarvo::pruebas {

using nube_local::Json;

class EntornoOrders : public ConNubeLocal, public EntornoApp {
 protected:
  void SetUp() override {
    abrirApp(carpeta / "tarvo.db");
    registrarOperacionesOrders(ops, app);
  }

  // The stand-in, with this terminal's branch pointing at it.
  void conNube(const std::string& sede = "sede-centro") {
    ASSERT_TRUE(nube.iniciar().has_value());
    apuntarANube(sede);
  }

  // The settings as a linked terminal has them (a trailing "/" and spaces
  // included, which every caller trims).
  void apuntarANube(const std::string& sede = "sede-centro") {
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ? WHERE id = 1",
        {nube.url() + "/", " " + nube.clave() + " ", sede});
  }
};

}  // namespace tarvo::pruebas
