/*
 * Gives a default to each slot that the header leaves empty, so callers can invoke them without a
 * test; calling an empty std::function would throw. The defaults fall in two groups: printer
 * settings and printed documents return an error the caller can show, while the kitchen and cloud
 * slots report success or do nothing, so a sale goes on without them. A later assignment to a slot
 * simply replaces its default.
 */
#include "pos/servicios_pos.h"

#include "core/app/app.h"
#include "core/nube/destino.h"
#include "platform/registro.h"

namespace tarvo::pos {

namespace {

Error sinImpresion() {
  return Error{"la impresión no está incluida en esta versión del programa", TipoError::General};
}

}  // namespace

ServiciosPos::ServiciosPos() {
  // Until printing fills them: an empty printer name fails as the real
  // sender does; anything else says printing is missing.
  GetPrinterConfig = [](App&) -> Resultado<AjustesImpresion> { return fallo(sinImpresion()); };
  ImprimirRaw = [](App&, const std::string& impresora, std::string_view) -> Resultado<void> {
    if (impresora.empty()) return fallo("no hay impresora configurada", TipoError::Validacion);
    return fallo(sinImpresion());
  };
  ImprimirReciboRaw = [](App&, const Recibo&, const ConfigLocal&) -> Resultado<void> { return fallo(sinImpresion()); };
  ImprimirPrecuentaRaw = [](App&, const Precuenta&, const ConfigLocal&) -> Resultado<void> {
    return fallo(sinImpresion());
  };

  // Until orders/ and waiter/ fill them: no stations, nothing sent.
  tieneEstacionesFisicasActivas = [](App&) { return false; };
  // Returns success on purpose: an error would tell the caller that the kitchen round failed. The
  // log line, with the order id and the number of lines, is the only trace.
  imprimirComandaRawRondaCopiasInterna = [](App&, const std::string& pedidoId, const std::vector<ItemCarrito>& lineas,
                                            const std::string&, int64_t, const std::string&, int,
                                            bool) -> Resultado<void> {
    logf("[Cocina] Impresión de comanda no disponible: el pedido {} no se imprimió (líneas: {})", pedidoId,
         lineas.size());
    return {};
  };
  EnviarComandaDirectaKDS = [](App&, const std::string& pedidoId, const std::vector<ItemCarrito>& lineas,
                               const std::string&, const std::string&) -> Resultado<void> {
    logf("[KDS] Pantallas de cocina no disponibles: el pedido {} no se envió (líneas: {})", pedidoId, lineas.size());
    return {};
  };
  eliminarCuentaAbiertaEnVivo = [](App&, const std::string&, const std::string&) {};
  sincronizarCuentaAbiertaEnVivo = [](App&, const std::string&) {};
  enviarDeCola = [](App&, const std::string&) {};
}

ServiciosPos& serviciosPos(App& app) { return app.estado<ServiciosPos>(); }

std::string entidadCuentaAbierta(std::string_view pedidoId) {
  // The text serves as a key as well as a request path, so queueing and dropping must build it
  // identically: id "abc-1" gives "pos_cuentas_abiertas?id=eq.abc-1".
  return "pos_cuentas_abiertas?id=eq." + nube::escaparConsulta(pedidoId);
}

}  // namespace tarvo::pos
