/*
 * Exchanges the stored refresh token for a new session token and saves what comes back. One lock
 * covers the whole exchange, and `ultimo_` with `guardadoEn_` remembers the last token so that
 * callers arriving close together share a single renewal. Settings and storage are reached through
 * the callbacks of `AccesoSesion`.
 */
#include "core/nube/sesion.h"

#include <nlohmann/json.hpp>

#include "core/app/app.h"
#include "core/nube/campos.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"

namespace tarvo::nube {

RenovadorSesion::RenovadorSesion(Reloj reloj, std::chrono::milliseconds timeout)
    : reloj_(std::move(reloj)), timeout_(timeout) {}

RenovadorSesion& renovadorDe(App& app) { return app.estado<RenovadorSesion>(); }

Resultado<std::string> RenovadorSesion::renovar(const AccesoSesion& acceso) {
  // Held during the network call too. A second caller waits here, then finds the new token in the
  // check below and does not spend the refresh token again.
  std::lock_guard lk(m_);
  if (!ultimo_.empty() && reloj_() - guardadoEn_ < kReuso) return ultimo_;

  std::string refresco = acceso.leerRefreshToken ? acceso.leerRefreshToken() : std::string();
  if (refresco.empty()) return fallo("no hay refresh token configurado", TipoError::Autorizacion);

  DestinoNube d = acceso.destino ? acceso.destino() : DestinoNube{};
  if (!d.configurado()) return fallo(errorNubeNoConfigurada());

  http::Cliente cliente(timeout_);
  auto r = cliente.post(d.url + "/auth/v1/token?grant_type=refresh_token", cabecerasNube(d, {}, true),
                        nlohmann::json{{"refresh_token", refresco}}.dump());
  if (!r) return fallo(r.error());
  // A 503 is reported as a server error and a 400 as an authorisation error.
  if (r->estado != 200)
    return fallo("error renovando token HTTP " + std::to_string(r->estado),
                 r->estado >= 500 ? TipoError::Servidor : TipoError::Autorizacion);

  // A body that is not JSON gives a discarded value, from which `campoTexto` reads "", so it ends
  // in the missing access_token error.
  auto cuerpo = nlohmann::json::parse(r->cuerpo, nullptr, false);
  std::string acceso_token = campoTexto(cuerpo, "access_token");
  std::string nuevo_refresco = campoTexto(cuerpo, "refresh_token");
  if (acceso_token.empty()) return fallo("no se recibió access_token al renovar", TipoError::Autorizacion);

  // Remembered before saving, so the token can be reused from memory even when the store fails.
  ultimo_ = acceso_token;
  guardadoEn_ = reloj_();
  std::string errorAlmacen;
  // Both saves are tried, and the first error is the one kept.
  auto anotar = [&](Resultado<void> r) {
    if (!r && errorAlmacen.empty()) errorAlmacen = r.error().mensaje;
  };
  if (acceso.guardarSesion) anotar(acceso.guardarSesion(acceso_token));
  if (!nuevo_refresco.empty() && acceso.guardarRefreshToken) anotar(acceso.guardarRefreshToken(nuevo_refresco));
  if (errorAlmacen.empty()) {
    logf("[Auth] Token de Supabase renovado exitosamente.");
    return acceso_token;
  }
  // After a failed save, reading the refresh token back shows whether the new one is still
  // obtainable. If the reader returns the new one, or the answer brought none, the session can go
  // on. If it returns a different one, the new one would be lost and the call fails.
  const bool retenidos = nuevo_refresco.empty() || !acceso.leerRefreshToken || acceso.leerRefreshToken() == nuevo_refresco;
  if (retenidos) {
    logf("[Auth] Token de Supabase renovado; no se pudo guardar ({}): se usa desde la memoria y se reintentará",
         errorAlmacen);
    return acceso_token;
  }
  logf("[Auth] Token de Supabase renovado pero no se pudo conservar: {}", errorAlmacen);
  return fallo(errorAlmacen, TipoError::General);
}

}  // namespace tarvo::nube
