#pragma once
// The cloud's refusal of a second open account on a table still open there
// (its unique index of one open account per table).
#include <string>

#include "sync/salida/fila.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

// The worker's test: the index's name, or a unique violation on the table.
bool mesaYaAbierta(const std::string& error);

// The row goes, the account stays whole at the till; the cashier is told
// which table the cloud refused.
void avisarMesaYaAbierta(App& app, const OutboxItem& fila);

}  // namespace tarvo::sync::salida
