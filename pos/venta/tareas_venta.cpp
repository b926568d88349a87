/*
 * Runs the follow-up of a stored sale: taking the account's live copy out of the cloud and getting
 * unsent lines to the kitchen. Three functions only launch a named task on the App and return;
 * despacharCocina does the kitchen work itself, on whichever task calls it. Failures of printing,
 * marking or the screens are logged and go no further.
 */
#include "pos/venta/tareas_venta.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/servicios_pos.h"

namespace tarvo::pos {

namespace {

// Goes by order, so it covers each unsent line of it; NULL counts as unsent.
constexpr std::string_view kMarcarEnviadas =
    "UPDATE Detalles_Pedido SET impreso_cocina = 1 WHERE pedido_id = ? AND (impreso_cocina = 0 OR impreso_cocina "
    "IS NULL)";

void enviarPantallas(App& app, const std::string& pedidoId, const std::vector<ItemCarrito>& lineas,
                     const std::string& mesa, const std::string& mesero) {
  if (auto r = serviciosPos(app).EnviarComandaDirectaKDS(app, pedidoId, lineas, mesa, mesero); !r)
    logf("[KDS] Error enviando venta {} a pantallas de cocina: {}", pedidoId, r.error().mensaje);
}

}  // namespace

void quitarCuentaEnVivo(App& app, const std::string& pedidoId, const std::string& nombre) {
  // The strings are captured by copy because the caller's may be gone when the task runs; `app` is
  // held by reference and must outlive its tasks.
  app.tareas().lanzar("cuenta en vivo de venta", [&app, pedidoId, nombre](const SenalParada&) {
    serviciosPos(app).eliminarCuentaAbiertaEnVivo(app, pedidoId, nombre);
  });
}

void enviarACocina(App& app, const std::string& pedidoId, std::vector<ItemCarrito> lineas, const std::string& mesa,
                   const std::string& mesero) {
  app.tareas().lanzar("cocina de venta",
                      [&app, pedidoId, lineas = std::move(lineas), mesa, mesero](const SenalParada&) {
                        despacharCocina(app, pedidoId, lineas, mesa, mesero);
                      });
}

bool imprimeCocina(App& app) {
  ServiciosPos& s = serviciosPos(app);
  // A failed settings read counts as default settings, and a name of blanks as no printer.
  // Stations are looked up only when no printer is named.
  const std::string impresora = recortar(s.GetPrinterConfig(app).value_or(AjustesImpresion{}).impresora_cocina);
  return !impresora.empty() || s.tieneEstacionesFisicasActivas(app);
}

void enviarAPantallasCocina(App& app, const std::string& pedidoId, std::vector<ItemCarrito> lineas,
                            const std::string& mesa, const std::string& mesero) {
  app.tareas().lanzar("pantallas de cocina de venta",
                      [&app, pedidoId, lineas = std::move(lineas), mesa, mesero](const SenalParada&) {
                        enviarPantallas(app, pedidoId, lineas, mesa, mesero);
                      });
}

void despacharCocina(App& app, const std::string& pedidoId, const std::vector<ItemCarrito>& lineas,
                     const std::string& mesa, const std::string& mesero) {
  if (auto r = serviciosPos(app).imprimirComandaRawRondaCopiasInterna(app, pedidoId, lineas, mesa, 0, mesero, 0, false);
      !r)
    logf("[Cocina] Error imprimiendo comanda del pedido {}: {}", pedidoId, r.error().mensaje);
  // Runs after a failed print too. Without a database the marking is skipped, and the screens
  // still get the lines.
  if (auto db = app.db()) {
    if (auto r = db->ejecutar(kMarcarEnviadas, {pedidoId}); !r)
      logf("[Cocina] No se pudieron marcar enviadas las líneas del pedido {}: {}", pedidoId, r.error().mensaje);
  }
  enviarPantallas(app, pedidoId, lineas, mesa, mesero);
}

}  // namespace tarvo::pos
