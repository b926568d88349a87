#pragma once
// The shared handle on the local database: a small pool of SQLite
// connections that every operation and worker uses at the same time.
//
//   auto db = app.db();
//   // One statement on a connection leased for the call; rows changed:
//   auto n = db->ejecutar(kMarcarEnviado, {id});
//   // Rows, read while the statement steps:
//   auto r = db->consultar(kPendientes, {"pendiente"}, [&](const bd::Fila& f) {
//     filas.push_back({f.texto(0), f.entero(1)});
//   });
//   // Writes that stand or fall together:
//   auto tx = db->transaccion();
//   if (!tx) return fallo(tx.error().envolver("error guardando venta"));
//   if (auto r = tx->ejecutar(kInsertarPedido, {...}); !r) return fallo(r.error());
//   if (auto r = tx->confirmar(); !r) return fallo(r.error());  // else rolled back
//
// Inside a transaction run every statement on the transaction itself: the
// pool's own methods lease another connection, which then waits for the
// transaction's write lock (and, in memory, for the only connection).
//
// Statements take only ? placeholders; prepared statements are cached per
// connection, so running the same text again costs no new preparation.
// Errors carry SQLite's text with TipoError::BaseDatos; a closed pool
// answers TipoError::Cerrado. Nothing here throws.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base_datos/vigia.h"
#include "platform/resultado.h"

struct sqlite3_stmt;

namespace tarvo::bd {

namespace detalle {
class Conexion;
struct Nucleo;
}  // namespace detalle

// A value bound to one ? of a statement. Strings are copied, so a Valor may
// outlive what it was made from.
class Valor {
 public:
  using Dato = std::variant<std::monostate, int64_t, double, std::string>;

  Valor() = default;  // NULL
  Valor(std::nullptr_t) {}
  Valor(bool b) : d_(int64_t{b ? 1 : 0}) {}
  Valor(int i) : d_(int64_t{i}) {}
  Valor(unsigned i) : d_(int64_t{i}) {}
  Valor(long i) : d_(int64_t{i}) {}
  Valor(long long i) : d_(int64_t{i}) {}
  Valor(unsigned long i) : d_(static_cast<int64_t>(i)) {}
  Valor(double x) : d_(x) {}
  Valor(std::string s) : d_(std::move(s)) {}
  Valor(std::string_view s) : d_(std::string(s)) {}
  Valor(const char* s) : d_(std::string(s)) {}
  template <class T>
  Valor(const std::optional<T>& o) {
    if (o) *this = Valor(*o);
  }

  const Dato& dato() const { return d_; }

 private:
  Dato d_;
};

// The current row of a stepping statement; valid only inside the callback.
// Reads follow SQLite's conversions; NULL reads as "", 0, 0.0 or false.
class Fila {
 public:
  std::string texto(int col) const;
  // The same text without a copy; valid while the row is current.
  std::string_view vista(int col) const;
  int64_t entero(int col) const;
  double real(int col) const;
  bool logico(int col) const;
  bool esNulo(int col) const;
  int columnas() const;

 private:
  friend class detalle::Conexion;
  explicit Fila(sqlite3_stmt* s) : s_(s) {}
  sqlite3_stmt* s_;
};

using PorFila = std::function<void(const Fila&)>;

// What a leased connection can run. Argument lists are braced ({a, b}) or a
// std::vector<Valor>; there must be exactly one per ? of the statement.
class Enlace {
 public:
  Enlace(Enlace&&) noexcept;
  Enlace& operator=(Enlace&&) noexcept;
  ~Enlace();

  // Runs a statement to its end; returns the rows it changed.
  Resultado<int64_t> ejecutar(std::string_view sql, std::initializer_list<Valor> args = {});
  Resultado<int64_t> ejecutar(std::string_view sql, std::span<const Valor> args);

  // Calls `porFila` for every row (use ORDER BY when order matters).
  Resultado<void> consultar(std::string_view sql, std::initializer_list<Valor> args, const PorFila& porFila);
  Resultado<void> consultar(std::string_view sql, std::span<const Valor> args, const PorFila& porFila);

  // Calls `porFila` for the first row only; returns whether there was one.
  Resultado<bool> consultarFila(std::string_view sql, std::initializer_list<Valor> args, const PorFila& porFila);
  Resultado<bool> consultarFila(std::string_view sql, std::span<const Valor> args, const PorFila& porFila);

  // Row id given by the last INSERT on this connection.
  int64_t ultimoIdInsertado() const;

 protected:
  Enlace(std::shared_ptr<detalle::Nucleo> n, std::unique_ptr<detalle::Conexion> c);
  // Hands the connection back to the pool (rolling back whatever it left open).
  void devolver();
  detalle::Conexion* conexion() const { return c_.get(); }
  virtual std::string_view textoSinConexion() const;

 private:
  Resultado<detalle::Conexion*> usable() const;

  std::shared_ptr<detalle::Nucleo> n_;
  std::unique_ptr<detalle::Conexion> c_;
};

// A connection leased for several reads (or writes) in a row; it goes back
// to the pool when the lease dies.
class Prestamo : public Enlace {
 private:
  friend class Pool;
  using Enlace::Enlace;
};

// A write transaction on one leased connection. It begins with BEGIN
// IMMEDIATE, so a second writer waits (busy time-out) at the start instead of
// failing at commit. Rolled back unless `confirmar` succeeds; either way the
// connection goes back to the pool and the object is spent.
class Transaccion : public Enlace {
 public:
  Transaccion(Transaccion&&) noexcept = default;
  Transaccion& operator=(Transaccion&&) noexcept;
  ~Transaccion();

  Resultado<void> confirmar();
  Resultado<void> revertir();

 private:
  friend class Pool;
  using Enlace::Enlace;
  std::string_view textoSinConexion() const override;
};

struct LimitesPool {
  int maxAbiertas = 8;
  int maxOciosas = 4;
};

class Pool {
 public:
  // Opens one connection at once, so a file that cannot be opened fails here.
  // An in-memory connection text gets a single connection, so that every
  // caller sees the same data.
  static Resultado<std::shared_ptr<Pool>> abrir(std::string dsn, LimitesPool limites = {});

  ~Pool();  // closes without waiting; leases still out close on return
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Waits for a free connection when all are leased.
  Resultado<Prestamo> prestar();
  Resultado<Transaccion> transaccion();

  // Each leases a connection for the one call.
  Resultado<int64_t> ejecutar(std::string_view sql, std::initializer_list<Valor> args = {});
  Resultado<int64_t> ejecutar(std::string_view sql, std::span<const Valor> args);
  Resultado<void> consultar(std::string_view sql, std::initializer_list<Valor> args, const PorFila& porFila);
  Resultado<void> consultar(std::string_view sql, std::span<const Valor> args, const PorFila& porFila);
  Resultado<bool> consultarFila(std::string_view sql, std::initializer_list<Valor> args, const PorFila& porFila);
  Resultado<bool> consultarFila(std::string_view sql, std::span<const Valor> args, const PorFila& porFila);

  // Refuses new leases, closes idle connections and waits a bounded time for
  // leased ones. Safe to call more than once and from any task.
  void cerrar();
  bool cerrada() const;

  // Changes whenever a commit reaches the file, from any connection or
  // process; cheap enough to ask on every call, so that a value read from the
  // file can be kept until it changes. Nullopt in memory or once closed
  // (then nothing may be kept).
  std::optional<MarcaCambios> marcaCambios() const;

  const std::string& dsn() const;
  bool enMemoria() const;

 private:
  explicit Pool(std::shared_ptr<detalle::Nucleo> n) : n_(std::move(n)) {}
  std::shared_ptr<detalle::Nucleo> n_;
};

}  // namespace tarvo::bd
