#pragma once
// The live mirror of one open account in the cloud table
// pos_cuentas_abiertas: rebuilt from the local tables and posted at once;
// when the post succeeds the account's queued copies leave the outbox.
// Never fails towards its caller; runs to the end on the caller's task.
#include <optional>
#include <string>

#include "waiter/cuentas_vivo/fila_cuenta.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// The account as the local tables hold it now, with the company and the
// token to post it with; none when it is not open, unreadable, or there is
// no branch or credential to send it with.
struct CuentaLeida {
  CuentaVivo cuenta;
  std::string token;
};
std::optional<CuentaLeida> leerCuentaVivo(App& app, const std::string& pedidoId);

void sincronizarCuentaAbiertaEnVivo(App& app, const std::string& pedidoId);

}  // namespace tarvo::waiter
