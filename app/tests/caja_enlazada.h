#pragma once
// A till as the program has it after start-up, on a database of its own: the
// credential store, the file, every subsystem started and linked.
#include <gtest/gtest.h>

#include "app/enlaces.h"
#include "app/subsistemas.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::pruebas {

inline void arrancarCaja(App& app, const CarpetaTemporal& carpeta, const std::string& archivo = "tarvo.db") {
  fijarAlmacenCredenciales(app, credenciales::almacenArchivo(carpeta / "credenciales.json"));
  auto db = bd::InitDB(carpeta / archivo);
  ASSERT_TRUE(db.has_value());
  app.fijarDb(*db);
  for (const auto& s : subsistemas())
    if (s.iniciar) s.iniciar(app, app.tareas());
  enlazarSubsistemas(app);
}

}  // namespace tarvo::pruebas
