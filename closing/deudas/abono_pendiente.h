#pragma once
// Does a debt payment for this debt still wait to reach the cloud? While
// one does, the mirror neither overwrites nor settles the debt, or the
// cloud's older balance would come back over a debt the customer paid.
#include <string>
#include <string_view>

#include "core/base_datos/pool.h"

namespace tarvo::closing::deudas {

// Outbox rows of entity 'abono_credito' in any state but 'enviado' whose
// payload holds either id. Empty ids are skipped (an empty pattern would
// match every payment). A count that fails reads as one waiting: the debt
// is left alone rather than risked.
int64_t abonosPendientes(bd::Enlace& c, std::string_view id1, std::string_view id2);

// Settles the pending debt `id` ('pagado', 0) unless a payment for either
// id waits; the test and the write in one transaction, so a payment being
// recorded meanwhile keeps its debt. True when settled.
bool saldarSinAbonoPendiente(bd::Pool& db, const std::string& id, std::string_view nube, std::string_view pedido);

}  // namespace tarvo::closing::deudas
