/*
 * Finds the company id of a branch, trying the cheap sources before the cloud and stopping at the
 * first non-empty answer. An id found in the cloud goes to the cache and back to the settings, so
 * later calls need no request. The token travels along and comes back in the result, since the
 * branch request may renew it.
 */
#include "core/nube/empresa.h"

#include <nlohmann/json.hpp>

#include "core/app/app.h"

namespace tarvo::nube {

std::string CacheEmpresa::leer() const {
  std::lock_guard lk(m_);
  return empresa_;
}

void CacheEmpresa::fijar(const std::string& empresaId) {
  std::lock_guard lk(m_);
  empresa_ = empresaId;
}

CacheEmpresa& cacheEmpresa(App& app) { return app.estado<CacheEmpresa>(); }

namespace {

// The first element's non-empty `empresa_id` of a 200 answer.
std::string empresaDe(const Resultado<http::Respuesta>& r) {
  if (!r || r->estado != 200) return {};
  auto j = nlohmann::json::parse(r->cuerpo, nullptr, false);
  if (!j.is_array() || j.empty() || !j[0].is_object()) return {};
  auto it = j[0].find("empresa_id");
  if (it == j[0].end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace

EmpresaYToken resolverEmpresa(http::Cliente& cliente, const std::string& sedeId, const std::string& token,
                              const AccesoEmpresa& acceso, CacheEmpresa& cache) {
  if (token.empty()) return {{}, {}, Error{"sin credenciales de nube", TipoError::Autorizacion}};

  // The settings win over the cache and overwrite it, so a changed id takes effect on the next
  // call.
  std::string local = acceso.leerEmpresaId ? recortar(acceso.leerEmpresaId()) : std::string();
  if (!local.empty()) {
    cache.fijar(local);
    return {local, token, std::nullopt};
  }
  if (std::string c = cache.leer(); !c.empty()) return {c, token, std::nullopt};

  const DestinoNube& d = acceso.destino;
  if (!d.configurado()) return {cache.leer(), token, errorNubeNoConfigurada()};

  std::string actual = token;
  // Turns an address into a builder of requests, so that `enviarRenovando` can build the same
  // request again with a renewed token. The address is held by value because the builder outlives
  // the argument.
  auto get = [&](std::string url) {
    return [&d, url = std::move(url)](const std::string& t) {
      return http::Peticion{"GET", url, cabecerasNube(d, t), {}};
    };
  };
  auto sede = enviarRenovando(cliente, get(d.url + "/rest/v1/sedes?id=eq." + escaparConsulta(sedeId) +
                                           "&select=empresa_id&limit=1"),
                              actual, Renueva::Solo401, acceso.renovar);
  // The cache is read again here because another thread may have filled it since the check above.
  if (!sede) return {cache.leer(), token, sede.error()};

  // `actual` is captured by reference, so the result carries the token as it stands after a
  // renewal.
  auto encontrada = [&](const std::string& empresa) {
    cache.fijar(empresa);
    if (acceso.guardarEmpresaId) acceso.guardarEmpresaId(empresa);
    return EmpresaYToken{empresa, actual, std::nullopt};
  };
  if (std::string e = empresaDe(sede); !e.empty()) return encontrada(e);

  // Reached when the branch request was answered but gave no id. It is sent once with the current
  // token, and a failure here just reads as no id.
  auto perfil = cliente.enviar(get(d.url + "/rest/v1/perfiles?select=empresa_id&limit=1")(actual));
  if (std::string e = empresaDe(perfil); !e.empty()) return encontrada(e);

  // A last look for an id that another thread found while these requests ran.
  if (std::string c = cache.leer(); !c.empty()) return {c, actual, std::nullopt};
  return {{}, actual, Error{"no se pudo determinar empresa_id para la sede " + sedeId, TipoError::NoEncontrado}};
}

}  // namespace tarvo::nube
