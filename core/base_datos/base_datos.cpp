// Placeholder until the schema and pool land: opens the file, nothing more.
#include "core/base_datos/base_datos.h"

#include <sqlite3.h>

#include "core/base_datos/pool.h"

namespace tarvo::bd {

Pool::~Pool() { cerrar(); }

void Pool::cerrar() {
  std::lock_guard lk(m_);
  if (c_) sqlite3_close_v2(c_);
  c_ = nullptr;
}

Resultado<std::shared_ptr<Pool>> InitDB(const std::string& ruta) {
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string m = c ? sqlite3_errmsg(c) : "sin memoria";
    sqlite3_close_v2(c);
    return fallo("error abriendo db: " + m, TipoError::BaseDatos);
  }
  return std::make_shared<Pool>(c);
}

}  // namespace tarvo::bd
