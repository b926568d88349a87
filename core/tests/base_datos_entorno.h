#pragma once
// What the database tests share: a pool opened as start-up opens it, and a
// single text read with NULL and a missing row told apart.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"

namespace tarvo::pruebas {

inline std::shared_ptr<bd::Pool> abrir(const std::string& ruta) {
  auto db = bd::InitDB(ruta);
  EXPECT_TRUE(db) << (db ? "" : db.error().mensaje);
  return db ? *db : nullptr;
}

inline std::string texto(bd::Pool& db, const std::string& sql, std::initializer_list<bd::Valor> args = {}) {
  std::string r = "<sin fila>";
  auto ok = db.consultarFila(sql, args, [&](const bd::Fila& f) { r = f.esNulo(0) ? "<NULL>" : f.texto(0); });
  EXPECT_TRUE(ok) << (ok ? "" : ok.error().mensaje);
  return r;
}

// What another program does to the file: its own connection, as the sqlite3
// command line has.
inline void escribirDeFuera(const std::string& ruta, const char* sql) {
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open(ruta.c_str(), &c), SQLITE_OK);
  sqlite3_busy_timeout(c, 10000);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(c);
}

}  // namespace tarvo::pruebas
