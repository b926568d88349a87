#pragma once
// The outbox statements the worker (and the immediate flush) run. Times are
// UTC in SQLite's form, "YYYY-MM-DD HH:MM:SS", bound as values: the caller's
// clock decides what "now" is.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"
#include "sync/salida/fila.h"

namespace tarvo::sync::salida {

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
// The row's place in the outbox (in whatever state), 0 once it has gone.
Resultado<int64_t> lugarEnCola(bd::Pool& db, const std::string& id);

// An entity of a table whose queued rows each carry its whole state (an
// open account): of its rows, the newest the cloud accepted supersedes every
// older copy and removal, whichever path sent it.
struct Entidad {
  std::string tabla, id;
};
// The entity a row carries the state of, if it is such a row.
std::optional<Entidad> entidadDeFila(const OutboxItem& fila);

// Accepted: the row goes, and with it every older row of its entity, which
// would otherwise reach the cloud after it (a table shown open again). A
// failure is logged; the row is then sent again, which its key makes
// harmless.
void borrarEnviada(bd::Pool& db, const OutboxItem& fila);
// The same for several accepted rows, in one commit (each on its own if
// that commit fails).
void borrarEnviadas(bd::Pool& db, const std::vector<OutboxItem>& filas);

// For a direct send (the live copy or removal of an account): the newest row
// of the entity queued so far, read before the state is read and sent; once
// the cloud accepted it, superarHasta drops the rows up to that mark. Rows
// queued meanwhile are newer and stay.
Resultado<int64_t> ultimaFilaDe(bd::Pool& db, const Entidad& e);
void superarHasta(bd::Pool& db, const Entidad& e, int64_t hastaFila);

// A failed try: `estado` (pendiente, fallido or cuarentena), the attempt k,
// the next time and the (redacted) error text. False (and logged) when the
// note could not be written.
bool anotarFallo(bd::Pool& db, const std::string& id, const char* estado, int64_t k, const std::string& proximo,
                 const std::string& error);

// A change to a sale (its void, its note, a payment correction, a debt
// payment) that must wait while the sale's own row has not gone: in the
// cloud it would find no invoice, or be replaced by the sale's retry. Held
// rows are not tried and count no attempt.
bool esperaSuVenta(bd::Pool& db, const OutboxItem& fila);
// Whether the row is such a change (esperaSuVenta then reads the queue).
bool cambiaUnaVenta(const OutboxItem& fila);
// The id of the sale the row changes, as the till wrote it; "" for none.
std::string ventaQueCambia(const OutboxItem& fila);

// The pending row with this id, if it is still there.
Resultado<std::optional<OutboxItem>> leerFilaPendiente(bd::Pool& db, const std::string& id);

}  // namespace tarvo::sync::salida
