// Open accounts and stations: the whole surface towards the page.
#include "orders/operaciones.h"

#include "core/validacion/conocidos.h"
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

namespace {

// The names follow the argument order of the account saves. "sede" stands second, the position
// conSedePropia checks.
const puente::Requeridos kArgumentosCuenta{"id", "sede", "cajero", "cliente", "nombre", "cédula", "teléfono", "mesero", "líneas",
                                 "total", "propina"};

// The page's saves of an account: its branch (the second argument) must be
// the till's own.
template <class R, class... A>
auto conSedePropia(App& app, R (*fn)(App&, std::string, std::string, A...)) {
  // The function pointer is copied but app is held by reference, so app must outlive the
  // registered operations. A... is deduced from the pointer, which gives the wrapper concrete
  // parameter types instead of a generic signature.
  return [&app, fn](std::string id, std::string sede, A... a) -> R {
    // Runs before the save and while sede is still intact; it is moved only afterwards. A refused
    // branch returns here and nothing of the account is written.
    if (auto v = exigirSedePropia(app, sede); !v) return fallo(v.error());
    return fn(app, std::move(id), std::move(sede), std::move(a)...);
  };
}

}  // namespace

// Each string is the name the page calls, so renaming one breaks its callers even though the code
// still compiles. Functions registered with app directly take it as their first parameter, and the
// page supplies the rest.
void registrarOperacionesOrders(puente::RegistroOperaciones& ops, App& app) {
  // Open accounts: saving rounds, reading them back, printing them again.
  auto conCopias = kArgumentosCuenta;
  // Added to a copy, at the end, because the other two saves use the shared list without a copies
  // argument.
  conCopias.push_back("copias");
  ops.agregar("GuardarComandaAbiertaConCopias", conSedePropia(app, &orders::GuardarComandaAbiertaConCopias),
              std::move(conCopias));
  ops.agregar("GuardarComandaAbierta", conSedePropia(app, &orders::GuardarComandaAbierta), kArgumentosCuenta);
  ops.agregar("GuardarComandaSinImprimir", conSedePropia(app, &orders::GuardarComandaSinImprimir), kArgumentosCuenta);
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
  // The names are listed in parameter order after app; swapping them would mislabel the arguments.
  ops.agregar("GuardarNotaPedido", app, &orders::GuardarNotaPedido, {"pedido", "nota"});
  ops.agregar(
      "AnularComanda",
      [&app](std::string pedido, std::string usuario, std::string aprobacion) -> Resultado<void> {
        // The user check comes first and its failure is returned unchanged, so a rejected user
        // never reaches the void. The strings are moved only after it passes.
        if (auto v = exigirUsuario(app, usuario, "Cajero"); !v) return v;
        return orders::AnularComanda(app, std::move(pedido), std::move(usuario), std::move(aprobacion));
      },
      {"pedido", "usuario", "aprobación"});
  ops.agregar("AnularMesa", app, &orders::AnularMesa);

  // Print stations and what is routed to them.
  ops.agregar("GetEstacionesImpresion", app, &orders::GetEstacionesImpresion);
  ops.agregar("SaveEstacionImpresion", app, &orders::SaveEstacionImpresion);
  ops.agregar("DeleteEstacionImpresion", app, &orders::DeleteEstacionImpresion);
  // With an empty station this also clears the category's own-ticket mark, unlike the batch
  // operation two lines below, which leaves the mark as it was. The two are not interchangeable
  // for unrouting.
  ops.agregar("AsignarEstacionACategoria", app, &orders::AsignarEstacionACategoria);
  ops.agregar("SetCategoriaSeparaComanda", app, &orders::SetCategoriaSeparaComanda);
  ops.agregar("AsignarEstacionesCategorias", app, &orders::AsignarEstacionesCategorias);
  ops.agregar("AsignarEstacionAProducto", app, &orders::AsignarEstacionAProducto);
  ops.agregar("GetCategoriasParaEstaciones", app, &orders::GetCategoriasParaEstaciones);
  // Takes a category id, or blank text for all active products.
  ops.agregar("GetProductosParaEstaciones", app, &orders::GetProductosParaEstaciones);
  // Takes only the station's id: printer, type and font scale come from the saved station, so
  // unsaved edits on the page are not tested.
  ops.agregar("TestImpresoraEstacion", app, &orders::TestImpresoraEstacion);

  // Kitchen display screens through the cloud.
  ops.agregar("GetPantallasDigitales", app, &orders::GetPantallasDigitales);
  // The station test calls this same function for a screen, so a change to its parameters has to
  // be carried into prueba.cpp too.
  ops.agregar("EnviarComandaPantallaDigital", app, &orders::EnviarComandaPantallaDigital);
  ops.agregar("EnviarComandaDirectaKDS", app, &orders::EnviarComandaDirectaKDS);
}

}  // namespace tarvo
