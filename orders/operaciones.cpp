// Open accounts and stations: the whole surface towards the page.
#include "orders/operaciones.h"

#include "orders/anulacion/anular_comanda.h"
#include "orders/cancelaciones/cancelar_item.h"
#include "orders/cocina/despacho_cocina.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "orders/cuentas/impresion_cuenta.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "orders/estaciones/estaciones.h"
#include "orders/estaciones/prueba.h"
#include "orders/estaciones/rutas.h"
#include "orders/liberacion/liberar_mesa.h"
#include "orders/meseros/meseros.h"
#include "orders/notas/nota_pedido.h"
#include "orders/pantallas/envio_comanda.h"
#include "orders/pantallas/pantallas.h"

namespace tarvo {

void registrarOperacionesOrders(puente::RegistroOperaciones& ops, App& app) {
  // Open accounts: saving rounds, reading them back, printing them again.
  ops.agregar("GuardarComandaAbiertaConCopias", app, &orders::GuardarComandaAbiertaConCopias);
  ops.agregar("GuardarComandaAbierta", app, &orders::GuardarComandaAbierta);
  ops.agregar("GuardarComandaSinImprimir", app, &orders::GuardarComandaSinImprimir);
  ops.agregar("ObtenerCuentasAbiertas", app, &orders::ObtenerCuentasAbiertas);
  ops.agregar("ObtenerDetallesPedido", app, &orders::ObtenerDetallesPedido);
  ops.agregar("ReimprimirComandaMesa", app, &orders::ReimprimirComandaMesa);
  ops.agregar("ImprimirPrecuentaMesa", app, &orders::ImprimirPrecuentaMesa);

  // Kitchen rounds and cancellations, printed on their stations.
  ops.agregar("ImprimirComandaRaw", app, &orders::ImprimirComandaRaw);
  ops.agregar("ImprimirComandaRawRonda", app, &orders::ImprimirComandaRawRonda);
  ops.agregar("ImprimirComandaRawRondaCopias", app, &orders::ImprimirComandaRawRondaCopias);
  ops.agregar("ImprimirComandaCancelacion", app, &orders::ImprimirComandaCancelacion);

  // The till's own waiters.
  ops.agregar("ObtenerMeseros", app, &orders::ObtenerMeseros);
  ops.agregar("CrearMesero", app, &orders::CrearMesero);
  ops.agregar("EliminarMesero", app, &orders::EliminarMesero);

  // Ending or shrinking an account: release, one line cancelled, the note, the void.
  ops.agregar("LiberarMesaPagada", app, &orders::LiberarMesaPagada);
  ops.agregar("CancelarItemComanda", app, &orders::CancelarItemComanda);
  ops.agregar("GuardarNotaPedido", app, &orders::GuardarNotaPedido);
  ops.agregar("AnularComanda", app, &orders::AnularComanda);
  ops.agregar("AnularMesa", app, &orders::AnularMesa);

  // Print stations and what is routed to them.
  ops.agregar("GetEstacionesImpresion", app, &orders::GetEstacionesImpresion);
  ops.agregar("SaveEstacionImpresion", app, &orders::SaveEstacionImpresion);
  ops.agregar("DeleteEstacionImpresion", app, &orders::DeleteEstacionImpresion);
  ops.agregar("AsignarEstacionACategoria", app, &orders::AsignarEstacionACategoria);
  ops.agregar("SetCategoriaSeparaComanda", app, &orders::SetCategoriaSeparaComanda);
  ops.agregar("AsignarEstacionesCategorias", app, &orders::AsignarEstacionesCategorias);
  ops.agregar("AsignarEstacionAProducto", app, &orders::AsignarEstacionAProducto);
  ops.agregar("GetCategoriasParaEstaciones", app, &orders::GetCategoriasParaEstaciones);
  ops.agregar("GetProductosParaEstaciones", app, &orders::GetProductosParaEstaciones);
  ops.agregar("TestImpresoraEstacion", app, &orders::TestImpresoraEstacion);

  // Kitchen display screens through the cloud.
  ops.agregar("GetPantallasDigitales", app, &orders::GetPantallasDigitales);
  ops.agregar("EnviarComandaPantallaDigital", app, &orders::EnviarComandaPantallaDigital);
  ops.agregar("EnviarComandaDirectaKDS", app, &orders::EnviarComandaDirectaKDS);
}

}  // namespace tarvo
