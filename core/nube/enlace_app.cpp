// The cloud conventions wired to the application's settings and credentials.
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/nube/empresa.h"
#include "core/nube/lectura.h"
#include "core/nube/sesion.h"

namespace tarvo::nube {

namespace {

// IFNULL makes a NULL column read as "", the value that stands for no company.
constexpr std::string_view kLeerEmpresaId = "SELECT IFNULL(empresa_id, '') FROM Configuracion_Local WHERE id = 1";
constexpr std::string_view kGuardarEmpresaId = "UPDATE Configuracion_Local SET empresa_id = ? WHERE id = 1";

// The callbacks hold `app` by reference, so the result must not outlive it. Settings and refresh
// token are read when the renewal calls them, not when this is built, so a renewal sees their
// current values.
AccesoSesion accesoSesionDe(App& app) {
  AccesoSesion a;
  a.destino = [&app] { return destinoDe(app); };
  a.leerRefreshToken = [&app] { return obtenerRefreshToken(app); };
  a.guardarSesion = [&app](const std::string& t) { return SetMasterKey(app, t); };
  a.guardarRefreshToken = [&app](const std::string& t) { return guardarRefreshToken(app, t); };
  return a;
}

}  // namespace

DestinoNube destinoDe(App& app) {
  auto cfg = GetConfig(app);
  // An empty destination fails `configurado()`, so unreadable settings lead to the same path as
  // missing ones.
  if (!cfg) return {};
  return destinoNube(cfg->supabase_url, cfg->supabase_key);
}

// The access is built anew for each call, while the renewer belongs to `app` and keeps its lock
// and last token between calls.
Resultado<std::string> RenovarSesionSupabase(App& app) { return renovadorDe(app).renovar(accesoSesionDe(app)); }

EmpresaYToken obtenerEmpresaYToken(App& app, http::Cliente& cliente, const std::string& sedeId,
                                   const std::string& token) {
  return obtenerEmpresaYToken(app, cliente, destinoDe(app), sedeId, token);
}

EmpresaYToken obtenerEmpresaYToken(App& app, http::Cliente& cliente, const DestinoNube& destino,
                                   const std::string& sedeId, const std::string& token) {
  AccesoEmpresa a;
  a.destino = destino;
  // Without a database, or when the query fails, the id stays "" and `resolverEmpresa` goes on to
  // the cache and the cloud.
  a.leerEmpresaId = [&app] {
    std::string id;
    if (auto db = app.db()) (void)db->consultarFila(kLeerEmpresaId, {}, [&](const bd::Fila& f) { id = f.texto(0); });
    return id;
  };
  // The result can be dropped: `resolverEmpresa` has put the id in the cache before it calls this,
  // so a failed write costs a new lookup after a restart at most.
  a.guardarEmpresaId = [&app](const std::string& id) {
    if (auto db = app.db()) (void)db->ejecutar(kGuardarEmpresaId, {id});
  };
  a.renovar = [&app] { return RenovarSesionSupabase(app); };
  return resolverEmpresa(cliente, sedeId, token, a, cacheEmpresa(app));
}

Resultado<std::string> getSupabase(App& app, http::Cliente& cliente, const std::string& url, std::string& token) {
  // Just the key is taken from the settings, because `url` is already the full address. With
  // unreadable settings the key is empty, and the read is refused before anything is sent.
  LecturaNube l{destinoDe(app).clave, [&app] { return RenovarSesionSupabase(app); }};
  return getSupabase(cliente, url, token, l);
}

}  // namespace tarvo::nube
