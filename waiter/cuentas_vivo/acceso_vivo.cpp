/*
 * Small helpers for the live-account calls: settings with a fallback, a session renewer bound to
 * the App, query escaping and a prefix test.
 */
#include "waiter/cuentas_vivo/acceso_vivo.h"

#include "core/nube/sesion.h"

namespace tarvo::waiter {

ConfigLocal configuracionVivo(App& app) { return GetConfig(app).value_or(ConfigLocal{}); }

nube::Renovar renovarVivo(App& app) {
  return [&app] { return nube::RenovarSesionSupabase(app); };
}

std::string escaparValor(std::string_view valor) {
  std::string r;
  r.reserve(valor.size());
  for (char c : valor) {
    if (c == ' ')
      r.push_back('+');
    else
      r += nube::escaparConsulta(std::string_view(&c, 1));
  }
  return r;
}

bool empiezaConMesa(std::string_view s) {
  if (s.size() < 5 || s[4] != ' ') return false;
  // Setting bit 0x20 lowers ASCII capitals, so 'M' matches 'm'; "Mesa" alone has already failed
  // above.
  for (std::size_t i = 0; i < 4; ++i)
    if (static_cast<char>(s[i] | 0x20) != "mesa"[i]) return false;
  return true;
}

}  // namespace tarvo::waiter
