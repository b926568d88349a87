/*
 * Keeps a bounded set of SQLite connections and lends them to one holder at a time. A lease takes
 * an idle connection, opens a new one while there is room, or waits; when it ends, the connection
 * is rolled back if needed and becomes idle or is closed. The pool's own query methods borrow for
 * a single call, while a transaction holds its connection until it is confirmed, reverted or
 * destroyed. One mutex guards the idle list, the count and the closed flag; the watcher has its
 * own lock. Closing first refuses new leases, then waits a limited time for those still out.
 */
#include "core/base_datos/pool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>

#include "core/base_datos/conexion.h"
#include "platform/registro.h"

namespace tarvo::bd {

namespace detalle {

// What the pool and its leases share: a lease keeps it alive, so a pool that
// was replaced and dropped still takes its connections back safely.
struct Nucleo {
  std::string dsn;
  bool memoria = false;
  LimitesPool limites;

  std::mutex m;
  std::condition_variable cv;
  std::vector<std::unique_ptr<Conexion>> ociosas;
  int abiertas = 0;  // idle and leased
  bool cerrado = false;

  // Opened on first use and closed with the pool, so it never keeps the
  // file (and its WAL) open after `cerrar`.
  std::shared_mutex mVigia;
  std::unique_ptr<Vigia> vigia;
  // Set when opening the watcher failed or the pool closed; from then on marcaCambios gives
  // nothing and does not try again.
  bool sinVigia = false;

  Resultado<std::unique_ptr<Conexion>> tomar();
  void devolver(std::unique_ptr<Conexion> c);
  void cerrarVigia();
};

namespace {

// A lease that waits longer than this reports an error instead of hanging
// (a task that holds every connection and asks for one more).
constexpr auto kEsperaConexion = std::chrono::seconds(30);
// How long `cerrar` waits for leased connections to come back.
constexpr auto kEsperaCierre = std::chrono::seconds(10);

Error errorCerrada() { return Error{"la base de datos está cerrada", TipoError::Cerrado}; }

bool esMemoria(std::string_view dsn) { return dsn.starts_with("file::memory:") || dsn == ":memory:" || dsn.empty(); }

}  // namespace

Resultado<std::unique_ptr<Conexion>> Nucleo::tomar() {
  std::unique_lock lk(m);
  // Fixed once before the loop, so wake-ups that find nothing do not lengthen the wait.
  const auto limite = std::chrono::steady_clock::now() + kEsperaConexion;
  for (;;) {
    if (cerrado) return fallo(errorCerrada());
    if (!ociosas.empty()) {
      auto c = std::move(ociosas.back());
      ociosas.pop_back();
      return c;
    }
    if (abiertas < limites.maxAbiertas) break;
    // A timeout alone is not a failure: if a connection or a slot became free at the same moment,
    // the loop goes round and takes it.
    if (cv.wait_until(lk, limite) == std::cv_status::timeout && ociosas.empty() && !cerrado &&
        abiertas >= limites.maxAbiertas)
      return fallo("tiempo de espera agotado esperando una conexión a la base de datos", TipoError::BaseDatos);
  }
  ++abiertas;  // reserved while opening outside the lock
  lk.unlock();
  auto c = Conexion::abrir(dsn, memoria);
  if (!c) {
    lk.lock();
    --abiertas;
    // The slot is free again, so someone waiting may try to open in its place.
    cv.notify_all();
    return fallo(c.error());
  }
  return std::move(*c);
}

void Nucleo::devolver(std::unique_ptr<Conexion> c) {
  if (!c) return;
  // Whatever a caller left open (a BEGIN of its own) must not reach the next one.
  if (c->enTransaccion()) {
    if (auto r = c->ejecutar("ROLLBACK", {}); !r) logf("[DB] Error revirtiendo al devolver conexión: {}", r.error().mensaje);
  }
  // Declared outside the block so that a discarded connection is closed after the lock is
  // released.
  std::unique_ptr<Conexion> cerrar;
  {
    std::lock_guard lk(m);
    // A connection still in a transaction here failed its ROLLBACK, so it is closed rather than
    // lent again.
    if (cerrado || static_cast<int>(ociosas.size()) >= limites.maxOciosas || c->enTransaccion()) {
      cerrar = std::move(c);
      --abiertas;
    } else {
      ociosas.push_back(std::move(c));
    }
    cv.notify_all();
  }
}

void Nucleo::cerrarVigia() {
  std::unique_lock lk(mVigia);
  vigia.reset();
  sinVigia = true;
}

}  // namespace detalle

// ---- Enlace ----

Enlace::Enlace(std::shared_ptr<detalle::Nucleo> n, std::unique_ptr<detalle::Conexion> c)
    : n_(std::move(n)), c_(std::move(c)) {}

Enlace::Enlace(Enlace&&) noexcept = default;

Enlace& Enlace::operator=(Enlace&& o) noexcept {
  if (this != &o) {
    // The connection held so far must go back to its own pool before n_ is replaced.
    devolver();
    n_ = std::move(o.n_);
    c_ = std::move(o.c_);
  }
  return *this;
}

Enlace::~Enlace() { devolver(); }

void Enlace::devolver() {
  if (n_ && c_) n_->devolver(std::move(c_));
  c_.reset();
}

std::string_view Enlace::textoSinConexion() const { return "el préstamo de conexión ya fue devuelto"; }

Resultado<detalle::Conexion*> Enlace::usable() const {
  if (!c_) return fallo(std::string(textoSinConexion()), TipoError::BaseDatos);
  return c_.get();
}

Resultado<int64_t> Enlace::ejecutar(std::string_view sql, std::initializer_list<Valor> args) {
  return ejecutar(sql, std::span<const Valor>(args.begin(), args.size()));
}
Resultado<int64_t> Enlace::ejecutar(std::string_view sql, std::span<const Valor> args) {
  auto c = usable();
  if (!c) return fallo(c.error());
  return (*c)->ejecutar(sql, args);
}

Resultado<void> Enlace::consultar(std::string_view sql, std::initializer_list<Valor> args, const PorFila& porFila) {
  return consultar(sql, std::span<const Valor>(args.begin(), args.size()), porFila);
}
Resultado<void> Enlace::consultar(std::string_view sql, std::span<const Valor> args, const PorFila& porFila) {
  auto c = usable();
  if (!c) return fallo(c.error());
  auto r = (*c)->consultar(sql, args, porFila, false);
  if (!r) return fallo(r.error());
  return {};
}

Resultado<bool> Enlace::consultarFila(std::string_view sql, std::initializer_list<Valor> args,
                                      const PorFila& porFila) {
  return consultarFila(sql, std::span<const Valor>(args.begin(), args.size()), porFila);
}
Resultado<bool> Enlace::consultarFila(std::string_view sql, std::span<const Valor> args, const PorFila& porFila) {
  auto c = usable();
  if (!c) return fallo(c.error());
  return (*c)->consultar(sql, args, porFila, true);
}

int64_t Enlace::ultimoIdInsertado() const { return c_ ? c_->ultimoIdInsertado() : 0; }

// ---- Transaccion ----

Transaccion& Transaccion::operator=(Transaccion&& o) noexcept {
  if (this != &o) {
    (void)revertir();
    Enlace::operator=(std::move(o));
  }
  return *this;
}

// A transaction that goes out of scope unconfirmed, on an early return for instance, is undone.
Transaccion::~Transaccion() { (void)revertir(); }

std::string_view Transaccion::textoSinConexion() const { return "la transacción ya terminó"; }

Resultado<void> Transaccion::confirmar() {
  auto* c = conexion();
  if (!c) return fallo(std::string(textoSinConexion()), TipoError::BaseDatos);
  // A failed statement may already have rolled the whole transaction back
  // (full disk, I/O error): committing then would report a loss as success.
  if (!c->enTransaccion()) {
    devolver();
    return fallo("error confirmando transacción: la transacción fue revertida por un error anterior",
                 TipoError::BaseDatos);
  }
  auto r = c->ejecutar("COMMIT", {});
  devolver();  // rolls back when COMMIT failed
  if (!r) return fallo(r.error().envolver("error confirmando transacción"));
  return {};
}

Resultado<void> Transaccion::revertir() {
  auto* c = conexion();
  if (!c) return {};
  Resultado<void> res;
  // SQLite may have rolled back by itself after an error, and a second ROLLBACK would only fail.
  if (c->enTransaccion()) {
    if (auto r = c->ejecutar("ROLLBACK", {}); !r) res = fallo(r.error().envolver("error revirtiendo transacción"));
  }
  devolver();
  return res;
}

// ---- Pool ----

Resultado<std::shared_ptr<Pool>> Pool::abrir(std::string dsn, LimitesPool limites) {
  auto n = std::make_shared<detalle::Nucleo>();
  n->memoria = detalle::esMemoria(dsn);
  n->dsn = std::move(dsn);
  // A private in-memory database belongs to its connection and vanishes with it, so there is one
  // connection and it stays idle instead of being closed. A caller that already holds it and asks
  // the pool again waits for the full limit and gets an error.
  if (n->memoria) limites = {1, 1};
  // Limits end up with at least 1 idle and no more idle than open: 4 open and 9 idle become 4 and
  // 4, 0 and 0 become 1 and 1.
  if (limites.maxAbiertas < 1) limites.maxAbiertas = 1;
  if (limites.maxOciosas < 1) limites.maxOciosas = 1;
  if (limites.maxOciosas > limites.maxAbiertas) limites.maxOciosas = limites.maxAbiertas;
  n->limites = limites;

  // Borrowing once makes a bad path fail here instead of at the first query, and leaves that
  // connection idle for it.
  auto c = n->tomar();
  if (!c) return fallo(c.error());
  n->devolver(std::move(*c));
  return std::shared_ptr<Pool>(new Pool(std::move(n)));
}

// Does not wait for leases: each holds the core, and its connection is closed when it comes back
// because cerrado is set.
Pool::~Pool() {
  std::vector<std::unique_ptr<detalle::Conexion>> ociosas;
  {
    std::lock_guard lk(n_->m);
    n_->cerrado = true;
    ociosas.swap(n_->ociosas);
    n_->abiertas -= static_cast<int>(ociosas.size());
  }
  n_->cerrarVigia();
}

void Pool::cerrar() {
  std::vector<std::unique_ptr<detalle::Conexion>> ociosas;
  {
    std::lock_guard lk(n_->m);
    n_->cerrado = true;
    ociosas.swap(n_->ociosas);
    n_->abiertas -= static_cast<int>(ociosas.size());
    // Wakes callers waiting in tomar so that they fail now instead of after their 30 seconds.
    n_->cv.notify_all();
  }
  n_->cerrarVigia();
  ociosas.clear();  // closes them outside the lock
  // New leases are refused by now, so the count can only fall.
  std::unique_lock lk(n_->m);
  if (!n_->cv.wait_for(lk, detalle::kEsperaCierre, [&] { return n_->abiertas == 0; }))
    logf("[DB] Cierre con {} conexiones aún prestadas; se cerrarán al devolverse", n_->abiertas);
}

bool Pool::cerrada() const {
  std::lock_guard lk(n_->m);
  return n_->cerrado;
}

std::optional<MarcaCambios> Pool::marcaCambios() const {
  if (n_->memoria) return std::nullopt;
  {
    // Usual path: readers share the lock, which also keeps cerrarVigia from destroying the watcher
    // during marca.
    std::shared_lock lk(n_->mVigia);
    if (n_->vigia) return n_->vigia->marca();
    if (n_->sinVigia) return std::nullopt;
  }
  std::unique_lock lk(n_->mVigia);
  // A shared lock cannot be upgraded, so another thread may have opened or closed the watcher
  // between the two locks; look again.
  if (!n_->vigia && !n_->sinVigia) {
    n_->vigia = detalle::Vigia::abrir(n_->dsn);
    n_->sinVigia = !n_->vigia;
  }
  return n_->vigia ? n_->vigia->marca() : std::nullopt;
}

const std::string& Pool::dsn() const { return n_->dsn; }
bool Pool::enMemoria() const { return n_->memoria; }

Resultado<Prestamo> Pool::prestar() {
  auto c = n_->tomar();
  if (!c) return fallo(c.error());
  return Prestamo(n_, std::move(*c));
}

Resultado<Transaccion> Pool::transaccion() {
  auto c = n_->tomar();
  if (!c) return fallo(c.error());
  // Wrapped before BEGIN, so a failed start gives the connection back through the destructor.
  Transaccion tx(n_, std::move(*c));
  // IMMEDIATE takes SQLite's write lock now, so a conflict with another writer shows at the start
  // and not halfway through the work.
  if (auto r = tx.conexion()->ejecutar("BEGIN IMMEDIATE", {}); !r)
    return fallo(r.error().envolver("error iniciando transacción"));
  return tx;
}

Resultado<int64_t> Pool::ejecutar(std::string_view sql, std::initializer_list<Valor> args) {
  return ejecutar(sql, std::span<const Valor>(args.begin(), args.size()));
}
Resultado<int64_t> Pool::ejecutar(std::string_view sql, std::span<const Valor> args) {
  // The lease ends with this call, so the next one may get another connection: statements that
  // belong together, or ultimoIdInsertado, need prestar or transaccion.
  auto p = prestar();
  if (!p) return fallo(p.error());
  return p->ejecutar(sql, args);
}

Resultado<void> Pool::consultar(std::string_view sql, std::initializer_list<Valor> args, const PorFila& porFila) {
  return consultar(sql, std::span<const Valor>(args.begin(), args.size()), porFila);
}
Resultado<void> Pool::consultar(std::string_view sql, std::span<const Valor> args, const PorFila& porFila) {
  // The connection stays lent while porFila runs, so a call to the pool from inside it needs a
  // second one.
  auto p = prestar();
  if (!p) return fallo(p.error());
  return p->consultar(sql, args, porFila);
}

Resultado<bool> Pool::consultarFila(std::string_view sql, std::initializer_list<Valor> args,
                                    const PorFila& porFila) {
  return consultarFila(sql, std::span<const Valor>(args.begin(), args.size()), porFila);
}
Resultado<bool> Pool::consultarFila(std::string_view sql, std::span<const Valor> args, const PorFila& porFila) {
  auto p = prestar();
  if (!p) return fallo(p.error());
  return p->consultarFila(sql, args, porFila);
}

}  // namespace tarvo::bd
