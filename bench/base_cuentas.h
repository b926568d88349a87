/*
 * Fills one SQLite file in a temporary folder and lends it to benchmarks, either directly or as a
 * copy. The schema is laid by InitDB, whose pool is closed before a bare connection writes the
 * rows in a single transaction. The build happens on the first call of base(), and a failure
 * reported by these steps is kept as text in the shared object. The functions that hand out the
 * file test that text first, so a caller gets a reason or a skipped benchmark rather than a
 * half-filled database.
 */
#pragma once
// The database of a till that has worked for months, shared by the open
// accounts' benchmarks: 100,000 finished orders with 300,000 lines, 20
// products and 50 open accounts, made once per run.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::bench::cuentas {

inline constexpr int kPedidos = 100'000;
inline constexpr int kLineasPorPedido = 3;
inline constexpr int kAbiertas = 50;
inline constexpr int kProductosCuenta = 20;

using tarvo::bench::Crudo;
using tarvo::bench::paso;
using tarvo::bench::texto;

// The multiplication wraps at 32 bits and the factor is odd, so different orders get different
// first groups in scattered order: 1 gives 9e3779b1 and 2 gives 3c6ef362. Index inserts therefore
// land all over the tree, while the last group keeps the plain number.
inline std::string idPedido(int i) { return fmt::format("{:08x}-9a1b-4c2d-8e3f-{:012x}", i * 2654435761u, i); }

// Made once for the run; every benchmark opens its own App on it.
struct Base {
  // Declared before ruta, whose initialiser reads it; members are built in this order.
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta;
  std::string error;

  Base() : ruta(dir / "tarvo_pos.db") {
    {
      auto db = tarvo::bd::InitDB(ruta);
      if (!db) {
        error = db.error().mensaje;
        return;
      }
      (*db)->cerrar();
    }
    Crudo k;
    if (!k.abrir(ruta)) {
      error = "no se pudo abrir la base";
      return;
    }
    sqlite3_exec(k.c,
                 "BEGIN; INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Ana', 'cajero');"
                 "UPDATE Configuracion_Local SET empresa_id = 'emp-1' WHERE id = 1;",
                 nullptr, nullptr, nullptr);
    auto* prod = k.preparar("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES (?, ?, ?, 1)");
    for (int i = 0; i < kProductosCuenta; ++i) {
      texto(prod, 1, fmt::format("p{}", i));
      texto(prod, 2, fmt::format("Producto {}", i));
      sqlite3_bind_double(prod, 3, 1.5 + i);
      paso(prod);
    }
    auto* ped = k.preparar(
        "INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, total, tipo, estado, fecha_creacion, "
        "fecha_cierre) VALUES (?, 'S1', 'u1', ?, 30, ?, ?, ?, ?)");
    auto* lin = k.preparar(
        "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
        "impreso_cocina) VALUES (?, ?, ?, ?, 1, 10, 1)");
    auto pedido = [&](const std::string& id, const std::string& nombre, bool abierto, const std::string& fecha) {
      texto(ped, 1, id);
      texto(ped, 2, nombre);
      texto(ped, 3, abierto ? "mesa" : "venta_rapida");
      texto(ped, 4, abierto ? "abierto" : "cobrado");
      texto(ped, 5, fecha);
      if (!abierto) texto(ped, 6, fecha);
      bool ok = paso(ped);
      // Three lines of one unit at 10 make the 30 written as the order's total, so
      // kLineasPorPedido and that literal must change together. The products used are p0 to p2,
      // inserted above.
      for (int j = 0; j < kLineasPorPedido; ++j) {
        texto(lin, 1, id + fmt::format("-{}", j));
        texto(lin, 2, id);
        texto(lin, 3, fmt::format("p{}", j));
        texto(lin, 4, fmt::format("Producto {}", j));
        ok &= paso(lin);
      }
      return ok;
    };
    // Months run from 1 to 11 and days from 1 to 28, so every date is valid, February included:
    // order 27 falls on 2026-06-28.
    for (int i = 0; i < kPedidos; ++i)
      if (!pedido(idPedido(i), "", false, fmt::format("2026-{:02}-{:02}T12:00:00-04:00", 1 + i % 11, 1 + i % 28))) {
        error = sqlite3_errmsg(k.c);
        return;
      }
    char ahora[32];
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(ahora, sizeof ahora, "%Y-%m-%dT%H:%M:%SZ", &tm);
    for (int i = 0; i < kAbiertas; ++i) pedido(fmt::format("abierta-{:04}", i), fmt::format("Mesa {}", i), true, ahora);
    if (sqlite3_exec(k.c, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) error = sqlite3_errmsg(k.c);
  }
};

inline Base& base() {
  static Base b;
  return b;
}

// A copy of the shared base at `ruta`, opened bare in `k`; the reason when
// it could not be.
inline std::string copiarBase(const std::string& ruta, Crudo& k) {
  if (!base().error.empty()) return base().error;
  // Throws if a file already stands at the destination, so each copy needs a fresh path.
  std::filesystem::copy_file(base().ruta, ruta);
  return k.abrir(ruta) ? std::string() : std::string("no se pudo abrir la base");
}

// An App on a database made for a benchmark (`error` says why it could not be).
inline std::unique_ptr<tarvo::App> abrirAppEn(benchmark::State& state, const std::string& ruta,
                                             const std::string& error) {
  if (!error.empty()) {
    tarvo::bench::saltar(state, error.c_str());
    return nullptr;
  }
  auto app = std::make_unique<tarvo::App>(nullptr, nullptr);
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) {
    tarvo::bench::saltar(state, db.error().mensaje.c_str());
    return nullptr;
  }
  app->fijarDb(*db);
  return app;
}

// Opens the shared file itself, not a copy: rows changed through this App are seen by whoever
// opens it later.
inline std::unique_ptr<tarvo::App> abrirApp(benchmark::State& state) { return abrirAppEn(state, base().ruta, base().error); }

}  // namespace tarvo::bench::cuentas
