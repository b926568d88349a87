#pragma once
// A till on a temporary database linked to the stand-in on loopback, with a
// signed-in session and branch "S1": what the cloud benchmarks start from.
#include <string>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/tablas_mesero.h"

namespace tarvo::bench {

struct EntornoNube {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::nube_local::NubeLocal nube;
  tarvo::App app{nullptr, nullptr};
  std::string ruta;
  std::string token;

  bool abrir() {
    ruta = dir / "tarvo_pos.db";
    tarvo::fijarAlmacenCredenciales(app, tarvo::credenciales::almacenArchivo(dir / "credenciales.json"));
    auto db = tarvo::bd::InitDB(ruta);
    if (!db || !nube.iniciar()) return false;
    app.fijarDb(*db);
    tarvo::nube_local::crearTablasMesero(nube);
    token = nube.emitirSesion("u1").access_token;
    return tarvo::SetMasterKey(app, token).has_value() &&
           (*db)->ejecutar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = 'S1' "
                           "WHERE id = 1",
                           {nube.url(), nube.clave()})
               .has_value();
  }
};

}  // namespace tarvo::bench
