// Step 2: the chosen branch and the session are kept, then the terminal
// comes to life (outbox worker, rate, a first pull, inward and waiter
// workers). Each worker refuses a second instance, so setting up again
// starts nothing twice.
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/configuracion_inicial/configuracion_inicial.h"
#include "core/nube/empresa.h"
#include "core/servicios/servicios.h"
#include "core/texto/limites.h"

namespace tarvo::configuracion_inicial {

namespace {

constexpr const char* kSedeGuardada = "SELECT IFNULL(sede_id, '') FROM Configuracion_Local WHERE id = 1";
constexpr const char* kVaciarCodigo = "UPDATE Configuracion_Local SET codigo_terminal = '' WHERE id = 1";
// The company follows the branch: a stale one would keep every company
// filter on the old company. It is resolved again from the cloud. The pull
// stamp goes too: only a full pull settles which products the new branch
// sells.
constexpr const char* kVaciarEmpresa =
    "UPDATE Configuracion_Local SET empresa_id = '', ultima_sync_down = NULL WHERE id = 1";
constexpr const char* kGuardarSede =
    "INSERT INTO Configuracion_Local (id, sede_id, puntos_ajuste) VALUES (1, ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET sede_id = excluded.sede_id, puntos_ajuste = excluded.puntos_ajuste";

}  // namespace

Resultado<void> SetupPaso2(App& app, const std::string& token, const std::string& refreshToken,
                           const std::string& sedeId, double puntosAjuste) {
  if (auto v = validarId("sede", sedeId); !v) return v;
  if (auto v = validarImporte("puntos de ajuste", puntosAjuste); !v) return v;
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);

  std::string anterior;
  if (auto r = db->consultarFila(kSedeGuardada, {}, [&](const bd::Fila& f) { anterior = f.texto(0); }); !r)
    return fallo(r.error());
  if (anterior != sedeId) {
    if (!anterior.empty()) (void)db->ejecutar(kVaciarCodigo);
    if (auto r = db->ejecutar(kVaciarEmpresa); !r) return fallo(r.error());
    nube::cacheEmpresa(app).vaciar();
  }
  if (auto r = db->ejecutar(kGuardarSede, {sedeId, puntosAjuste}); !r) return fallo(r.error());

  // A session the store could not keep would bring the wizard back at the
  // next start: say so now instead.
  if (auto r = SetMasterKey(app, token); !r) return fallo(r.error().envolver("no se pudo guardar la credencial de nube"));
  if (auto r = guardarRefreshToken(app, refreshToken); !r)
    return fallo(r.error().envolver("no se pudo guardar la credencial de nube"));

  auto cfg = GetConfig(app);
  iniciarTrabajadoresNube(app, {.salida = true,
                                .url = cfg ? cfg->supabase_url : std::string(),
                                .clave = cfg ? cfg->supabase_key : std::string(),
                                .puesta = true,
                                .mesero = true});
  return {};
}

}  // namespace tarvo::configuracion_inicial
