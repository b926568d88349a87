// The cloud conventions wired to the application's settings and credentials.
#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "core/nube/empresa.h"
#include "core/nube/lectura.h"
#include "core/nube/sesion.h"

namespace tarvo::nube {

namespace {

DestinoNube destinoDe(App& app) {
  auto cfg = GetConfig(app);
  if (!cfg) return {};
  return destinoNube(cfg->supabase_url, cfg->supabase_key);
}

AccesoSesion accesoSesionDe(App& app) {
  AccesoSesion a;
  a.destino = [&app] { return destinoDe(app); };
  // Credentials are wired here once the credential store lands.
  a.leerRefreshToken = [] { return std::string(); };
  a.guardarSesion = [](const std::string&) {};
  a.guardarRefreshToken = [](const std::string&) {};
  return a;
}

}  // namespace

Resultado<std::string> RenovarSesionSupabase(App& app) { return renovadorProceso().renovar(accesoSesionDe(app)); }

EmpresaYToken obtenerEmpresaYToken(App& app, http::Cliente& cliente, const std::string& sedeId,
                                   const std::string& token) {
  AccesoEmpresa a;
  a.destino = destinoDe(app);
  // Row 1's empresa_id is read and written here once the settings row lands.
  a.leerEmpresaId = [] { return std::string(); };
  a.guardarEmpresaId = [](const std::string&) {};
  a.renovar = [&app] { return RenovarSesionSupabase(app); };
  return resolverEmpresa(cliente, sedeId, token, a, cacheEmpresaProceso());
}

Resultado<std::string> getSupabase(App& app, http::Cliente& cliente, const std::string& url, std::string& token) {
  LecturaNube l{destinoDe(app).clave, [&app] { return RenovarSesionSupabase(app); }};
  return getSupabase(cliente, url, token, l);
}

}  // namespace tarvo::nube
