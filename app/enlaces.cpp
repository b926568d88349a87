#include "app/enlaces.h"

#include "closing/deudas/sincronizar_deudas.h"
#include "sync/bajada/servicios_bajada.h"

namespace tarvo {

void enlazarSubsistemas(App& app) {
  // A full inward pull mirrors the branch's pending cloud debts.
  serviciosBajada(app).sincronizarDeudasNubeSede = &deudas::sincronizarDeudasNubeSede;
}

}  // namespace tarvo
