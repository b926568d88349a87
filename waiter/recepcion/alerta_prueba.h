#pragma once
// The payment-alert event on demand, for the page's measurements: only with
// TARVO_OPERACIONES_PRUEBA=1.
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo::waiter {

void registrarAlertaDePrueba(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo::waiter
