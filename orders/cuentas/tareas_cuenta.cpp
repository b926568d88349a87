#include "core/app/app.h"
#include "orders/cancelaciones/despacho_cancelacion.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "platform/registro.h"
#include "pos/servicios_pos.h"

namespace tarvo::orders {

void lanzarTareasCuenta(App& app, TareasCuenta t) {
  if (!t.cancelacion.lineas.empty()) {
    app.tareas().lanzar("cancelación de comanda", [&app, c = std::move(t.cancelacion)](const SenalParada&) {
      if (auto r = despachoCancelacion(app).imprimir(app, c.pedidoId, c.lineas, c.mesa, false, c.mesero); !r)
        logf("[Impresion Cocina] ERROR imprimiendo cancelación: {}", r.error().mensaje);
    });
  }
  app.tareas().lanzar("cuenta abierta en vivo", [&app, id = t.pedidoId](const SenalParada&) {
    pos::serviciosPos(app).sincronizarCuentaAbiertaEnVivo(app, id);
  });
  if (t.ronda.empty()) return;
  app.tareas().lanzar("ronda de cocina", [&app, t = std::move(t)](const SenalParada&) {
    auto r = pos::serviciosPos(app).imprimirComandaRawRondaCopiasInterna(app, t.pedidoId, t.ronda, t.mesa,
                                                                        t.numeroRonda, t.mesero, t.copias,
                                                                        t.sinPantallas);
    if (r) return;
    logf("[Impresion Cocina] ERROR imprimiendo comanda: {}", r.error().mensaje);
    app.emitir("error_impresion", "Error al imprimir comanda en cocina: " + r.error().mensaje);
  });
}

}  // namespace tarvo::orders
