// The tips report. This till's month of 50,000 tipped orders (two payments
// each) through ObtenerPropinasCaja "local", beside its two statements
// stepped with the bare C API. And the branch's REST read of 50 pages of
// 1,000 from the in-process stand-in, beside the same 50 GETs with bare
// libcurl (the stand-in's own answer time).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <string>
#include <unistd.h>

#include "closing/propinas/fuentes.h"
#include "closing/propinas/propinas.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"

namespace {

constexpr int kPedidos = 50000;
constexpr const char* kDesde = "2026-03-01";
constexpr const char* kHasta = "2026-03-31";

std::string fecha(int i) {
  return fmt::format("2026-03-{:02}T{:02}:{:02}:00-04:00", 1 + i % 31, 8 + i % 12, i % 60);
}

bool poblar(tarvo::App& app, const std::string& ruta) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  auto tx = (*db)->transaccion();
  if (!tx) return false;
  if (!tx->ejecutar("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Marta', 'cajero')")) return false;
  for (int i = 0; i < kPedidos; ++i) {
    const std::string id = fmt::format("p{:06}", i);
    const std::string f = fecha(i);
    if (!tx->ejecutar("INSERT INTO Pedidos (id, usuario_id, total, tasa_bcv, tipo, estado, fecha_creacion, "
                      "fecha_cierre, nombre_eventual, mesero_nombre, propina) VALUES (?, 'u1', ?, 36.5, "
                      "'venta_rapida', 'cobrado', ?, ?, ?, ?, ?)",
                      {id, 10.0 + i % 40, f, f, fmt::format("Cliente {}", i % 300), fmt::format("Mesero {}", i % 7),
                       1.0 + i % 5}) ||
        !tx->ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, 'Efectivo USD', 6)",
                      {id + "a", id}) ||
        !tx->ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, 'Pago Móvil', 5)",
                      {id + "b", id}))
      return false;
  }
  return tx->confirmar().has_value();
}

// The month's database both sides read, built once per run. Its connections
// are closed once it is filled, so the file is whole and its WAL gone, and
// it is flushed to disk; each side then reads it once before timing. Both measure the same warm file,
// not the first read after 150,000 fresh inserts (a new file per repetition
// made the figures of either side swing by half).
const std::string* rutaMes() {
  static tarvo::pruebas::CarpetaTemporal dir;
  static const std::string ruta = dir / "tarvo_pos.db";
  static const bool lista = [] {
    {
      tarvo::App app(nullptr, nullptr);
      if (!poblar(app, ruta)) return false;
    }
    // Written out now, not by the kernel while the first side is timed.
    const int fd = ::open(ruta.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ::fsync(fd);
    ::close(fd);
    return true;
  }();
  return lista ? &ruta : nullptr;
}

void BM_PropinasLocalMes(benchmark::State& state) {
  const std::string* ruta = rutaMes();
  if (!ruta) return state.SkipWithError("no se pudo poblar la base");
  tarvo::App app(nullptr, nullptr);
  auto db = tarvo::bd::InitDB(*ruta);
  if (!db) return state.SkipWithError("no se pudo abrir la base");
  app.fijarDb(*db);
  if (auto r = tarvo::closing::ObtenerPropinasCaja(app, "local", kDesde, kHasta); !r || r->cantidad_facturas != kPedidos)
    return state.SkipWithError("el informe no dio 50.000 ventas");
  for (auto _ : state) {
    auto r = tarvo::closing::ObtenerPropinasCaja(app, "local", kDesde, kHasta);
    if (!r || r->cantidad_facturas != kPedidos) return state.SkipWithError("el informe no dio 50.000 ventas");
    benchmark::DoNotOptimize(r->total_propinas_usd);
  }
}
BENCHMARK(BM_PropinasLocalMes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every column of every row read, as the report reads them.
std::size_t pasar(sqlite3_stmt* s) {
  std::size_t bytes = 0;
  while (sqlite3_step(s) == SQLITE_ROW)
    for (int k = 0, n = sqlite3_column_count(s); k < n; ++k) {
      sqlite3_column_text(s, k);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, k));
    }
  sqlite3_reset(s);
  return bytes;
}

void BM_PropinasLocalMesCApi(benchmark::State& state) {
  const std::string* rutaDada = rutaMes();
  if (!rutaDada) return state.SkipWithError("no se pudo poblar la base");
  const std::string& ruta = *rutaDada;
  sqlite3* c = nullptr;
  sqlite3_stmt* pagos = nullptr;
  sqlite3_stmt* pedidos = nullptr;
  const std::string sqlPagos = tarvo::closing::sqlPropinasPagos(true);
  const std::string sqlPedidos = tarvo::closing::sqlPropinasPedidos(true);
  if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(c, sqlPagos.c_str(), -1, &pagos, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(c, sqlPedidos.c_str(), -1, &pedidos, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return state.SkipWithError("no se pudo preparar la lectura");
  }
  const auto leer = [&] {
    for (auto* s : {pagos, pedidos}) {
      sqlite3_bind_text(s, 1, kDesde, -1, SQLITE_STATIC);
      sqlite3_bind_text(s, 2, kHasta, -1, SQLITE_STATIC);
    }
    return pasar(pagos) + pasar(pedidos);
  };
  leer();
  for (auto _ : state) benchmark::DoNotOptimize(leer());
  sqlite3_finalize(pagos);
  sqlite3_finalize(pedidos);
  sqlite3_close(c);
}
BENCHMARK(BM_PropinasLocalMesCApi)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The branch's cloud: 50,000 tipped invoices with one payment each.
struct NubePropinas {
  tarvo::nube_local::NubeLocal nube;
  std::string token;
  bool iniciar() {
    if (!nube.iniciar()) return false;
    tarvo::nube_local::Json facturas = tarvo::nube_local::Json::array(), pagos = tarvo::nube_local::Json::array();
    for (int i = 0; i < kPedidos; ++i) {
      const std::string id = fmt::format("f{:06}", i);
      facturas.push_back({{"id", id}, {"id_pos", ""}, {"sede_id", "S1"}, {"empresa_id", "E1"}, {"estado_activo", true},
                          {"propina", 1.0 + i % 5}, {"total", 20}, {"fecha_venta", fecha(i)},
                          {"cajero_nombre", "Caja 2"}, {"cliente_nombre", "Cliente"}, {"mesero_nombre", "Luis"}});
      pagos.push_back({{"id", id + "a"}, {"factura_id", id}, {"tipo_pago", "Zelle"}, {"monto", 20}, {"tasa_cambio", 36.5}});
    }
    nube.insertar("ventas_facturas", facturas);
    nube.insertar("ventas_pagos", pagos);
    token = nube.emitirSesion("u1").access_token;
    return true;
  }
};

tarvo::ConfigLocal configDe(const NubePropinas& n) {
  tarvo::ConfigLocal cfg;
  cfg.sede_id = "S1";
  cfg.empresa_id = "E1";
  cfg.supabase_url = n.nube.url();
  cfg.supabase_key = n.nube.clave();
  cfg.master_key = n.token;
  return cfg;
}

void BM_PropinasSedeREST(benchmark::State& state) {
  NubePropinas n;
  if (!n.iniciar()) return state.SkipWithError("no se pudo iniciar la nube local");
  tarvo::App app(nullptr, nullptr);
  const tarvo::ConfigLocal cfg = configDe(n);
  tarvo::http::Cliente cliente(std::chrono::seconds(12));
  for (auto _ : state) {
    std::string token = n.token;
    auto r = tarvo::closing::fetchPropinasViaRESTPaginado(app, cliente, token, true, {}, cfg);
    if (!r || r->size() != static_cast<std::size_t>(kPedidos)) return state.SkipWithError("la lectura no dio 50.000 filas");
    benchmark::DoNotOptimize(r->size());
  }
}
BENCHMARK(BM_PropinasSedeREST)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

std::size_t alCuerpo(char* p, std::size_t t, std::size_t n, void* d) {
  static_cast<std::string*>(d)->append(p, t * n);
  return t * n;
}

void BM_PropinasSedeRESTCurl(benchmark::State& state) {
  NubePropinas n;
  if (!n.iniciar()) return state.SkipWithError("no se pudo iniciar la nube local");
  const std::string base =
      n.nube.url() +
      "/rest/v1/ventas_facturas?select=id,id_pos,numero_documento,numero_orden,fecha_venta,cliente_nombre,"
      "cajero_nombre,usuario_id,mesero_nombre,total,descuento,propina,tipo_documento,ventas_pagos(id,tipo_pago,monto,"
      "tasa_cambio)&sede_id=eq.S1&estado_activo=is.true&propina=gt.0&total=gte.0&empresa_id=eq.E1"
      "&order=fecha_venta.desc,id.desc";
  CURL* c = curl_easy_init();
  std::string cuerpo;
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &alCuerpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &cuerpo);
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int pagina = 0; pagina < 50; ++pagina) {
      const int desde = pagina * 1000;
      curl_slist* h = nullptr;
      h = curl_slist_append(h, ("apikey: " + n.nube.clave()).c_str());
      h = curl_slist_append(h, ("Authorization: Bearer " + n.token).c_str());
      h = curl_slist_append(h, "Range-Unit: items");
      h = curl_slist_append(h, fmt::format("Range: {}-{}", desde, desde + 999).c_str());
      const std::string url = fmt::format("{}&limit=1000&offset={}", base, desde);
      curl_easy_setopt(c, CURLOPT_URL, url.c_str());
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
      cuerpo.clear();
      const CURLcode rc = curl_easy_perform(c);
      curl_slist_free_all(h);
      if (rc != CURLE_OK) {
        curl_easy_cleanup(c);
        return state.SkipWithError("libcurl no pudo leer la página");
      }
      bytes += cuerpo.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  curl_easy_cleanup(c);
}
BENCHMARK(BM_PropinasSedeRESTCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
