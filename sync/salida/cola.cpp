#include "sync/salida/cola.h"

#include <nlohmann/json.hpp>

#include <ctime>

namespace tarvo::salida {

namespace {

constexpr const char* kRevivirFallidos =
    "UPDATE Sync_Outbox SET estado = 'pendiente', intentos = 0, proximo_intento = NULL WHERE estado = 'fallido'";
constexpr const char* kRevivirCuarentena =
    "UPDATE Sync_Outbox SET estado = 'pendiente', intentos = 2, proximo_intento = NULL WHERE estado = 'cuarentena'";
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
constexpr const char* kRondaInmediata =
    "SELECT id, entidad, operacion, payload_json, COALESCE(intentos, 0) FROM Sync_Outbox "
    "WHERE estado = 'pendiente' "
    "AND (proximo_intento IS NULL OR proximo_intento = '' OR datetime(proximo_intento) <= datetime(?)) "
    "ORDER BY CASE WHEN entidad = 'ventas_facturas' THEN 0 ELSE 1 END, creado_en DESC, id LIMIT ?";
constexpr const char* kSigue = "SELECT 1 FROM Sync_Outbox WHERE id = ? AND estado = 'pendiente'";
constexpr const char* kBorrar = "DELETE FROM Sync_Outbox WHERE id = ?";
// Every copy still to be sent, in any state a revival brings back.
constexpr const char* kBorrarCopias =
    "DELETE FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas' AND operacion = 'UPSERT' "
    "AND estado IN ('pendiente', 'fallido', 'cuarentena') AND instr(payload_json, ?) > 0 "
    "AND datetime(creado_en) <= (SELECT datetime(creado_en) FROM Sync_Outbox WHERE id = ?)";
constexpr const char* kAnotarFallo =
    "UPDATE Sync_Outbox SET estado = ?, intentos = ?, proximo_intento = ?, error_ultimo = ? WHERE id = ?";
constexpr const char* kVentaEnCola =
    "SELECT 1 FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND estado IN ('pendiente', 'fallido') "
    "AND instr(payload_json, ?) > 0 AND json_valid(payload_json) "
    "AND json_extract(payload_json, '$.factura.id_pos') = ? LIMIT 1";

constexpr std::string_view kPrefijoRemocion = "pos_cuentas_abiertas?id=eq.";
constexpr std::string_view kPrefijoFactura = "ventas_facturas?id_pos=eq.";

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
  std::string_view v = std::string_view(entidad).substr(prefijo.size());
  return desescapar(v.substr(0, v.find('&')));
}

// The sale a row changes, or "" when it changes none.
std::string ventaQueCambia(const OutboxItem& f) {
  if (f.Entidad == "anular_venta_rpc" || f.Entidad == "anulacion_pos") {
    auto j = nlohmann::json::parse(f.Payload, nullptr, false);
    if (!j.is_object()) return {};
    auto it = j.find("p_id_pos");
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  if (f.Operacion == "UPDATE" && f.Entidad.starts_with(kPrefijoFactura)) return valorFiltro(f.Entidad, kPrefijoFactura);
  return {};
}

}  // namespace

std::string textoUtc(std::chrono::system_clock::time_point t) {
  const std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&s, &utc);
  char b[24];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &utc);
  return b;
}

void revivirAlArrancar(bd::Pool& db) {
  (void)db.ejecutar(kRevivirFallidos);
  (void)db.ejecutar(kRevivirCuarentena);
}

void revivirPausados(bd::Pool& db, const std::string& ahora) { (void)db.ejecutar(kRevivirPausados, {ahora}); }

namespace {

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

bool sigueEnCola(bd::Pool& db, const std::string& id) {
  bool hay = false;
  (void)db.consultarFila(kSigue, {id}, [&](const bd::Fila&) { hay = true; });
  return hay;
}

namespace {

// The account an accepted removal names, "" for any other row.
std::string cuentaRemovida(const OutboxItem& fila) {
  if (fila.Operacion != "DELETE" || !fila.Entidad.starts_with(kPrefijoRemocion)) return {};
  return valorFiltro(fila.Entidad, kPrefijoRemocion);
}

void borrarEnTransaccion(bd::Transaccion& tx, const OutboxItem& fila) {
  if (const std::string id = cuentaRemovida(fila); !id.empty())
    (void)tx.ejecutar(kBorrarCopias, {nlohmann::json(id).dump(), fila.ID});
  (void)tx.ejecutar(kBorrar, {fila.ID});
}

}  // namespace

void borrarEnviada(bd::Pool& db, const OutboxItem& fila) {
  if (!cuentaRemovida(fila).empty()) {
    auto tx = db.transaccion();
    if (tx) {
      borrarEnTransaccion(*tx, fila);
      if (tx->confirmar()) return;
    }
  }
  (void)db.ejecutar(kBorrar, {fila.ID});
}

void borrarEnviadas(bd::Pool& db, const std::vector<OutboxItem>& filas) {
  if (filas.empty()) return;
  if (auto tx = db.transaccion()) {
    for (const auto& f : filas) borrarEnTransaccion(*tx, f);
    if (tx->confirmar()) return;
  }
  for (const auto& f : filas) borrarEnviada(db, f);
}

void anotarFallo(bd::Pool& db, const std::string& id, const char* estado, int64_t k, const std::string& proximo,
                 const std::string& error) {
  (void)db.ejecutar(kAnotarFallo, {estado, k, proximo, error, id});
}

bool cambiaUnaVenta(const OutboxItem& fila) { return !ventaQueCambia(fila).empty(); }

bool esperaSuVenta(bd::Pool& db, const OutboxItem& fila) {
  const std::string venta = ventaQueCambia(fila);
  if (venta.empty()) return false;
  bool hay = false;
  (void)db.consultarFila(kVentaEnCola, {nlohmann::json(venta).dump(), venta},
                         [&](const bd::Fila&) { hay = true; });
  return hay;
}

}  // namespace tarvo::salida
