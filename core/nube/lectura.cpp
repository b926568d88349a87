/*
 * Performs an authenticated GET and turns its outcome into either the body or an error that names
 * the address. Sending, renewing and repeating are left to `enviarRenovando`; what remains here is
 * wording and classifying the failures.
 */
#include "core/nube/lectura.h"

#include <fmt/format.h>

#include "platform/registro.h"

namespace tarvo::nube {

Resultado<std::string> getSupabase(http::Cliente& cliente, const std::string& url, std::string& token,
                                   const LecturaNube& lectura) {
  const std::string visible = http::direccionVisible(url);
  if (lectura.clave.empty())
    return fallo(errorNubeNoConfigurada().envolver(fmt::format("error de red al conectar con Supabase ({})", visible)));

  // The address part stays empty because `cabecerasNube` uses only the key, and the request takes
  // its address from `url`.
  DestinoNube d{{}, lectura.clave};
  auto construir = [&](const std::string& t) { return http::Peticion{"GET", url, cabecerasNube(d, t), {}}; };
  auto r = enviarRenovando(cliente, construir, token, Renueva::En401y403, lectura.renovar, [&](int estado) {
    logf("[SyncInward] Token expirado ({}) al consultar {}. Renovando sesión...", estado, visible);
  });
  if (!r) {
    if (r.error().tipo == TipoError::Validacion)
      return fallo(r.error().envolver(fmt::format("error construyendo request a {}", visible)));
    if (r.error().tipo == TipoError::Servidor)  // answered, but the body could not be read whole
      return fallo(r.error().envolver(fmt::format("error leyendo respuesta de Supabase ({})", visible)));
    return fallo(r.error().envolver(fmt::format("error de red al conectar con Supabase ({})", visible)));
  }
  if (r->exito()) return std::move(r->cuerpo);

  // At most 512 bytes of the body go into the error text, so a long error page does not flood it.
  std::string inicio = r->cuerpo.substr(0, 512);
  // A 401 or 403 that gets here outlasted the renewal, or the renewal failed, so it is an
  // authorisation error. Other statuses, such as 404 or 500, count as server errors.
  TipoError tipo = (r->estado == 401 || r->estado == 403) ? TipoError::Autorizacion : TipoError::Servidor;
  return fallo(fmt::format("Supabase HTTP {} ({}) al consultar {}: {}", r->estado, http::textoEstado(r->estado),
                           visible, inicio),
               tipo);
}

}  // namespace tarvo::nube
