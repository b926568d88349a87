#pragma once
// Notices that the file changed (a commit by any connection, of this process
// or another) without taking a lock or making a system call: in WAL mode
// every commit rewrites the header of the shared WAL index, which this
// connection keeps mapped. Not part of the public API.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvo::bd {

// Equal marks, no commit in between.
using MarcaCambios = std::array<std::uint32_t, 12>;

namespace detalle {

class Vigia {
 public:
  // Null when the file cannot be opened; a file not in WAL mode is watched
  // with PRAGMA data_version instead (a lock per look).
  static std::unique_ptr<Vigia> abrir(const std::string& dsn);
  ~Vigia();
  Vigia(const Vigia&) = delete;
  Vigia& operator=(const Vigia&) = delete;

  // Safe from any thread; nullopt when the file cannot be read.
  std::optional<MarcaCambios> marca();

 private:
  explicit Vigia(sqlite3* c) : c_(c) {}
  std::optional<MarcaCambios> versionDatos();

  sqlite3* c_;
  const volatile std::uint32_t* cabecera_ = nullptr;  // first copy of the WAL index header
  std::mutex m_;                                     // for the pragma only
  sqlite3_stmt* version_ = nullptr;
};

}  // namespace detalle
}  // namespace tarvo::bd
