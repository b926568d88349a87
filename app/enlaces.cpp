#include "app/enlaces.h"

#include "closing/deudas/envio_abono.h"
#include "closing/deudas/sincronizar_deudas.h"
#include "closing/servicios_closing.h"
#include "sync/bajada/servicios_bajada.h"
#include "sync/cierres/importar_cierres.h"
#include "sync/salida/despacho.h"

namespace tarvo {

void enlazarSubsistemas(App& app) {
  // A full inward pull mirrors the branch's pending cloud debts.
  sync::bajada::serviciosBajada(app).sincronizarDeudasNubeSede = &closing::deudas::sincronizarDeudasNubeSede;
  // The closing history's refresh imports the branch's closings.
  closing::serviciosClosing(app).sincronizarCierresNubeSede = &sync::cierres::sincronizarCierresNubeSede;
  // The outbox sends the debt payments still pending (rule 2).
  sync::salida::emisoresSalida(app).abonoCredito = [](App&, const sync::salida::OutboxItem& f, const nlohmann::json&,
                                                      http::Cliente& c, const std::string& url,
                                                      const std::string& clave, std::string& token) {
    return closing::deudas::enviarAbonoCreditoNube(c, url, clave, token, f.Payload);
  };
}

}  // namespace tarvo
