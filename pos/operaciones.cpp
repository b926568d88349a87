// The counter's whole surface towards the page: one line per operation.
#include "pos/operaciones.h"

#include "core/validacion/conocidos.h"
#include "pos/catalogo/catalogo.h"
#include "pos/catalogo/guardar_producto.h"
#include "pos/catalogo/listas_precios.h"
#include "pos/metodos_pago/cuentas_bancarias.h"
#include "pos/clientes/clientes.h"
#include "pos/historial/historial.h"
#include "pos/impresion/impresion.h"
#include "pos/metodos_pago/metodos_pago.h"
#include "pos/pagos/correccion_pagos.h"
#include "pos/pagos/pagos_pedido.h"
#include "pos/reembolsos/reembolso.h"
#include "pos/tasa/sincronizar_tasa.h"
#include "pos/venta/finalizar_venta.h"

namespace tarvo {

namespace {

// A sale from the page names the till's branch, a user it knows (empty: the
// default cashier) and a customer it holds (empty: none).
Resultado<void> validarEntradaVenta(App& app, const std::string& sede, const std::string& usuario,
                                    const std::string& cliente) {
  if (auto v = exigirSedePropia(app, sede); !v) return v;
  if (auto v = exigirUsuario(app, usuario, "cajero-1"); !v) return v;
  if (cliente.empty()) return {};
  return exigirExistente(app, "SELECT 1 FROM Clientes WHERE id = ?", "cliente", cliente);
}

}  // namespace

void registrarOperacionesPos(puente::RegistroOperaciones& ops, App& app) {
  // Catalogue and price lists.
  ops.agregar("ObtenerListasPrecios", app, &pos::ObtenerListasPrecios);
  ops.agregar("ObtenerCatalogo", app, &pos::ObtenerCatalogoTexto);
  ops.agregar("GuardarProductoLocal", app, &pos::GuardarProductoLocal, {"producto"});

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
  ops.agregar("ActualizarCliente", app, &pos::ActualizarCliente, {"cliente", "documento", "nombre", "teléfono"});
  ops.agregar("GuardarClienteLocal", app, &pos::GuardarClienteLocal);

  // Exchange rate.
  ops.agregar("SincronizarTasaBCV", app, &pos::SincronizarTasaBCV);
  ops.agregar("ObtenerTasaBCVNubeActualizada", app, &pos::ObtenerTasaBCVNubeActualizada);

  // Pre-bill, receipt and cash drawer.
  ops.agregar("ImprimirPrecuenta", app, &pos::ImprimirPrecuenta);
  ops.agregar("ImprimirRecibo", app, &pos::ImprimirRecibo);
  ops.agregar("AbrirCajonMonedero", app, &pos::AbrirCajonMonedero);

  // Finishing a sale and reading its payments back. The lines and payments
  // are read here so a bad one is named by its position.
  ops.agregar("FinalizarVenta",
              [&app](std::string id, std::string sede, std::string usuario, std::string clienteId,
                     std::string nombre, std::string cedula, std::string telefono, std::string mesero,
                     nlohmann::json lineas, nlohmann::json pagos, double total, double pagado, double tasa,
                     double descuento, double propina) -> Resultado<std::string> {
                if (auto v = validarEntradaVenta(app, sede, usuario, clienteId); !v)
                  return fallo(v.error().envolver("venta no guardada"));
                auto l = pos::leerItemsCarrito(lineas);
                if (!l) return fallo(l.error().envolver("venta no guardada"));
                // The page never sends an empty cart; a debt payment has its own operation.
                if (l->empty()) return fallo("venta no guardada: la venta no tiene líneas", TipoError::Validacion);
                auto p = pos::leerPagos(pagos);
                if (!p) return fallo(p.error().envolver("venta no guardada"));
                return pos::FinalizarVenta(app, std::move(id), std::move(sede), std::move(usuario),
                                           std::move(clienteId), std::move(nombre), std::move(cedula),
                                           std::move(telefono), std::move(mesero), std::move(*l), std::move(*p),
                                           total, pagado, tasa, descuento, propina);
              },
              {"id", "sede", "cajero", "cliente", "nombre", "cédula", "teléfono", "mesero", "líneas", "pagos", "total",
               "pagado", "tasa", "descuento", "propina"});
  ops.agregar("ObtenerPagosPedido", app, &pos::ObtenerPagosPedido);

  // Corrections of a finished sale under a manager's PIN, and refunds.
  ops.agregar("ActualizarPagosVentaCompleto", app, &pos::ActualizarPagosVentaCompleto);
  ops.agregar("DejarFacturaPendiente", app, &pos::DejarFacturaPendiente);
  ops.agregar("CambiarMetodoPagoVenta", app, &pos::CambiarMetodoPagoVenta);
  ops.agregar("ProcesarReembolso", app, &pos::ProcesarReembolso);

  // Sales history.
  ops.agregar("ObtenerHistorialVentas", app, &pos::ObtenerHistorialVentas);
  ops.agregar("ObtenerHistorialNube", app, &pos::ObtenerHistorialNube);
  ops.agregar("BuscarHistorialVentas", app, &pos::BuscarHistorialVentas);
  ops.agregar("ObtenerDetallesNube", app, &pos::ObtenerDetallesNube);
  ops.agregar("AbrirVentaEnWeb", app, &pos::AbrirVentaEnWeb);
}

}  // namespace tarvo
