// The inward pull of a large company (50,000 products, 20,000 customers, 50
// profiles with PINs) from the stand-in on loopback, whole and by phase,
// with the till's other callers running beside it; and the bare references:
// nlohmann's parse of the product answer, bcrypt over the machine's cores,
// the product upserts through the bare C API, the stand-in's answer alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "bench/curl_crudo.h"
#include "bench/empresa_grande.h"
#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/bcrypt/bcrypt.h"
#include "platform/credenciales/credenciales.h"
#include "platform/memoria.h"
#include "sync/bajada/bajada.h"
#include "sync/bajada/servicios_bajada.h"
#include "sync/bajada/ventas_nube.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/filtros.h"
#include "tools/nube_local/nube_local.h"

namespace {

using namespace std::chrono;
using namespace tarvo::bench;

// Page faults of the calling thread so far: on this kind of machine a fault
// costs more than copying its page, so they explain much of a figure.
long fallosPagina() {
  // Counts minor faults, those served without disk reads, and for the calling thread alone: work
  // done on helper threads does not show in the figure.
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

// One of the company's tills that pulls in complete mode, with the cloud
// sales' mirror the pull runs after the catalogue, as the program sets it.
struct Caja : tarvo::bench::Caja {
  // Sets the hook on this till's own app, so the pull reaches the mirror through it; a plain base
  // till is left without this step.
  Caja() { tarvo::sync::bajada::serviciosBajada(app).reflejarVentasNube = &tarvo::sync::bajada::reflejarVentasNube; }
  tarvo::Resultado<std::string> tirar() {
    // Each pull gets its own client, and the token is copied into a local so that the shared one
    // stays as it was for the next pull.
    tarvo::http::Cliente cliente(seconds(8));
    std::string token = nube().token;
    // The closing true asks for the complete mode.
    return tarvo::sync::bajada::sincronizarConToken(app, cliente, kEmpresa, kSede, token, true);
  }
};

// The till's other callers during a pull: the settings read every 10 ms and
// a one-row commit every 100 ms; each keeps its slowest answer.
class Vecinos {
 public:
  // Both threads hold references to this object and to the app, so the app must outlive it and the
  // object must not move while they run.
  explicit Vecinos(tarvo::App& app) {
    hilos_.emplace_back([this, &app](std::stop_token st) {
      while (!st.stop_requested()) {
        auto t0 = steady_clock::now();
        (void)tarvo::GetConfig(app);
        anotar(maxConfig_, steady_clock::now() - t0);
        // The pause starts after the answer, so a slow answer also delays the next question: one
        // of 40 ms makes the round about 50 ms.
        std::this_thread::sleep_for(10ms);
      }
    });
    hilos_.emplace_back([this, &app](std::stop_token st) {
      for (int n = 0; !st.stop_requested(); ++n) {
        // The clock starts before the transaction is asked for, so any wait for the pull to let go
        // of the database counts in the answer, not just the insert.
        auto t0 = steady_clock::now();
        if (auto tx = app.db()->transaccion()) {
          (void)tx->ejecutar("INSERT INTO Auditoria_Local (id, usuario_id, accion) VALUES (?, 'sistema', 'bench')",
                             {"a-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" + std::to_string(n)});
          (void)tx->confirmar();
        }
        // Noted even when no transaction could be opened, since the caller waited all the same.
        anotar(maxEscritura_, steady_clock::now() - t0);
        std::this_thread::sleep_for(100ms);
      }
    });
  }
  ~Vecinos() { parar(); }
  // Destroying a jthread asks it to stop and joins it, so the maxima are final once this returns.
  // Calling it again, as the destructor does, finds an empty list and does nothing.
  void parar() { hilos_.clear(); }
  // The maxima are kept in whole microseconds; 12345 reads as 12.345 ms.
  double maxConfigMs() const { return maxConfig_.load() / 1000.0; }
  double maxEscrituraMs() const { return maxEscritura_.load() / 1000.0; }

 private:
  static void anotar(std::atomic<long long>& max, steady_clock::duration d) {
    long long us = duration_cast<microseconds>(d).count();
    long long v = max.load();
    // A failed exchange reloads v with the stored value, so the loop ends either when the new
    // maximum is in or when a larger one is found there. With 300 stored, a 250 never enters the
    // loop.
    while (us > v && !max.compare_exchange_weak(v, us)) {
    }
  }
  std::atomic<long long> maxConfig_{0}, maxEscritura_{0};
  std::vector<std::jthread> hilos_;
};

// Times one complete pull with the neighbours running. Without `repetido` each iteration gets a
// new till; with it the till is filled by a pull outside the clock, so the timed one updates rows
// that already exist.
void pullCompleto(benchmark::State& state, bool repetido) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  tarvo::memoria::mapearBloquesGrandes();  // the till's heap, as its start-up leaves it
  double peorConfig = 0, peorEscritura = 0;
  long fallos = 0;
  std::unique_ptr<Caja> caja;
  for (auto _ : state) {
    state.PauseTiming();
    if (!caja || !repetido) {
      // The old till is closed before the next one is made, so two never exist at once.
      caja.reset();
      caja = std::make_unique<Caja>();
      if (!caja->lista) return state.SkipWithError("no se pudo preparar la caja");
      // This pull runs while the clock is paused: it only fills the database.
      if (repetido && !caja->tirar()) return state.SkipWithError("la primera bajada falló");
    }
    {
      state.ResumeTiming();
      Vecinos vecinos(caja->app);
      // Read on the thread that calls the pull, so the neighbours' faults stay out of the
      // difference.
      const long f0 = fallosPagina();
      auto r = caja->tirar();
      fallos = fallosPagina() - f0;
      // The neighbours must have ended before their maxima are read below.
      vecinos.parar();
      state.PauseTiming();
      // The pull's summary opens with its product count, so a pull that succeeded with fewer
      // products is refused as a measurement too.
      if (!r || !r->starts_with("50000 productos")) return state.SkipWithError(r ? r->c_str() : r.error().mensaje.c_str());
      // The worst answer over the iterations is kept, while the fault count is that of the last
      // one.
      peorConfig = std::max(peorConfig, vecinos.maxConfigMs());
      peorEscritura = std::max(peorEscritura, vecinos.maxEscrituraMs());
    }
    // The library stops the timer itself when the loop ends and expects to find it running, so
    // each pause needs its resume before the iteration closes.
    state.ResumeTiming();
  }
  state.counters["fallos_pagina"] = static_cast<double>(fallos);
  state.counters["GetConfig_max_ms"] = peorConfig;
  state.counters["escritura_max_ms"] = peorEscritura;
}

void BM_BajadaCompletaBaseVacia(benchmark::State& state) { pullCompleto(state, false); }
void BM_BajadaCompletaBaseLlena(benchmark::State& state) { pullCompleto(state, true); }

// The downloads with their decoding, the ten reads.
void BM_BajadaLecturas(benchmark::State& state) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  tarvo::http::Cliente cliente(seconds(8));
  std::string token = nube().token;
  tarvo::nube::LecturaNube acceso{nube().nube.clave(), {}};
  for (auto _ : state) {
    auto l = tarvo::sync::bajada::leerBajada(cliente, token, acceso, {nube().nube.url(), kEmpresa, kSede, ""});
    // A short product list would make the figure look better than it is, so the count is checked
    // in each iteration.
    if (!l || !l->productos || l->productos->size() != kProductos) return state.SkipWithError("lectura incompleta");
    benchmark::DoNotOptimize(l->productos->data());
  }
}

void BM_BajadaPines(benchmark::State& state) {
  std::vector<tarvo::sync::bajada::PerfilNube> perfiles;
  // The PINs run from "1000" upwards, one per profile and all different, so each profile needs a
  // hash of its own.
  for (int i = 0; i < kPerfiles; ++i) perfiles.push_back({id("pf", i), "", std::to_string(1000 + i), "CAJERO", {}});
  for (auto _ : state) benchmark::DoNotOptimize(tarvo::sync::bajada::calcularPines(perfiles).data());
}

// From BEGIN to COMMIT, into an empty till, with everything already read.
void BM_BajadaTransaccion(benchmark::State& state) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  // The download, the decoding and the PIN hashes are done once before the loop, so none of them
  // counts in the figure.
  tarvo::http::Cliente cliente(seconds(8));
  std::string token = nube().token;
  auto l = tarvo::sync::bajada::leerBajada(cliente, token, {nube().nube.clave(), {}},
                                           {nube().nube.url(), kEmpresa, kSede, ""});
  if (!l) return tarvo::bench::saltar(state, "lectura fallida");
  auto pines = tarvo::sync::bajada::calcularPines(*l->perfiles);
  for (auto _ : state) {
    state.PauseTiming();
    // A new till for each iteration, made with the clock paused, so that the rows go in as inserts
    // and not as updates of earlier ones.
    auto caja = std::make_unique<Caja>();
    state.ResumeTiming();
    auto tx = caja->app.db()->transaccion();
    if (!tx) return state.SkipWithError(tx.error().mensaje.c_str());
    auto c = tarvo::sync::bajada::escribirBajada(*tx, *l, pines, kEmpresa, kSede, kSede, true);
    // The commit comes first in the condition, so it is always attempted and its cost is inside
    // the timed part; then the product count must match.
    if (!tx->confirmar() || c.productos != kProductos) return state.SkipWithError("escritura fallida");
    state.PauseTiming();
    // Closing the till is kept out of the clock.
    caja.reset();
    state.ResumeTiming();
  }
}

// The stand-in's answer to the product read alone, and its parse into a
// document: what the till cannot do faster than.
void BM_RefRespuestaProductos(benchmark::State& state) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  tarvo::http::Cliente cliente(seconds(8));
  // The same filter by company that the pull's product read uses, with no narrowing of columns.
  const std::string url = nube().nube.url() + "/rest/v1/productos?empresa_id=eq." + kEmpresa;
  for (auto _ : state) {
    auto r = cliente.get(url, {{"apikey", nube().nube.clave()}, {"Authorization", "Bearer " + nube().token}});
    if (!r || r->estado != 200) return state.SkipWithError("lectura fallida");
    // Decimal megabytes: 12,500,000 bytes show as 12.5.
    state.counters["MB"] = r->cuerpo.size() / 1e6;
  }
}

void BM_RefParseDocumentoProductos(benchmark::State& state) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  tarvo::http::Cliente cliente(seconds(8));
  // Fetched once before the loop, so the clock sees the parse and not the transport.
  auto r = cliente.get(nube().nube.url() + "/rest/v1/productos?empresa_id=eq." + kEmpresa,
                       {{"apikey", nube().nube.clave()}, {"Authorization", "Bearer " + nube().token}});
  if (!r) return tarvo::bench::saltar(state, "lectura fallida");
  // The element count gives the optimizer a result it must keep, so the parse cannot be dropped.
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(r->cuerpo).size());
}

// The same answer decoded into the pull's records, as the pull does.
void BM_DecodificarProductos(benchmark::State& state) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  tarvo::http::Cliente cliente(seconds(8));
  auto r = cliente.get(nube().nube.url() + "/rest/v1/productos?empresa_id=eq." + kEmpresa,
                       {{"apikey", nube().nube.clave()}, {"Authorization", "Bearer " + nube().token}});
  if (!r) return tarvo::bench::saltar(state, "lectura fallida");
  for (auto _ : state) {
    // Each iteration decodes the same text from the start and drops its records at the end, so
    // freeing them is part of the figure.
    auto p = tarvo::sync::bajada::decodificarProductos(r->cuerpo);
    if (!p || p->size() != kProductos) return state.SkipWithError("no se decodificó");
    benchmark::DoNotOptimize(p->data());
  }
}

void BM_RefBcryptEnHilos(benchmark::State& state) {
  for (auto _ : state) {
    // The threads share this counter and each takes the next free index, so a slow core simply
    // hashes fewer. It is declared before the threads because they are joined, on leaving the
    // iteration, before it goes away.
    std::atomic<int> siguiente{0};
    std::vector<std::jthread> hilos;
    // hardware_concurrency may answer 0 when the number is not known; at least one thread must
    // run.
    for (unsigned k = 0; k < std::max(1u, std::thread::hardware_concurrency()); ++k)
      hilos.emplace_back([&] {
        for (int i = siguiente++; i < kPerfiles; i = siguiente++) (void)tarvo::bcrypt::generarHash(std::to_string(i));
      });
  }
}

// The bare tables the pull writes, on a fresh file with the till's pragmas.
sqlite3* abrirBaseCruda(const std::string& ruta) {
  sqlite3* c = nullptr;
  sqlite3_open(ruta.c_str(), &c);
  // With foreign keys on, a product is refused unless its category is already there, which sets
  // the order of the writers below. The unique pair in the price table is what its upsert names as
  // the conflict.
  sqlite3_exec(c, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                  "CREATE TABLE Categorias (id TEXT PRIMARY KEY, nombre TEXT NOT NULL);"
                  "CREATE TABLE Productos (id TEXT PRIMARY KEY, id_pos TEXT DEFAULT '', categoria_id TEXT, "
                  "nombre TEXT NOT NULL, codigo_barras TEXT, precio_venta REAL NOT NULL, costo REAL NOT NULL DEFAULT 0, "
                  "precio_modificable BOOLEAN DEFAULT 0, aplica_listas_precios BOOLEAN DEFAULT 1, "
                  "activo BOOLEAN DEFAULT 1, grupo_similar TEXT DEFAULT '', notas_preparacion TEXT DEFAULT '[]', "
                  "estacion_id TEXT DEFAULT '', FOREIGN KEY (categoria_id) REFERENCES Categorias(id));"
                  "CREATE TABLE Clientes (id TEXT PRIMARY KEY, nombre TEXT NOT NULL, rif_cedula TEXT, telefono TEXT, "
                  "email TEXT, lista_precio_id TEXT DEFAULT '');"
                  "CREATE TABLE Productos_Precios (id TEXT PRIMARY KEY, producto_id TEXT NOT NULL, "
                  "lista_precio_id TEXT NOT NULL, precio REAL NOT NULL DEFAULT 0, cantidad_minima REAL, "
                  "fecha_actualizacion TEXT DEFAULT '', UNIQUE (producto_id, lista_precio_id));",
               nullptr, nullptr, nullptr);
  // The caller owns the connection and closes it, after the writers have finalized their
  // statements.
  return c;
}

// The company's rows as the bare writer binds them, made before the clock runs.
struct FilasCrudas {
  // Parallel lists: one index describes one product, one customer or one price across its lists.
  // The strings must stay put while the writers run, because they are bound without a copy.
  std::vector<std::string> categorias, productos, nombres, categoriaDe, barras, clientes, nombresClientes, cedulas,
      precios, productoDe, listaDe;
  FilasCrudas() {
    for (int i = 0; i < kCategorias; ++i) categorias.push_back(id("ca", i));
    for (int i = 0; i < kProductos; ++i) {
      productos.push_back(id("pr", i));
      nombres.push_back("Producto de prueba número " + std::to_string(i));
      // Products go round the categories, so product kCategorias is back in category 0.
      categoriaDe.push_back(id("ca", i % kCategorias));
      // Thirteen digits, too many for a 32-bit int, hence the LL: product 7 gets "7590000000007".
      barras.push_back(std::to_string(7590000000000LL + i));
    }
    for (int i = 0; i < kClientes; ++i) {
      clientes.push_back(id("cl", i));
      nombresClientes.push_back("Cliente " + std::to_string(i));
      cedulas.push_back("V-" + std::to_string(10'000'000 + i));
    }
    for (int l = 0; l < 2; ++l)
      for (int i = 0; i < kPreciosPorLista; ++i) {
        // The list number shifts the index so that ids do not repeat: the first price of the
        // second list is number kPreciosPorLista. Both lists price the same products.
        precios.push_back(id("pp", l * kPreciosPorLista + i));
        productoDe.push_back(id("pr", i));
        listaDe.push_back(id("li", l));
      }
  }
};

// Runs the bound row and rewinds the statement for the next one. A reset keeps the bindings, so a
// column left unbound would repeat the previous row's value.
void paso(sqlite3_stmt* s) {
  sqlite3_step(s);
  sqlite3_reset(s);
}

void upsertCategorias(sqlite3* c, const FilasCrudas& f) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(c, "INSERT INTO Categorias (id, nombre) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre",
                     -1, &s, nullptr);
  for (const auto& cat : f.categorias) {
    // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, which holds because the
    // rows outlive the statement; -1 means up to the closing NUL.
    sqlite3_bind_text(s, 1, cat.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, "c", -1, SQLITE_STATIC);
    paso(s);
  }
  // An open statement would keep the connection from closing, so each writer finalizes its own.
  sqlite3_finalize(s);
}

// The parameter numbers follow the statement's column list, not the table's: 11 is the preparation
// notes and 12 the similar group. The categories must already be written.
void upsertProductos(sqlite3* c, const FilasCrudas& f) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(c,
                     "INSERT INTO Productos (id, id_pos, categoria_id, nombre, codigo_barras, precio_venta, costo, "
                     "precio_modificable, aplica_listas_precios, activo, notas_preparacion, grupo_similar) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                     "id_pos = excluded.id_pos, categoria_id = excluded.categoria_id, nombre = excluded.nombre, "
                     "codigo_barras = excluded.codigo_barras, precio_venta = excluded.precio_venta, "
                     "costo = excluded.costo, precio_modificable = excluded.precio_modificable, "
                     "aplica_listas_precios = excluded.aplica_listas_precios, activo = excluded.activo, "
                     "notas_preparacion = excluded.notas_preparacion, grupo_similar = excluded.grupo_similar",
                     -1, &s, nullptr);
  for (int i = 0; i < kProductos; ++i) {
    sqlite3_bind_text(s, 1, f.productos[i].c_str(), -1, SQLITE_STATIC);
    // An explicit NULL is stored as NULL; the column's default of '' applies only when the column
    // is left out of the insert.
    sqlite3_bind_null(s, 2);
    sqlite3_bind_text(s, 3, f.categoriaDe[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 4, f.nombres[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 5, f.barras[i].c_str(), -1, SQLITE_STATIC);
    // Prices go from 1.5 to 100.5 and start again: product 99 costs 100.5 and product 100 costs
    // 1.5.
    sqlite3_bind_double(s, 6, 1.5 + i % 100);
    sqlite3_bind_double(s, 7, 0.75);
    sqlite3_bind_int(s, 8, 0);
    sqlite3_bind_int(s, 9, 1);
    sqlite3_bind_int(s, 10, 1);
    // One product in three carries three notes and the rest an empty list, so the rows are not all
    // of one length.
    sqlite3_bind_text(s, 11, i % 3 == 0 ? "[\"Sin hielo\",\"Sin azúcar\",\"Para llevar\"]" : "[]", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 12, "", -1, SQLITE_STATIC);
    paso(s);
  }
  sqlite3_finalize(s);
}

// Writes the customers and then replaces the whole price table: it is emptied first and each price
// goes in again.
void upsertClientesYPrecios(sqlite3* c, const FilasCrudas& f) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(c,
                     "INSERT INTO Clientes (id, nombre, rif_cedula, telefono, email, lista_precio_id) "
                     "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, "
                     "rif_cedula = excluded.rif_cedula, telefono = excluded.telefono, email = excluded.email, "
                     "lista_precio_id = excluded.lista_precio_id",
                     -1, &s, nullptr);
  for (int i = 0; i < kClientes; ++i) {
    sqlite3_bind_text(s, 1, f.clientes[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, f.nombresClientes[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 3, f.cedulas[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_null(s, 4);
    sqlite3_bind_null(s, 5);
    sqlite3_bind_text(s, 6, "", -1, SQLITE_STATIC);
    paso(s);
  }
  // Finalized here because the same variable takes the price statement next, and the first one
  // would be lost.
  sqlite3_finalize(s);
  sqlite3_exec(c, "DELETE FROM Productos_Precios", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(c,
                     "INSERT INTO Productos_Precios (id, producto_id, lista_precio_id, precio, cantidad_minima, "
                     "fecha_actualizacion) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(producto_id, lista_precio_id) DO "
                     "UPDATE SET id = excluded.id, precio = excluded.precio, cantidad_minima = excluded.cantidad_minima, "
                     "fecha_actualizacion = excluded.fecha_actualizacion",
                     -1, &s, nullptr);
  for (std::size_t i = 0; i < f.precios.size(); ++i) {
    sqlite3_bind_text(s, 1, f.precios[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, f.productoDe[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 3, f.listaDe[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_double(s, 4, 2.0);
    sqlite3_bind_null(s, 5);
    sqlite3_bind_text(s, 6, "", -1, SQLITE_STATIC);
    paso(s);
  }
  sqlite3_finalize(s);
}

// 50,000 product upserts in one transaction on one connection, one
// prepared statement, the same columns as the pull writes.
void BM_RefUpsertsProductosCApi(benchmark::State& state) {
  // Built once, outside the loop, so making the strings costs nothing in the figure.
  const FilasCrudas filas;
  for (auto _ : state) {
    state.PauseTiming();
    tarvo::pruebas::CarpetaTemporal dir;
    sqlite3* c = abrirBaseCruda(dir / "crudo.db");
    // The products point at these categories, so they go in first, while the clock is paused.
    upsertCategorias(c, filas);
    state.ResumeTiming();
    // IMMEDIATE takes the write lock at once and not at the first insert; the single transaction
    // also means one commit for all the rows.
    sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    upsertProductos(c, filas);
    sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    // Closed before the folder that holds the file is removed at the end of the iteration.
    sqlite3_close(c);
    state.ResumeTiming();
  }
}

// The users' rows as the pull stores them: a PIN is kept only as its bcrypt
// hash, so the bare writer makes the same hashes, at the same cost, over the
// machine's cores, before its transaction.
std::vector<std::string> hashesPines() {
  // Sized beforehand so that each thread writes its own element; growing the vector while they run
  // would move the others' strings.
  std::vector<std::string> r(kPerfiles);
  std::atomic<int> siguiente{0};
  std::vector<std::jthread> hilos;
  for (unsigned k = 0; k < std::max(1u, std::thread::hardware_concurrency()); ++k)
    hilos.emplace_back([&] {
      for (int i = siguiente++; i < kPerfiles; i = siguiente++)
        r[i] = tarvo::bcrypt::generarHash(std::to_string(1000 + i)).value_or(std::string());
    });
  // Joins the threads before the vector is returned, as they still write into it until then.
  hilos.clear();
  return r;
}

// Expects one hash per profile, in profile order.
void upsertUsuarios(sqlite3* c, const std::vector<std::string>& hashes) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(c,
                     "INSERT INTO Usuarios (id, nombre, pin_hash, rol, sede_id) VALUES (?, ?, ?, ?, ?) "
                     "ON CONFLICT(id) DO UPDATE SET nombre = excluded.nombre, pin_hash = excluded.pin_hash, "
                     "rol = excluded.rol, sede_id = excluded.sede_id",
                     -1, &s, nullptr);
  for (int i = 0; i < kPerfiles; ++i) {
    const std::string u = id("pf", i), nombre = "Perfil " + std::to_string(i);
    // The id and the name live only for this turn of the loop, so SQLite is told to take a copy;
    // the hashes outlive the statement and are bound in place.
    sqlite3_bind_text(s, 1, u.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, nombre.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, hashes[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 4, "CAJERO", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 5, kSede, -1, SQLITE_STATIC);
    paso(s);
  }
  sqlite3_finalize(s);
}

// The complete pull's floor: curl fetching the same twelve answers the pull
// reads, its cloud sales' mirror's two among them (nothing decoded), then the same rows upserted through the bare C
// API in one transaction. `conUsuarios` adds what the rows above leave out
// and the till's rows hold: the users with their PIN hashes, and the two
// product indexes every product row also writes.
void refBajada(benchmark::State& state, bool conUsuarios) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  const FilasCrudas filas;
  const std::string rest = nube().nube.url() + "/rest/v1/";
  const std::string e = kEmpresa;
  // Built once before the loop. The mirror's sales bring their payments, lines and product names
  // nested in the same answer, so no further reads are needed for them.
  const std::string lecturas[] = {
      "empresas?id=eq." + e + "&select=metodos_pago,catalogo_config,zona_horaria,moneda,nombre_comercial,rubro",
      "sedes?id=eq." + std::string(kSede) + "&select=modo_cierre",
      "empresas_cuentas_bancarias?empresa_id=eq." + e + "&activo=eq.true",
      "categorias?empresa_id=eq." + e + "&estado_activo=eq.true",
      "productos?empresa_id=eq." + e,
      "productos?empresa_id=eq." + e + "&estado_activo=eq.true&archivado=eq.false&select=id,sede_id,sedes_ids",
      "clientes?empresa_id=eq." + e,
      "perfiles?empresa_id=eq." + e + "&estado_activo=is.true&select=id,nombre_completo,rol,sede_id,pin_seguridad",
      "listas_precios?empresa_id=eq." + e + "&select=*",
      "productos_precios?select=*&lista_precio_id=in.(" + id("li", 0) + "," + id("li", 1) + ")",
      // The cloud sales' mirror: the newest voided and changed sales.
      "ventas_facturas?empresa_id=eq." + e + "&sede_id=eq." + kSede +
          "&estado_activo=is.false&select=id_pos&order=updated_at.desc&limit=100",
      "ventas_facturas?empresa_id=eq." + e + "&sede_id=eq." + kSede +
          "&estado_activo=is.true&select=id,id_pos,fecha_venta,total,descuento,propina,ventas_pagos(id_pos,tipo_pago,"
          "monto,referencia,cuenta_receptora_alias,comprobante_url,verificado),ventas_detalles(id_pos,producto_id,"
          "cantidad,precio_unitario,descuento,productos(nombre))&order=updated_at.desc&limit=50",
  };
  tarvo::memoria::mapearBloquesGrandes();
  double mb = 0;
  long fallos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tarvo::pruebas::CarpetaTemporal dir;
    sqlite3* c = abrirBaseCruda(dir / "crudo.db");
    // The indexes are made on empty tables with the clock paused, so their upkeep falls on the
    // timed upserts. The users' table has to exist before its statement can be prepared.
    if (conUsuarios)
      sqlite3_exec(c, "CREATE INDEX idx_productos_id_pos ON Productos(id_pos);"
                      "CREATE INDEX idx_productos_codigo_barras ON Productos(codigo_barras);"
                      "CREATE TABLE Usuarios (id TEXT PRIMARY KEY, nombre TEXT NOT NULL, pin_hash TEXT, "
                      "rol TEXT NOT NULL DEFAULT 'cajero', email TEXT, password_hash TEXT, sede_id TEXT);",
                   nullptr, nullptr, nullptr);
    state.ResumeTiming();
    // Covers the reads and the upserts on this thread; the faults of the hashing threads are not
    // in it.
    const long f0 = fallosPagina();
    std::size_t bytes = 0;
    // One read after another, each into a fresh body of which only the size is kept. Any status
    // but 200 ends the benchmark, since a short answer would lower the floor.
    for (const auto& l : lecturas) {
      std::string cuerpo;
      if (enviar("GET", rest + l, nube().nube.clave(), nube().token, "", cuerpo) != 200)
        return state.SkipWithError("lectura fallida");
      bytes += cuerpo.size();
    }
    // Hashing comes before BEGIN, so the write lock is not held while the cores work on the PINs.
    const std::vector<std::string> hashes = conUsuarios ? hashesPines() : std::vector<std::string>{};
    sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Categories go before products because of the foreign key.
    upsertCategorias(c, filas);
    upsertProductos(c, filas);
    upsertClientesYPrecios(c, filas);
    if (conUsuarios) upsertUsuarios(c, hashes);
    sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
    fallos = fallosPagina() - f0;
    state.PauseTiming();
    sqlite3_close(c);
    // The size of the last round's answers together, in decimal megabytes.
    mb = bytes / 1e6;
    state.ResumeTiming();
  }
  state.counters["MB"] = mb;
  state.counters["fallos_pagina"] = static_cast<double>(fallos);
}
void BM_RefBajadaCurlYUpserts(benchmark::State& state) { refBajada(state, false); }
void BM_RefBajadaCurlPinesYUpserts(benchmark::State& state) { refBajada(state, true); }

// The stand-in's own work for the product read, without the transport:
// the rows written straight into the answer, beside copying them into a
// document first.
void respuestaNubeLocal(benchmark::State& state, bool copiando) {
  if (!nube().lista) return tarvo::bench::saltar(state, "no se pudo preparar la nube local");
  // The rows are taken once, before the loop, so fetching them does not count in either variant.
  const auto filas = nube().nube.filas("productos");
  std::string error;
  // The filter is the one the product read sends, interpreted once, so the loop measures applying
  // it and writing the text.
  auto c = tarvo::nube_local::interpretarConsulta(
      tarvo::nube_local::parametrosDeConsulta(std::string("empresa_id=eq.") + kEmpresa), error);
  for (auto _ : state) {
    // Both branches end in the answer's text: one builds a filtered document and then dumps it,
    // the other writes the text straight from the rows.
    std::string r = copiando ? tarvo::nube_local::aplicar(filas, *c).dump() : tarvo::nube_local::aplicarTexto(filas, *c);
    benchmark::DoNotOptimize(r.data());
  }
}
void BM_NubeLocalProductosSinCopia(benchmark::State& state) { respuestaNubeLocal(state, false); }
void BM_RefNubeLocalProductosCopiando(benchmark::State& state) { respuestaNubeLocal(state, true); }

// Real time is used because much of the work waits on the network or runs on other threads, which
// the main thread's CPU time would miss. Each of the five repetitions runs one iteration and calls
// the function anew, so setup made before a loop is made again each time, and only the aggregates
// are printed.
#define TARVO_BAJADA(nombre) \
  BENCHMARK(nombre)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)

// These two differ only in the till they start from, so the gap between them is the cost of
// inserting against that of updating.
TARVO_BAJADA(BM_BajadaCompletaBaseVacia);
TARVO_BAJADA(BM_BajadaCompletaBaseLlena);
TARVO_BAJADA(BM_BajadaLecturas);
TARVO_BAJADA(BM_BajadaPines);
TARVO_BAJADA(BM_BajadaTransaccion);
TARVO_BAJADA(BM_RefRespuestaProductos);
TARVO_BAJADA(BM_RefParseDocumentoProductos);
TARVO_BAJADA(BM_DecodificarProductos);
TARVO_BAJADA(BM_RefBcryptEnHilos);
TARVO_BAJADA(BM_RefUpsertsProductosCApi);
// To be read beside the complete pull into an empty till; the next one adds the users and the
// product indexes, and so comes closer to what the till writes.
TARVO_BAJADA(BM_RefBajadaCurlYUpserts);
TARVO_BAJADA(BM_RefBajadaCurlPinesYUpserts);
// A pair over the same rows and filter: the difference is what building the intermediate document
// costs.
TARVO_BAJADA(BM_NubeLocalProductosSinCopia);
TARVO_BAJADA(BM_RefNubeLocalProductosCopiando);

}  // namespace
