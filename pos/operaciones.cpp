// The counter's whole surface towards the page: one line per operation.
#include "pos/operaciones.h"

#include "pos/catalogo/catalogo.h"
#include "pos/catalogo/guardar_producto.h"
#include "pos/catalogo/listas_precios.h"
#include "pos/metodos_pago/cuentas_bancarias.h"
#include "pos/metodos_pago/metodos_pago.h"

namespace tarvo {

void registrarOperacionesPos(puente::RegistroOperaciones& ops, App& app) {
  // Catalogue and price lists.
  ops.agregar("ObtenerListasPrecios", app, &pos::ObtenerListasPrecios);
  ops.agregar("ObtenerCatalogo", app, &pos::ObtenerCatalogo);
  ops.agregar("GuardarProductoLocal", app, &pos::GuardarProductoLocal);

  // Payment methods and the bank accounts they are paid into.
  ops.agregar("ObtenerMetodosPago", app, &pos::ObtenerMetodosPago);
  ops.agregar("ObtenerMetodosPagoDetallados", app, &pos::ObtenerMetodosPagoDetallados);
  ops.agregar("ObtenerCuentasBancarias", app, &pos::ObtenerCuentasBancarias);
}

}  // namespace tarvo
