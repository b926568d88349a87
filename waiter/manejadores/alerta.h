#pragma once
// A waiter asking the till to charge a table; with "[PAGADO EN MESA]" the
// customer already paid at the table and the till settles the account.
#include <string>

#include "waiter/recepcion/busqueda_cuenta.h"
#include "waiter/recepcion/comanda_remota.h"

#include "platform/resultado.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}

namespace tarvo::waiter {

// What the request says of the payment, from its fields or its markers.
struct ValoresAlerta {
  double propina = 0, monto = 0;
  bool credito = false, verificado = false;
  std::string referencia, cuenta_receptora, comprobante;
};
ValoresAlerta valoresDeAlerta(const ComandaRemota& c);

// The account after the payment. On credit the whole charged amount stays
// owed and nothing counts as paid.
struct LiquidacionMesa {
  double cobrado = 0, propina = 0, total_pagado = 0, saldo = 0;
  std::string estado_mesa;
  bool pagadaEnMesa() const { return estado_mesa == "PAGADA_EN_MESA"; }
};
LiquidacionMesa liquidacionDeCuenta(const CuentaEncontrada& cuenta, const ValoresAlerta& v);

// The account's update, its closing and receivable when settled, and the
// payment, on the caller's transaction: they stand or fall together. The
// payment is stored before this returns, so whatever starts after the
// commit sees it.
Resultado<LiquidacionMesa> liquidarEnMesa(bd::Enlace& tx, App& app, const ComandaRemota& c,
                                          const CuentaEncontrada& cuenta, const std::string& sede);

// The handler of "alerta_pago": the settlement when paid at the table, then
// the alert for the cashier and the acknowledgement.
void manejarAlertaPago(App& app, const ComandaRemota& c);

}  // namespace tarvo::waiter
