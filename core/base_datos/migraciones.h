#pragma once
#include "core/base_datos/pool.h"

namespace tarvo::bd {

// Brings any file to the current shape and cleans it up: the column adds,
// later tables and indexes, seed rows, the closing of stale orders and the
// repairs. Runs in full at every opening; each statement stands alone and its
// error is ignored (an add of an existing column fails, harmlessly).
void ejecutarMigraciones(Enlace& con);

// Station seeds for an empty table, or repairs of the existing stations.
void inicializarEstacionesImpresion(Enlace& con);

// Gives order lines back a proper product name and id. Also called after
// inward catalogue imports.
void repararNombresDetallesPedido(Enlace& con);

}  // namespace tarvo::bd
