#pragma once
// A fresh App per test on an in-memory database with the full schema, the
// point of sale's operations registered as the bridge has them, and the
// credentials in a throw-away file.
#include <gtest/gtest.h>

#include <string>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "platform/puente/operaciones.h"
#include "pos/operaciones.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::pruebas {

class EntornoPos : public ::testing::Test {
 protected:
  void SetUp() override {
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(carpeta / "credenciales.json"));
    auto db = bd::InitDB(":memory:");
    ASSERT_TRUE(db.has_value()) << db.error().mensaje;
    app.fijarDb(*db);
    registrarOperacionesPos(ops, app);
  }

  void sql(std::string_view s, std::initializer_list<bd::Valor> args = {}) {
    auto r = app.db()->ejecutar(s, args);
    ASSERT_TRUE(r.has_value()) << r.error().mensaje << "\n" << s;
  }

  int64_t contar(std::string_view s, std::initializer_list<bd::Valor> args = {}) {
    int64_t n = -1;
    auto r = app.db()->consultarFila(s, args, [&](const bd::Fila& f) { n = f.entero(0); });
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return n;
  }

  std::string texto(std::string_view s, std::initializer_list<bd::Valor> args = {}) {
    std::string v;
    auto r = app.db()->consultarFila(s, args, [&](const bd::Fila& f) { v = f.texto(0); });
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return v;
  }

  void sede(const std::string& s) { sql("UPDATE Configuracion_Local SET sede_id = ? WHERE id = 1", {s}); }

  // As the page calls: by name, positional JSON arguments.
  Resultado<puente::Json> llamar(std::string_view op, puente::Json args = puente::Json::array()) {
    return ops.llamar(op, args);
  }

  CarpetaTemporal carpeta;
  App app{nullptr, nullptr};
  puente::RegistroOperaciones ops;
};

}  // namespace tarvo::pruebas
