/*
 * Holds the queue's SQL on Sync_Outbox and the rules around it. Pending rows that are due are read
 * in batches, a failure is noted with its next time, and the revivals turn paused or quarantined
 * rows back to pending. Removing an accepted row of a whole-state table also takes the older rows
 * of the same entity, with rowid as the measure of age. Rows that change a sale are recognised by
 * their entity and payload, so that they can wait while the sale is still queued.
 */
#include "sync/salida/cola.h"

#include <nlohmann/json.hpp>

#include <ctime>

#include "core/nube/destino.h"
#include "platform/registro.h"
#include "pos/cola_nube.h"

namespace tarvo::sync::salida {

namespace {

// Failed rows start again from a count of 0, quarantined ones from 2. With the default limit of 5,
// kLote still picks the latter at counts 2, 3 and 4.
constexpr const char* kRevivirFallidos =
    "UPDATE Sync_Outbox SET estado = 'pendiente', intentos = 0, proximo_intento = NULL WHERE estado = 'fallido'";
constexpr const char* kRevivirCuarentena =
    "UPDATE Sync_Outbox SET estado = 'pendiente', intentos = 2, proximo_intento = NULL WHERE estado = 'cuarentena'";
// Here the wait is respected: only rows whose time has come, or that have none, return. A time
// SQLite cannot read makes datetime() NULL and the comparison untrue, so such a row stays paused.
constexpr const char* kRevivirPausados =
    "UPDATE Sync_Outbox SET estado = 'pendiente', intentos = 2 WHERE estado = 'fallido' AND "
    "(proximo_intento IS NULL OR proximo_intento = '' OR datetime(proximo_intento) <= datetime(?))";
// The partial index on creado_en gives the order, so the pick stops at the
// limit instead of sorting the whole backlog; without statistics the
// planner would take the index on (estado, proximo_intento) and sort.
constexpr const char* kLote =
    "SELECT id, entidad, operacion, payload_json, COALESCE(intentos, 0) FROM Sync_Outbox INDEXED BY idx_outbox_orden "
    "WHERE estado = 'pendiente' "
    "AND (proximo_intento IS NULL OR proximo_intento = '' OR datetime(proximo_intento) <= datetime(?)) "
    "AND COALESCE(intentos, 0) < COALESCE(max_intentos, 5) "
    "ORDER BY creado_en ASC LIMIT ?";
// Unlike kLote, this pick ignores the attempt limit. Invoices come first because other rows may
// depend on them, then the newest rows, with the id settling ties.
constexpr const char* kRondaInmediata =
    "SELECT id, entidad, operacion, payload_json, COALESCE(intentos, 0) FROM Sync_Outbox "
    "WHERE estado = 'pendiente' "
    "AND (proximo_intento IS NULL OR proximo_intento = '' OR datetime(proximo_intento) <= datetime(?)) "
    "ORDER BY CASE WHEN entidad = 'ventas_facturas' THEN 0 ELSE 1 END, creado_en DESC, id LIMIT ?";
constexpr const char* kFilaPendiente =
    "SELECT id, entidad, operacion, payload_json, COALESCE(intentos, 0) FROM Sync_Outbox "
    "WHERE id = ? AND estado = 'pendiente'";
constexpr const char* kSigue = "SELECT 1 FROM Sync_Outbox WHERE id = ? AND estado = 'pendiente'";
constexpr const char* kBorrar = "DELETE FROM Sync_Outbox WHERE id = ?";
// Rows of one entity and id older than (or equal to) a given row, in any
// state a revival brings back: its copies by the payload's id and its
// removals by their filter. rowid follows insertion among the rows present.
constexpr const char* kSuperar =
    "DELETE FROM Sync_Outbox WHERE rowid <= ? AND estado IN ('pendiente', 'fallido', 'cuarentena') AND ("
    "(entidad = ? AND operacion = 'UPSERT' AND instr(payload_json, ?) > 0 AND json_valid(payload_json) "
    "AND json_extract(payload_json, '$.id') = ?) OR (entidad = ? AND operacion = 'DELETE'))";
// Matches the same copies and removals as kSuperar but in any state, and gives 0 when there are
// none.
constexpr const char* kUltimaDe =
    "SELECT IFNULL(MAX(rowid), 0) FROM Sync_Outbox WHERE "
    "(entidad = ? AND operacion = 'UPSERT' AND instr(payload_json, ?) > 0 AND json_valid(payload_json) "
    "AND json_extract(payload_json, '$.id') = ?) OR (entidad = ? AND operacion = 'DELETE')";
constexpr const char* kFilaDe = "SELECT rowid FROM Sync_Outbox WHERE id = ?";
constexpr const char* kAnotarFallo =
    "UPDATE Sync_Outbox SET estado = ?, intentos = ?, proximo_intento = ?, error_ultimo = ? WHERE id = ?";
// Tables whose every queued copy is the entity's whole state, so the newest
// one the cloud accepted makes every older copy or removal moot.
constexpr std::string_view kTablasDeEstado[] = {"pos_cuentas_abiertas"};
constexpr std::string_view kFiltroId = "?id=eq.";
constexpr std::string_view kPrefijoFactura = "ventas_facturas?id_pos=eq.";

// The -1 for anything that is not a hex digit lets desescapar tell a real escape from a stray
// percent sign.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The writers escape the id as a query component.
std::string desescapar(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // "A%2FB+1" becomes "A/B 1", while a percent sign without two hex digits after it, as in
    // "50%", is kept as it is.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      r.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else if (s[i] == '+') {
      r.push_back(' ');
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

// The value of a one-filter entity after its prefix, up to the next "&".
std::string valorFiltro(const std::string& entidad, std::string_view prefijo) {
  // The caller must have checked the prefix, since substr throws when the text is shorter. The cut
  // at "&" comes before decoding, so an encoded "%26" remains part of the value.
  std::string_view v = std::string_view(entidad).substr(prefijo.size());
  return desescapar(v.substr(0, v.find('&')));
}

}  // namespace

// Gives the id of the sale this row alters. An empty answer means the row alters none, or its
// payload is unreadable or lacks a text id; esperaSuVenta does not hold such a row.
std::string ventaQueCambia(const OutboxItem& f) {
  if (f.Entidad == "anular_venta_rpc" || f.Entidad == "anulacion_pos") {
    auto j = nlohmann::json::parse(f.Payload, nullptr, false);
    if (!j.is_object()) return {};
    auto it = j.find("p_id_pos");
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  if (f.Operacion == "UPDATE" && f.Entidad.starts_with(kPrefijoFactura)) return valorFiltro(f.Entidad, kPrefijoFactura);
  // A debt payment applied before its sale's document would be erased by
  // that document, which replaces the invoice's payments whole.
  if (f.Entidad == "abono_credito") {
    auto j = nlohmann::json::parse(f.Payload, nullptr, false);
    if (!j.is_object()) return {};
    auto it = j.find("pedido_id");
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  return {};
}

namespace {

// The entity of a row of a whole-state table: its copies carry the id in
// the payload, its removals in the filter.
std::optional<Entidad> entidadDe(const OutboxItem& f) {
  // No entity means that the row is removed alone, without touching older ones.
  for (std::string_view tabla : kTablasDeEstado) {
    if (f.Operacion == "UPSERT" && f.Entidad == tabla) {
      auto j = nlohmann::json::parse(f.Payload, nullptr, false);
      auto it = j.is_object() ? j.find("id") : j.end();
      // A copy without a usable id must not stand for an entity, or its acceptance could remove
      // rows that it does not replace.
      if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
      return Entidad{std::string(tabla), it->get<std::string>()};
    }
    const std::string prefijo = std::string(tabla) + std::string(kFiltroId);
    // A second filter narrows the removal to less than the whole entity, so such a row is not
    // treated as one.
    if (f.Operacion == "DELETE" && f.Entidad.starts_with(prefijo) &&
        f.Entidad.find('&', prefijo.size()) == std::string::npos) {
      std::string id = valorFiltro(f.Entidad, prefijo);
      if (id.empty()) return std::nullopt;
      return Entidad{std::string(tabla), std::move(id)};
    }
  }
  return std::nullopt;
}

}  // namespace

// Writes the same UTC form as SQLite's datetime(), which the statements above compare with.
// gmtime_r fills a local struct, so concurrent calls do not share a buffer.
std::string textoUtc(std::chrono::system_clock::time_point t) {
  const std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&s, &utc);
  char b[24];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &utc);
  return b;
}

namespace {

void avisarSiFalla(const Resultado<int64_t>& r, const char* que) {
  if (!r) logf("[SyncWorker Error] No se pudo {}: {}", que, r.error().mensaje);
}

}  // namespace

// Each failure is only logged, so the quarantined rows are still tried when the first update
// fails.
void revivirAlArrancar(bd::Pool& db) {
  avisarSiFalla(db.ejecutar(kRevivirFallidos), "revivir los items pausados");
  avisarSiFalla(db.ejecutar(kRevivirCuarentena), "revivir los items en cuarentena");
}

void revivirPausados(bd::Pool& db, const std::string& ahora) {
  avisarSiFalla(db.ejecutar(kRevivirPausados, {ahora}), "revivir los items pausados");
}

namespace {

// Serves both batch reads, so their statements must keep the same five columns in this order and
// take the time and the limit as their two parameters.
Resultado<std::vector<OutboxItem>> leerFilas(bd::Pool& db, const char* sql, const std::string& ahora, int limite) {
  std::vector<OutboxItem> lote;
  auto r = db.consultar(sql, {ahora, limite}, [&](const bd::Fila& f) {
    lote.push_back(OutboxItem{f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.entero(4)});
  });
  if (!r) return fallo(r.error());
  return lote;
}

}  // namespace

Resultado<std::vector<OutboxItem>> leerLote(bd::Pool& db, const std::string& ahora, int limite) {
  return leerFilas(db, kLote, ahora, limite);
}

Resultado<std::vector<OutboxItem>> leerRondaInmediata(bd::Pool& db, const std::string& ahora, int limite) {
  return leerFilas(db, kRondaInmediata, ahora, limite);
}

// A failed read also answers false, the same as a row that is gone.
bool sigueEnCola(bd::Pool& db, const std::string& id) {
  bool hay = false;
  (void)db.consultarFila(kSigue, {id}, [&](const bd::Fila&) { hay = true; });
  return hay;
}

Resultado<std::optional<OutboxItem>> leerFilaPendiente(bd::Pool& db, const std::string& id) {
  // A row that is absent or no longer pending is a success with no value; only a failed read is an
  // error.
  std::optional<OutboxItem> fila;
  auto r = db.consultarFila(kFilaPendiente, {id}, [&](const bd::Fila& f) {
    fila = OutboxItem{f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.entero(4)};
  });
  if (!r) return fallo(r.error());
  return fila;
}

Resultado<int64_t> lugarEnCola(bd::Pool& db, const std::string& id) {
  // Stays 0 when the id is not in the queue, and superarHasta takes a 0 as nothing to remove.
  int64_t lugar = 0;
  auto r = db.consultarFila(kFilaDe, {id}, [&](const bd::Fila& f) { lugar = f.entero(0); });
  if (!r) return fallo(r.error());
  return lugar;
}

std::optional<Entidad> entidadDeFila(const OutboxItem& fila) { return entidadDe(fila); }

namespace {

// Rebuilds the entity text of a queued removal. The SQL compares it whole, so the escaping here
// has to match what the writers queued.
std::string filtroDe(const Entidad& e) { return e.tabla + std::string(kFiltroId) + nube::escaparConsulta(e.id); }

// Takes the accepted row and every older row of its entity; all or nothing.
Resultado<void> borrarEnTransaccion(bd::Transaccion& tx, const OutboxItem& fila) {
  // With rows 5, 8 and 12 for one account, accepting 8 removes 5 and 8 and keeps 12, which carries
  // a later state. The rowid is read inside the transaction that deletes up to it.
  if (const auto e = entidadDe(fila)) {
    int64_t hasta = 0;
    auto r = tx.consultarFila(kFilaDe, {fila.ID}, [&](const bd::Fila& f) { hasta = f.entero(0); });
    if (!r) return fallo(r.error());
    if (*r) {
      // The id is passed also in its quoted JSON form, so instr can discard most other payloads
      // before json_extract has to parse them.
      auto b = tx.ejecutar(kSuperar, {hasta, e->tabla, nlohmann::json(e->id).dump(), e->id, filtroDe(*e)});
      if (!b) return fallo(b.error());
    }
  }
  // Needed for rows without an entity and for an accepted row in a state that kSuperar skips. If
  // that statement already took the row, this one deletes nothing and still succeeds.
  if (auto r = tx.ejecutar(kBorrar, {fila.ID}); !r) return fallo(r.error());
  return {};
}

Resultado<void> borrarUna(bd::Pool& db, const OutboxItem& fila) {
  auto tx = db.transaccion();
  if (!tx) return fallo(tx.error());
  if (auto r = borrarEnTransaccion(*tx, fila); !r) return r;
  // Reached only when the deletes succeeded; the earlier returns leave the transaction
  // unconfirmed.
  return tx->confirmar();
}

}  // namespace

void borrarEnviada(bd::Pool& db, const OutboxItem& fila) {
  if (auto r = borrarUna(db, fila); !r)
    logf("[SyncWorker Error] No se pudo quitar de la cola el item {} ya enviado: {}", fila.ID, r.error().mensaje);
}

void borrarEnviadas(bd::Pool& db, const std::vector<OutboxItem>& filas) {
  if (filas.empty()) return;
  // The transaction lives only inside this block, so it has ended before the fallback opens one
  // for each row.
  if (auto tx = db.transaccion()) {
    bool bien = true;
    for (const auto& f : filas)
      if (!borrarEnTransaccion(*tx, f)) {
        // One failure gives up the whole batch, which must not be confirmed in part. The loop
        // below then removes the rows separately, so a row that cannot be deleted does not keep
        // the others queued.
        bien = false;
        break;
      }
    if (bien && tx->confirmar()) return;
  }
  for (const auto& f : filas) borrarEnviada(db, f);
}

Resultado<int64_t> ultimaFilaDe(bd::Pool& db, const Entidad& e) {
  int64_t ultima = 0;
  auto r = db.consultarFila(kUltimaDe, {e.tabla, nlohmann::json(e.id).dump(), e.id, filtroDe(e)},
                            [&](const bd::Fila& f) { ultima = f.entero(0); });
  if (!r) return fallo(r.error());
  return ultima;
}

// Removes the entity's copies and removals up to a known rowid. Rows queued after that point have
// a higher one and stay.
void superarHasta(bd::Pool& db, const Entidad& e, int64_t hastaFila) {
  if (hastaFila <= 0) return;
  auto r = db.ejecutar(kSuperar, {hastaFila, e.tabla, nlohmann::json(e.id).dump(), e.id, filtroDe(e)});
  if (!r)
    logf("[SyncWorker Error] No se pudieron quitar de la cola las copias anteriores de {} {}: {}", e.tabla, e.id,
         r.error().mensaje);
}

// A false return means that the row keeps its earlier state, count and next time, so the caller
// cannot count on the delay it asked for.
bool anotarFallo(bd::Pool& db, const std::string& id, const char* estado, int64_t k, const std::string& proximo,
                 const std::string& error) {
  auto r = db.ejecutar(kAnotarFallo, {estado, k, proximo, error, id});
  if (r) return true;
  logf("[SyncWorker Error] No se pudo anotar el fallo del item {} (intento {}, {}): {}", id, k, estado,
       r.error().mensaje);
  return false;
}

bool cambiaUnaVenta(const OutboxItem& fila) { return !ventaQueCambia(fila).empty(); }

// Tells whether the row must be held because its sale is still queued. A row that changes no sale
// never waits.
bool esperaSuVenta(bd::Pool& db, const OutboxItem& fila) {
  const std::string venta = ventaQueCambia(fila);
  if (venta.empty()) return false;
  auto c = db.prestar();
  if (!c) return true;  // unknown: holding costs a round, sending could cost the change
  auto hay = pos::ventaEnCola(*c, venta);
  // A failed lookup counts as still queued, for the same reason as a missing connection.
  return !hay || *hay;
}

}  // namespace tarvo::sync::salida
