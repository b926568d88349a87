#pragma once
// What the subsystems' fixtures start from: a fresh App per test with its
// credentials in a throw-away folder, the bridge's registry of operations,
// one-line reads and writes of the App's database, and the wait for its
// background tasks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "platform/puente/operaciones.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::pruebas {

// Public, so that a test's free helpers may take the fixture.
class EntornoApp : public ::testing::Test {
 public:
  // The credentials in the folder and the database at `ruta` (":memory:"
  // or a file); a failure ends the set-up.
  void abrirApp(const std::string& ruta) {
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(carpeta / "credenciales.json"));
    auto db = bd::InitDB(ruta);
    ASSERT_TRUE(db.has_value()) << db.error().mensaje;
    app.fijarDb(*db);
  }

  void sql(std::string_view s, std::initializer_list<bd::Valor> args = {}) {
    auto r = app.db()->ejecutar(s, args);
    ASSERT_TRUE(r.has_value()) << r.error().mensaje << "\n" << s;
  }

  // The first column of the first row; -1 without a row.
  int64_t contar(std::string_view s, std::initializer_list<bd::Valor> args = {}) {
    int64_t n = -1;
    auto r = app.db()->consultarFila(s, args, [&](const bd::Fila& f) { n = f.entero(0); });
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return n;
  }

  // The first column of the first row; "" without a row.
  std::string texto(std::string_view s, std::initializer_list<bd::Valor> args = {}) {
    std::string v;
    auto r = app.db()->consultarFila(s, args, [&](const bd::Fila& f) { v = f.texto(0); });
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return v;
  }

  // As the page calls: by name, positional JSON arguments.
  Resultado<puente::Json> llamar(std::string_view op, puente::Json args = puente::Json::array()) {
    return ops.llamar(op, args);
  }

  // Waits (bounded) until the App's background tasks have all ended.
  bool tareasTerminadas(std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!app.tareas().enCurso().empty()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  CarpetaTemporal carpeta;
  App app{nullptr, nullptr};
  puente::RegistroOperaciones ops;
};

}  // namespace tarvo::pruebas
