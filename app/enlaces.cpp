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
  serviciosBajada(app).sincronizarDeudasNubeSede = &deudas::sincronizarDeudasNubeSede;
  // The closing history's refresh imports the branch's closings.
  serviciosClosing(app).sincronizarCierresNubeSede = &cierres::sincronizarCierresNubeSede;
  // The outbox sends the debt payments still pending (rule 2).
  salida::emisoresSalida(app).abonoCredito = [](App&, const salida::OutboxItem& f, const nlohmann::json&,
                                                http::Cliente& c, const std::string& url, const std::string& clave,
                                                std::string& token) {
    return deudas::enviarAbonoCreditoNube(c, url, clave, token, f.Payload);
  };
}

}  // namespace tarvo
