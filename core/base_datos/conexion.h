#pragma once
// One SQLite connection of the pool, with its statement cache. Used by one
// task at a time (the one holding its lease); not part of the public API.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"

struct sqlite3;

namespace tarvo::bd::detalle {

class Conexion {
 public:
  // Opens `dsn` as a URI and runs this connection's pragmas (foreign keys and
  // busy time-out always; WAL and synchronous NORMAL for files). A pragma
  // failure is logged and the connection is kept.
  static Resultado<std::unique_ptr<Conexion>> abrir(const std::string& dsn, bool memoria);
  ~Conexion();
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;

  Resultado<int64_t> ejecutar(std::string_view sql, std::span<const Valor> args);
  // Calls `porFila` per row, or for the first row only; returns whether a row came.
  Resultado<bool> consultar(std::string_view sql, std::span<const Valor> args, const PorFila& porFila,
                            bool soloPrimera);

  bool enTransaccion() const;
  int64_t ultimoIdInsertado() const;

 private:
  explicit Conexion(sqlite3* c) : c_(c) {}
  struct Cacheada {
    sqlite3_stmt* s = nullptr;
    bool enUso = false;
  };
  class Uso;  // a statement taken from the cache for one call

  Resultado<Uso> tomar(std::string_view sql);
  Resultado<void> vincular(sqlite3_stmt* s, std::span<const Valor> args);
  Error errorSqlite(std::string_view contexto) const;
  void vaciarCache();

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  sqlite3* c_;
  std::unordered_map<std::string, Cacheada, Hash, std::equal_to<>> cache_;
  std::pair<const std::string, Cacheada>* ultima_ = nullptr;  // the entry used last
};

}  // namespace tarvo::bd::detalle
