/*
 * Builds a till on a fresh database in a temporary folder and gives tests the means to fill it and
 * to look at the resulting backups. Caja opens the database and hands its handle, its path and a
 * scripted context to an App; CajaConRespaldos then saves a backup folder in that till's settings.
 * Rows go in through the till's own pool and are counted either through it or, for a backup file,
 * through a separate SQLite connection. The counting helpers report trouble as test failures
 * without stopping, and return -1 when nothing could be read.
 */
#pragma once
// What the backup, restore and relocation tests share: a till with its
// database in a temporary folder, sales rows, and choosers that answer
// what the test says.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/respaldos/respaldos.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/variable_entorno.h"

namespace tarvo::pruebas {

// Answers every chooser with `respuesta` and remembers what it was asked.
class ContextoFalso : public Contexto {
 public:
  // Starts as a success without a value, that is, nothing chosen. A test assigns a path or an
  // error before the call it wants to steer.
  Resultado<std::optional<std::string>> respuesta = std::optional<std::string>{};
  std::vector<OpcionesSelector> carpetasPedidas, archivosPedidos;

  void emitir(const std::string&, const nlohmann::json&) override {}
  Resultado<std::optional<std::string>> elegirCarpeta(const OpcionesSelector& o) override {
    carpetasPedidas.push_back(o);
    return respuesta;
  }
  Resultado<std::optional<std::string>> elegirArchivo(const OpcionesSelector& o) override {
    archivosPedidos.push_back(o);
    return respuesta;
  }
  // Fails on purpose, so code that asks for a save path by surprise gets an error and not a
  // plausible answer.
  Resultado<std::optional<std::string>> elegirArchivoGuardar(const OpcionesSelector&) override {
    return fallo("no se usa aquí");
  }
  Resultado<void> abrirEnNavegador(const std::string&) override { return {}; }
};

// The prefix is six characters long, and the copy test relies on it when it takes the number from
// the seventh.
inline std::string ventaId(int i) { return "venta-" + std::to_string(i); }

// All rows share one transaction, so another connection sees the whole batch or none of it. With
// desde 10 and cuantas 5 it writes venta-10 to venta-14, with totals from 15 to 21.
inline Resultado<void> insertarVentas(bd::Pool& db, int desde, int cuantas) {
  auto tx = db.transaccion();
  if (!tx) return fallo(tx.error());
  for (int i = desde; i < desde + cuantas; ++i) {
    auto r = tx->ejecutar(
        "INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES (?, 'sistema', ?, 'venta', 'cobrado')",
        {ventaId(i), 1.5 * i});
    if (!r) return fallo(r.error());
  }
  return tx->confirmar();
}

inline int64_t contarVentas(bd::Pool& db) {
  int64_t n = -1;
  auto r = db.consultarFila("SELECT COUNT(*) FROM Pedidos", {}, [&](const bd::Fila& f) { n = f.entero(0); });
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().mensaje);
  return n;
}

// Reads a file on its own, read-only, as someone looking at a backup would.
inline int64_t contarVentasEn(const std::string& ruta) {
  sqlite3* c = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c, "SELECT COUNT(*) FROM Pedidos", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int64(s, 0);
    else
      ADD_FAILURE() << ruta << ": " << sqlite3_errmsg(c);
    sqlite3_finalize(s);
  } else {
    // SQLite usually hands back a handle even when opening fails, and it holds the message. It is
    // null only when there was no memory for it.
    ADD_FAILURE() << ruta << ": " << (c ? sqlite3_errmsg(c) : "sin memoria");
  }
  // The handle must be closed after a failed open too; closing a null one does nothing.
  sqlite3_close_v2(c);
  return n;
}

inline unsigned modo(const std::filesystem::path& p) {
  struct stat st{};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A folder nobody may write into, not even root.
inline std::string carpetaNoEscribible(const CarpetaTemporal& base) {
  // Root passes over permission bits, so mode 0555 would not stop it. In /sys the kernel itself
  // refuses to create files.
  if (::geteuid() == 0) return "/sys";
  auto p = base.ruta() / "solo-lectura";
  std::filesystem::create_directories(p);
  ::chmod(p.c_str(), 0555);
  return p.string();
}

// A till whose database lives at <carpeta>/tarvo_pos.db.
struct Caja {
  // Declared first, so it exists before the constructor asks for ruta() and is destroyed last,
  // after the database has been closed.
  CarpetaTemporal carpeta;
  App app{nullptr, nullptr};
  ContextoFalso ctx;

  // If the database cannot be opened the App is left without one, and db() must not be called
  // then, as it dereferences the handle.
  Caja() {
    auto db = bd::InitDB(ruta());
    if (!db) {
      ADD_FAILURE() << db.error().mensaje;
      return;
    }
    app.fijarDb(*db);
    app.fijarDbPath(ruta());
    app.fijarCtx(&ctx);
  }
  ~Caja() {
    if (auto db = app.db()) db->cerrar();
  }
  std::string ruta() const { return carpeta / "tarvo_pos.db"; }
  bd::Pool& db() { return *app.db(); }
};

// With the error code a missing folder gives an empty list where the plain form would throw.
// Sorting is needed because the directory order is unspecified and tests compare whole lists.
inline std::vector<std::string> nombresEn(const std::filesystem::path& carpeta) {
  std::vector<std::string> n;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(carpeta, ec)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

// The whole name must match, so a further ending such as .parcial is refused. Only the shape is
// checked: a month 99 would pass.
inline bool esNombreDeRespaldo(const std::string& n) {
  static const std::regex patron(R"(tarvobackup_\d{4}-\d{2}-\d{2}_\d{4}\.db)");
  return std::regex_match(n, patron);
}

// A till whose backups go to <carpeta>/respaldos/diarios.
struct CajaConRespaldos : Caja {
  // Two levels that do not exist yet, so the first backup has to create both.
  std::string carpetaRespaldos = carpeta / "respaldos/diarios";
  // Replaces any folder in c, so callers choose only the other settings.
  explicit CajaConRespaldos(RespaldoConfig c = {}) {
    c.Ubicacion = carpetaRespaldos;
    EXPECT_TRUE(SaveBackupConfig(app, c).has_value());
  }
};

}  // namespace tarvo::pruebas
