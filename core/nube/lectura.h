#pragma once
// The shared authenticated read: a GET of a cloud REST address with the
// publishable key and the caller's session token, renewing once and
// repeating once on 401 or 403.
#include <string>

#include "core/nube/peticion.h"
#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::nube {

struct LecturaNube {
  std::string clave;  // supabase_key, trimmed
  Renovar renovar;
};

// The whole body of a 2xx answer. `token` is the caller's and may be
// replaced by a renewed one, even when the repeat then fails. Log lines and
// error texts show the address without its query: the PIN check carries
// the PIN there.
Resultado<std::string> getSupabase(http::Cliente& cliente, const std::string& url, std::string& token,
                                   const LecturaNube& lectura);

// With the settings' key and the process's session renewal.
Resultado<std::string> getSupabase(App& app, http::Cliente& cliente, const std::string& url, std::string& token);

}  // namespace tarvo::nube
