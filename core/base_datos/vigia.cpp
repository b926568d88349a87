#include "core/base_datos/vigia.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace tarvo::bd::detalle {

namespace {

// The WAL index header: 48 bytes, written twice by every commit (the second
// copy first); byte 12 says whether it was ever filled in.
constexpr int kPalabrasCabecera = 12;
constexpr int kRegionIndice = 32 * 1024;

bool enWal(sqlite3* c) {
  sqlite3_stmt* s = nullptr;
  bool wal = false;
  if (sqlite3_prepare_v2(c, "PRAGMA journal_mode", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    wal = m && std::strcmp(m, "wal") == 0;
  }
  sqlite3_finalize(s);
  return wal;
}

}  // namespace

std::unique_ptr<Vigia> Vigia::abrir(const std::string& dsn) {
  sqlite3* c = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(dsn.c_str(), &c, flags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(c);
    return nullptr;
  }
  sqlite3_busy_timeout(c, 10000);
  std::unique_ptr<Vigia> v(new Vigia(c));
  if (sqlite3_prepare_v2(c, "PRAGMA data_version", -1, &v->version_, nullptr) != SQLITE_OK) return nullptr;
  // One read first, so that the WAL index is open and filled in.
  if (!v->versionDatos() || !enWal(c)) return v;
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(c, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods ||
      f->pMethods->iVersion < 2 || !f->pMethods->xShmMap)
    return v;
  void volatile* region = nullptr;
  if (f->pMethods->xShmMap(f, 0, kRegionIndice, 0, &region) != SQLITE_OK || !region) return v;
  const auto* p = static_cast<const volatile std::uint32_t*>(region);
  if (reinterpret_cast<const volatile unsigned char*>(p)[12] == 0) return v;
  v->cabecera_ = p;
  return v;
}

Vigia::~Vigia() {
  sqlite3_finalize(version_);
  sqlite3_close_v2(c_);
}

std::optional<MarcaCambios> Vigia::versionDatos() {
  std::lock_guard lk(m_);
  const int rc = sqlite3_step(version_);
  std::optional<MarcaCambios> r;
  if (rc == SQLITE_ROW) {
    const auto n = static_cast<std::uint64_t>(sqlite3_column_int64(version_, 0));
    r = MarcaCambios{static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n >> 32)};
  }
  sqlite3_reset(version_);
  return r;
}

std::optional<MarcaCambios> Vigia::marca() {
  if (!cabecera_) return versionDatos();
  // A copy torn by a commit in progress differs from the last one too: the
  // caller reads once more, which is harmless.
  MarcaCambios m;
  for (int i = 0; i < kPalabrasCabecera; ++i) m[static_cast<std::size_t>(i)] = cabecera_[i];
  std::atomic_thread_fence(std::memory_order_acquire);
  return m;
}

}  // namespace tarvo::bd::detalle
