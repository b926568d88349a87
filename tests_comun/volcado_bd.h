/*
 * Lists the tables by name, then appends each one's rows to a single string in a fixed order, so
 * that two dumps can be compared directly. SQL errors are reported as test failures and the dump
 * carries on with what it can read.
 */
#pragma once
// Every row of every table of a database file, as text: what "nothing
// changed" compares. Read through a connection of its own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarvo::pruebas {

inline std::string volcarBaseDatos(const std::filesystem::path& ruta) {
  sqlite3* c = nullptr;
  std::string r;
  if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << ruta;
    // A failed open can still hand back a connection, which has to be released as well.
    sqlite3_close_v2(c);
    return r;
  }
  std::vector<std::string> tablas;
  auto filas = [&](const std::string& sql, auto porFila) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(c);
      return;
    }
    while (sqlite3_step(s) == SQLITE_ROW) porFila(s);
    sqlite3_finalize(s);
  };
  filas("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
        [&](sqlite3_stmt* s) { tablas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))); });
  for (const auto& t : tablas) {
    r += "# " + t + "\n";
    filas("SELECT * FROM \"" + t + "\" ORDER BY rowid", [&](sqlite3_stmt* s) {
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const auto* v = sqlite3_column_text(s, i);
        // SQL NULL comes back as a null pointer; a row of 1, NULL and 'a' is written as 1|NULL|a|.
        r += (v ? reinterpret_cast<const char*>(v) : "NULL") + std::string("|");
      }
      r += "\n";
    });
  }
  sqlite3_close_v2(c);
  return r;
}

}  // namespace tarvo::pruebas
