#pragma once
// A fresh App per test on an in-memory database with the full schema, the
// point of sale's operations registered as the bridge has them, and the
// credentials in a throw-away file.
#include <string>

#include "pos/operaciones.h"
#include "tests_comun/app_entorno.h"

namespace tarvo::pruebas {

class EntornoPos : public EntornoApp {
 protected:
  void SetUp() override {
    abrirApp(":memory:");
    registrarOperacionesPos(ops, app);
  }

  void sede(const std::string& s) { sql("UPDATE Configuracion_Local SET sede_id = ? WHERE id = 1", {s}); }
};

}  // namespace tarvo::pruebas
