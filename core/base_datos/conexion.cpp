#include "core/base_datos/conexion.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "platform/registro.h"

namespace tarvo::bd {

std::string Fila::texto(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
  if (!p) return {};
  return std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, col)));
}
std::string_view Fila::vista(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
  if (!p) return {};
  return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s_, col)));
}
int64_t Fila::entero(int col) const { return sqlite3_column_int64(s_, col); }
double Fila::real(int col) const { return sqlite3_column_double(s_, col); }
bool Fila::logico(int col) const { return sqlite3_column_int64(s_, col) != 0; }
bool Fila::esNulo(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
int Fila::columnas() const { return sqlite3_column_count(s_); }

namespace detalle {

namespace {

// Enough for every statement a subsystem runs repeatedly; one-off texts
// (migrations) only pass through.
constexpr size_t kMaxCacheadas = 64;

constexpr const char* kPragmasArchivo[] = {
    // The time-out first, so that switching the journal waits instead of failing.
    "PRAGMA busy_timeout = 10000",
    "PRAGMA foreign_keys = ON",
    "PRAGMA journal_mode = WAL",
    "PRAGMA synchronous = NORMAL",
};
constexpr const char* kPragmasMemoria[] = {
    "PRAGMA busy_timeout = 10000",
    "PRAGMA foreign_keys = ON",
};

}  // namespace

// Returns the statement to the cache, reset and unbound, on every path
// (including a callback that throws).
class Conexion::Uso {
 public:
  Uso(Conexion* c, sqlite3_stmt* s, Cacheada* entrada) : c_(c), s_(s), entrada_(entrada) {}
  Uso(Uso&& o) noexcept : c_(o.c_), s_(o.s_), entrada_(o.entrada_) { o.s_ = nullptr; }
  Uso& operator=(Uso&&) = delete;
  ~Uso() {
    if (!s_) return;
    if (entrada_) {
      // Bindings stay (they may point at freed text) but are never read:
      // every use binds every parameter again before stepping.
      sqlite3_reset(s_);
      entrada_->enUso = false;
    } else {
      sqlite3_finalize(s_);
    }
  }
  sqlite3_stmt* get() const { return s_; }

 private:
  [[maybe_unused]] Conexion* c_;
  sqlite3_stmt* s_;
  Cacheada* entrada_;
};

Resultado<std::unique_ptr<Conexion>> Conexion::abrir(const std::string& dsn, bool memoria) {
  sqlite3* c = nullptr;
  // A connection is used by its lease holder alone (the pool hands it to one
  // task at a time), so SQLite's own per-call lock would only be paid, never
  // needed: every column read of every row took and released it.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(dsn.c_str(), &c, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string m = c ? sqlite3_errmsg(c) : sqlite3_errstr(rc);
    sqlite3_close_v2(c);
    return fallo(m, TipoError::BaseDatos);
  }
  sqlite3_extended_result_codes(c, 1);
  std::unique_ptr<Conexion> con(new Conexion(c));

  std::span<const char* const> pragmas = memoria ? std::span<const char* const>(kPragmasMemoria)
                                                 : std::span<const char* const>(kPragmasArchivo);
  for (const char* p : pragmas) {
    // journal_mode answers with a row; a read-only file answers with an error.
    auto r = con->consultar(p, {}, [](const Fila&) {}, false);
    if (!r) logf("Advertencia configurando PRAGMAs: {}", r.error().mensaje);
  }
  return con;
}

Conexion::~Conexion() {
  vaciarCache();
  for (auto& [sql, e] : cache_) sqlite3_finalize(e.s);  // only entries still in use remain
  cache_.clear();
  if (int rc = sqlite3_close_v2(c_); rc != SQLITE_OK) logf("[DB] Error cerrando conexión: {}", sqlite3_errstr(rc));
}

void Conexion::vaciarCache() {
  ultima_ = nullptr;
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.enUso) {
      ++it;
      continue;
    }
    sqlite3_finalize(it->second.s);
    it = cache_.erase(it);
  }
}

Error Conexion::errorSqlite(std::string_view contexto) const {
  return Error{fmt::format("{}: {}", contexto, sqlite3_errmsg(c_)), TipoError::BaseDatos};
}

Resultado<Conexion::Uso> Conexion::tomar(std::string_view sql) {
  // Loops run the same text again and again: try the last one before hashing.
  if (ultima_ && !ultima_->second.enUso && ultima_->first == sql) {
    ultima_->second.enUso = true;
    return Uso(this, ultima_->second.s, &ultima_->second);
  }
  auto it = cache_.find(sql);
  if (it != cache_.end() && !it->second.enUso) {
    it->second.enUso = true;
    ultima_ = &*it;
    return Uso(this, it->second.s, &it->second);
  }
  sqlite3_stmt* s = nullptr;
  const char* resto = nullptr;
  if (sqlite3_prepare_v2(c_, sql.data(), static_cast<int>(sql.size()), &s, &resto) != SQLITE_OK)
    return fallo(errorSqlite("error preparando consulta"));
  if (!s) return fallo("error preparando consulta: texto vacío", TipoError::BaseDatos);
  // Trailing statements would be silently dropped: refuse them.
  for (const char* p = resto; p && p < sql.data() + sql.size(); ++p) {
    if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
      sqlite3_finalize(s);
      return fallo("error preparando consulta: hay más de una sentencia", TipoError::BaseDatos);
    }
  }
  if (it != cache_.end()) return Uso(this, s, nullptr);  // same text already running (re-entry)
  if (cache_.size() >= kMaxCacheadas) vaciarCache();
  if (cache_.size() >= kMaxCacheadas) return Uso(this, s, nullptr);
  auto [nuevo, _] = cache_.emplace(std::string(sql), Cacheada{s, true});
  ultima_ = &*nuevo;
  return Uso(this, s, &nuevo->second);
}

Resultado<void> Conexion::vincular(sqlite3_stmt* s, std::span<const Valor> args) {
  const int esperados = sqlite3_bind_parameter_count(s);
  if (esperados != static_cast<int>(args.size()))
    return fallo(fmt::format("error vinculando parámetros: la consulta espera {} y recibió {}", esperados, args.size()),
                 TipoError::BaseDatos);
  for (size_t i = 0; i < args.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    // The values outlive the step: no copy needed, and the bindings are
    // cleared before the statement goes back to the cache.
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) return sqlite3_bind_null(s, n);
          else if constexpr (std::is_same_v<T, int64_t>) return sqlite3_bind_int64(s, n, v);
          else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(s, n, v);
          else return sqlite3_bind_text64(s, n, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
        },
        args[i].dato());
    if (rc != SQLITE_OK) return fallo(errorSqlite(fmt::format("error vinculando parámetro {}", n)));
  }
  return {};
}

Resultado<int64_t> Conexion::ejecutar(std::string_view sql, std::span<const Valor> args) {
  auto uso = tomar(sql);
  if (!uso) return fallo(uso.error());
  if (auto r = vincular(uso->get(), args); !r) return fallo(r.error());
  for (;;) {
    int rc = sqlite3_step(uso->get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return fallo(errorSqlite("error ejecutando consulta"));
  }
  return sqlite3_changes64(c_);
}

Resultado<bool> Conexion::consultar(std::string_view sql, std::span<const Valor> args, const PorFila& porFila,
                                    bool soloPrimera) {
  auto uso = tomar(sql);
  if (!uso) return fallo(uso.error());
  if (auto r = vincular(uso->get(), args); !r) return fallo(r.error());
  bool hubo = false;
  for (;;) {
    int rc = sqlite3_step(uso->get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return fallo(errorSqlite("error ejecutando consulta"));
    hubo = true;
    if (porFila) porFila(Fila(uso->get()));
    if (soloPrimera) break;
  }
  return hubo;
}

bool Conexion::enTransaccion() const { return sqlite3_get_autocommit(c_) == 0; }
int64_t Conexion::ultimoIdInsertado() const { return sqlite3_last_insert_rowid(c_); }

}  // namespace detalle
}  // namespace tarvo::bd
