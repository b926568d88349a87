#pragma once
// The cloud's receivables functions, over the stand-in's own tables:
// `get_detalle_deuda_cliente` (a customer's invoices of one branch that
// still owe, with their payments and products) and `registrar_abono_seguro`
// (a debt payment applied once per idempotency key: the invoice's balance
// lowered and a `ventas_pagos` row whose id_pos is that key).
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcDeudas(NubeLocal& nube);

}  // namespace tarvo::nube_local
