#pragma once
// The stand-in's data file (--datos): its tables and live sessions in a
// SQLite file of its own, so it can be killed and started again on them.
// Each write of a request is one transaction, committed before the answer
// goes out.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/resultado.h"
#include "tools/nube_local/tabla.h"

struct sqlite3;

namespace tarvo::nube_local {

// A session token and what it is: "acceso", "refresco" or "vencido".
struct TokenGuardado {
  std::string token, tipo, usuario;
};

class Almacen {
 public:
  static Resultado<std::unique_ptr<Almacen>> abrir(const std::string& ruta);
  ~Almacen();
  Almacen(const Almacen&) = delete;
  Almacen& operator=(const Almacen&) = delete;

  bool vacio();
  // Every table with its key and rows, and every session token.
  Resultado<std::map<std::string, Tabla>> tablas();
  Resultado<std::vector<TokenGuardado>> tokens();

  // What changed in the tables, and the tokens given (those with an empty
  // `tipo` are gone), in one transaction.
  Resultado<void> guardar(std::map<std::string, Tabla>& tablas, const std::vector<TokenGuardado>& tokens);

 private:
  explicit Almacen(sqlite3* db) : db_(db) {}
  Resultado<void> ejecutar(const char* sql);
  sqlite3* db_;
};

}  // namespace tarvo::nube_local
