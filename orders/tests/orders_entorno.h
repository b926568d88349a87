#pragma once
// A fresh App per test on a database file of its own, the stations'
// operations registered as the bridge has them, the credentials in a
// throw-away file and, for the cloud tests, the stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "orders/operaciones.h"
#include "platform/credenciales/credenciales.h"
#include "platform/puente/operaciones.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pruebas {

using nube_local::Json;

class EntornoOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(carpeta / "credenciales.json"));
    auto db = bd::InitDB(carpeta / "tarvo.db");
    ASSERT_TRUE(db.has_value()) << db.error().mensaje;
    app.fijarDb(*db);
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

  // As the page calls: by name, positional JSON arguments.
  Resultado<puente::Json> llamar(std::string_view op, puente::Json args = puente::Json::array()) {
    return ops.llamar(op, args);
  }

  // Waits (bounded) until the App's background tasks have all ended.
  bool tareasTerminadas(std::chrono::milliseconds limite = std::chrono::seconds(10)) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!app.tareas().enCurso().empty()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  CarpetaTemporal carpeta;
  nube_local::NubeLocal nube;
  App app{nullptr, nullptr};
  puente::RegistroOperaciones ops;
};

}  // namespace tarvo::pruebas
