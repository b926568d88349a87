// The counter's whole surface towards the page: one line per operation.
#include "pos/operaciones.h"

#include "pos/catalogo/catalogo.h"
#include "pos/catalogo/guardar_producto.h"
#include "pos/catalogo/listas_precios.h"
#include "pos/metodos_pago/cuentas_bancarias.h"
#include "pos/clientes/clientes.h"
#include "pos/impresion/impresion.h"
#include "pos/metodos_pago/metodos_pago.h"
#include "pos/tasa/sincronizar_tasa.h"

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

  // Customers.
  ops.agregar("BuscarClientes", app, &pos::BuscarClientes);
  // No customer is the page's null.
  ops.agregar("BuscarClienteCedula", [&app](std::string doc) -> Resultado<nlohmann::json> {
    auto r = pos::BuscarClienteCedula(app, doc);
    if (!r) return fallo(r.error());
    return *r ? nlohmann::json(**r) : nlohmann::json(nullptr);
  });
  ops.agregar("AsignarListaPrecioCliente", app, &pos::AsignarListaPrecioCliente);
  ops.agregar("ActualizarCliente", app, &pos::ActualizarCliente);
  ops.agregar("GuardarClienteLocal", app, &pos::GuardarClienteLocal);

  // Exchange rate.
  ops.agregar("SincronizarTasaBCV", app, &pos::SincronizarTasaBCV);
  ops.agregar("ObtenerTasaBCVNubeActualizada", app, &pos::ObtenerTasaBCVNubeActualizada);

  // Pre-bill, receipt and cash drawer.
  ops.agregar("ImprimirPrecuenta", app, &pos::ImprimirPrecuenta);
  ops.agregar("ImprimirRecibo", app, &pos::ImprimirRecibo);
  ops.agregar("AbrirCajonMonedero", app, &pos::AbrirCajonMonedero);
}

}  // namespace tarvo
