// Cash closing's whole surface towards the page: one line per operation.
#include "closing/operaciones.h"

#include "closing/resumen/detalle_cierre_local.h"

namespace tarvo {

void registrarOperacionesClosing(puente::RegistroOperaciones& ops, App& app) {
  // The sales summary since the last Z report, and its per-method part.
  ops.agregar("ObtenerDetalleCierre", app, &closing::ObtenerDetalleCierre);
  ops.agregar("ObtenerCierreMulticuenta", app, &closing::ObtenerCierreMulticuenta);
  ops.agregar("ObtenerResumenVentasCierre", app, &closing::ObtenerResumenVentasCierre);

}

}  // namespace tarvo
