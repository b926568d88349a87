/*
 * Builds the cloud credentials from the local settings; a master key that trims to nothing is
 * replaced by the destination's own key as bearer.
 */
#include "orders/pantallas/credenciales.h"

#include "core/configuracion/config_local.h"
#include "platform/texto.h"

namespace tarvo::orders {

CredencialesNube resolverCredencialesNube(App& app) {
  auto c = GetConfig(app);
  if (!c) return {};
  CredencialesNube r;
  r.destino = nube::destinoNube(c->supabase_url, c->supabase_key);
  r.bearer = recortar(c->master_key);
  if (r.bearer.empty()) r.bearer = r.destino.clave;
  r.sede = recortar(c->sede_id);
  return r;
}

}  // namespace tarvo::orders
