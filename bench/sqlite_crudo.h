#pragma once
// The bare C API side of the database benchmarks: one connection opened
// with the pool's pragmas, its statements prepared once and stepped by hand.
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvo::bench {

struct Crudo {
  sqlite3* c = nullptr;
  std::vector<sqlite3_stmt*> s;
  ~Crudo() {
    for (auto* x : s) sqlite3_finalize(x);
    sqlite3_close(c);
  }
  bool abrir(const std::string& ruta) {
    if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
      return false;
    return sqlite3_exec(c,
                        "PRAGMA busy_timeout = 10000; PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
                        "PRAGMA synchronous = NORMAL",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* preparar(std::string_view sql) {
    sqlite3_stmt* x = nullptr;
    if (sqlite3_prepare_v3(c, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &x, nullptr) !=
        SQLITE_OK)
      return nullptr;
    s.push_back(x);
    return x;
  }
};

inline void texto(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// A column's text, empty for NULL.
inline std::string columna(sqlite3_stmt* s, int c) {
  const auto* t = sqlite3_column_text(s, c);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, c)))
           : std::string();
}

// Steps to the end, then resets the statement and its bindings.
inline bool paso(sqlite3_stmt* s) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_DONE;
}

}  // namespace tarvo::bench
