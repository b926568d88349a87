#pragma once
// The company ("empresa") of the terminal's branch, which many cloud reads
// filter by: from the settings, else from a process-wide cache, else from
// the cloud (the branch row, then the first profile the session may read).
// Each App keeps its own cache.
#include <mutex>
#include <optional>
#include <string>

#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::nube {

// Read and replaced whole under its own lock; cleared only when the till is
// linked to a branch of another company.
class CacheEmpresa {
 public:
  std::string leer() const;
  void fijar(const std::string& empresaId);
  void vaciar() { fijar({}); }

 private:
  mutable std::mutex m_;
  std::string empresa_;
};

CacheEmpresa& cacheEmpresa(App& app);

struct AccesoEmpresa {
  DestinoNube destino;
  std::function<std::string()> leerEmpresaId;                  // row 1's empresa_id, "" when none
  std::function<void(const std::string&)> guardarEmpresaId;    // failures ignored
  Renovar renovar;
};

// The caller keeps using `token` from here on, even on error: it may be a
// renewed one.
struct EmpresaYToken {
  std::string empresa_id;
  std::string token;
  std::optional<Error> error;
};

EmpresaYToken resolverEmpresa(http::Cliente& cliente, const std::string& sedeId, const std::string& token,
                              const AccesoEmpresa& acceso, CacheEmpresa& cache);

// With the settings, the session renewal and the cache of `app`.
EmpresaYToken obtenerEmpresaYToken(App& app, http::Cliente& cliente, const std::string& sedeId,
                                   const std::string& token);
// The same, for a caller that has just read the settings' cloud address.
EmpresaYToken obtenerEmpresaYToken(App& app, http::Cliente& cliente, const DestinoNube& destino,
                                   const std::string& sedeId, const std::string& token);

}  // namespace tarvo::nube
