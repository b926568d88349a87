#pragma once
// Renewing the cloud session from the refresh token.
//
// One renewal at a time per App: the lock is held across the
// request, so callers that meet an expired token together wait for the
// first and then get its token back (a token stored less than 5 s ago is
// returned with no request).
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "core/nube/destino.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::nube {

// What a renewal reads and writes: the settings' address and key, and the
// two credentials. The cloud spends the old refresh token with each renewal,
// so the new ones must reach leerRefreshToken even when storing them fails
// (the process's credential cache holds them and writes them again later).
struct AccesoSesion {
  std::function<DestinoNube()> destino;
  std::function<std::string()> leerRefreshToken;  // "" when none or unreadable
  std::function<Resultado<void>(const std::string&)> guardarSesion;
  std::function<Resultado<void>(const std::string&)> guardarRefreshToken;
};

class RenovadorSesion {
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kReuso{5};

  explicit RenovadorSesion(Reloj reloj = &std::chrono::steady_clock::now,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

  Resultado<std::string> renovar(const AccesoSesion& acceso);

 private:
  std::mutex m_;
  std::string ultimo_;
  std::chrono::steady_clock::time_point guardadoEn_{};
  Reloj reloj_;
  std::chrono::milliseconds timeout_;
};

// The one renewer of `app`.
RenovadorSesion& renovadorDe(App& app);

// Bound operation: renews through the renewer of `app`, with its settings
// and credentials.
Resultado<std::string> RenovarSesionSupabase(App& app);

}  // namespace tarvo::nube
