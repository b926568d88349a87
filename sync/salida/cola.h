#pragma once
// The outbox statements the worker (and the immediate flush) run. Times are
// UTC in SQLite's form, "YYYY-MM-DD HH:MM:SS", bound as values: the caller's
// clock decides what "now" is.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"
#include "sync/salida/fila.h"

namespace tarvo::salida {

std::string textoUtc(std::chrono::system_clock::time_point t);

// Start of a worker: paused rows start afresh, quarantined ones get two more tries.
void revivirAlArrancar(bd::Pool& db);
// Paused rows whose pause has ended get two more tries.
void revivirPausados(bd::Pool& db, const std::string& ahora);

// Due pending rows below their attempt limit, oldest first.
Resultado<std::vector<OutboxItem>> leerLote(bd::Pool& db, const std::string& ahora, int limite);

// The immediate flush's pick: due pending rows whatever their attempts,
// sales first, each group newest first.
Resultado<std::vector<OutboxItem>> leerRondaInmediata(bd::Pool& db, const std::string& ahora, int limite);

// Still pending: a row read with a round may have gone meanwhile (a removal
// took it with it, or the worker sent it).
bool sigueEnCola(bd::Pool& db, const std::string& id);

// Accepted: the row goes. An open account's removal also takes the account's
// copies queued no later than itself, which would otherwise reach the cloud
// after it and show the table open again.
void borrarEnviada(bd::Pool& db, const OutboxItem& fila);
// The same for several accepted rows, in one commit (each on its own if
// that commit fails).
void borrarEnviadas(bd::Pool& db, const std::vector<OutboxItem>& filas);

// A failed try: `estado` (pendiente, fallido or cuarentena), the attempt k,
// the next time and the (redacted) error text.
void anotarFallo(bd::Pool& db, const std::string& id, const char* estado, int64_t k, const std::string& proximo,
                 const std::string& error);

// A change to a sale (its void, its note, a payment correction) that must
// wait while the sale's own row has not gone: in the cloud it would find no
// invoice and be lost. Held rows are not tried and count no attempt.
bool esperaSuVenta(bd::Pool& db, const OutboxItem& fila);
// Whether the row is such a change (esperaSuVenta then reads the queue).
bool cambiaUnaVenta(const OutboxItem& fila);

}  // namespace tarvo::salida
