// The tips report. This till's month, 2,000 tipped sales among 100,000 over
// 60 days, through ObtenerPropinasCaja "local", beside the same report read
// by an independent indexed query through the bare C API. And the branch's REST read of 50 pages of
// 1,000 from the in-process stand-in, beside the same 50 GETs with bare
// libcurl (the stand-in's own answer time).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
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

using tarvo::bench::columna;

// A till of 100,000 sales over 60 days (two payments each), 2,000 of the
// month's sales tipped.
constexpr int kVentas = 100'000;
constexpr int kPropinasMes = 2'000;
constexpr int kFacturasNube = 50'000;
constexpr const char* kDesde = "2026-03-01";
constexpr const char* kHasta = "2026-03-31";

std::string fecha(int i) {
  return fmt::format("2026-03-{:02}T{:02}:{:02}:00-04:00", 1 + i % 31, 8 + i % 12, i % 60);
}

// Sale i's stamp: February's 28 days, then March's 31, then April's first.
std::string fechaVenta(int i) {
  const int dia = i % 60;
  const auto [mes, d] = dia < 28 ? std::pair{2, dia + 1} : (dia < 59 ? std::pair{3, dia - 27} : std::pair{4, 1});
  return fmt::format("2026-{:02}-{:02}T{:02}:{:02}:00-04:00", mes, d, 8 + i % 12, i % 60);
}

bool poblar(tarvo::App& app, const std::string& ruta) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  auto tx = (*db)->transaccion();
  if (!tx) return false;
  if (!tx->ejecutar("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Marta', 'cajero')")) return false;
  int enMarzo = 0, propinas = 0;
  for (int i = 0; i < kVentas; ++i) {
    const std::string id = fmt::format("p{:06}", i);
    const std::string f = fechaVenta(i);
    const bool marzo = f.starts_with("2026-03");
    const bool conPropina = marzo && enMarzo++ % 25 == 0 && propinas < kPropinasMes;
    propinas += conPropina;
    if (!tx->ejecutar("INSERT INTO Pedidos (id, usuario_id, total, tasa_bcv, tipo, estado, fecha_creacion, "
                      "fecha_cierre, nombre_eventual, mesero_nombre, propina) VALUES (?, 'u1', ?, 36.5, "
                      "'venta_rapida', 'cobrado', ?, ?, ?, ?, ?)",
                      {id, 10.0 + i % 40, f, f, fmt::format("Cliente {}", i % 300), fmt::format("Mesero {}", i % 7),
                       conPropina ? 1.0 + i % 5 : 0.0}) ||
        !tx->ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, 'Efectivo USD', 6)",
                      {id + "a", id}) ||
        !tx->ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, 'Pago Móvil', 5)",
                      {id + "b", id}))
      return false;
  }
  return propinas == kPropinasMes && tx->confirmar().has_value();
}

// The month's database both sides read, built once per run. Its connections
// are closed once it is filled, so the file is whole and its WAL gone, and
// it is flushed to disk; each side then reads it once before timing. Both measure the same warm file,
// not the first read after 300,000 fresh inserts (a new file per repetition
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
  if (!ruta) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  tarvo::App app(nullptr, nullptr);
  auto db = tarvo::bd::InitDB(*ruta);
  if (!db) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  app.fijarDb(*db);
  if (auto r = tarvo::closing::ObtenerPropinasCaja(app, "local", kDesde, kHasta);
      !r || r->cantidad_facturas != kPropinasMes)
    return tarvo::bench::saltar(state, "el informe no dio 2.000 ventas");
  for (auto _ : state) {
    auto r = tarvo::closing::ObtenerPropinasCaja(app, "local", kDesde, kHasta);
    if (!r || r->cantidad_facturas != kPropinasMes) return state.SkipWithError("el informe no dio 2.000 ventas");
    benchmark::DoNotOptimize(r->total_propinas_usd);
  }
}
BENCHMARK(BM_PropinasLocalMes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same report as a careful engineer would read it against the same
// schema and its indexes: the tipped sales of the month's company days (UTC−4)
// by the tipped-sale date index, each with its payments and cashier, the
// stamp turned to UTC by SQLite; then each record's cash and digital share
// and the totals by cashier.
constexpr const char* kRefPropinas =
    "SELECT p.id, p.nombre_eventual, p.mesa_identificador, u.nombre, p.usuario_id, p.mesero_nombre, p.total, "
    "p.descuento, p.propina, p.tasa_bcv, p.estado_mesa, p.tipo, "
    "strftime('%Y-%m-%dT%H:%M:%SZ', COALESCE(p.fecha_cierre, p.fecha_creacion)), pp.id, pp.tipo_pago, pp.monto "
    "FROM Pedidos p LEFT JOIN Usuarios u ON u.id = p.usuario_id LEFT JOIN Pagos_Pedido pp ON pp.pedido_id = p.id "
    "WHERE p.propina > 0 AND substr(COALESCE(p.fecha_cierre, p.fecha_creacion), 1, 10) "
    "BETWEEN date(?1, '-1 day') AND date(?2, '+1 day') "
    "AND date(COALESCE(p.fecha_cierre, p.fecha_creacion), '-4 hours') BETWEEN ?1 AND ?2 "
    "AND IFNULL(p.estado, '') NOT IN ('anulado', 'abierto') AND IFNULL(p.usuario_id, '') <> 'sistema' "
    "ORDER BY datetime(COALESCE(p.fecha_cierre, p.fecha_creacion)) DESC, p.id, pp.rowid";

struct RegistroRef {
  std::string id, cliente, cajero, usuario, mesero, estado, tipo, fecha;
  double total = 0, descuento = 0, propina = 0, tasa = 0, efectivo = 0, digital = 0;
  std::vector<std::pair<std::string, double>> pagos;
};

void BM_PropinasLocalMesCApi(benchmark::State& state) {
  const std::string* rutaDada = rutaMes();
  if (!rutaDada) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  sqlite3* c = nullptr;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_open_v2(rutaDada->c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(c, kRefPropinas, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  }
  const auto leer = [&] {
    std::vector<RegistroRef> registros;
    registros.reserve(kPropinasMes);
    sqlite3_bind_text(s, 1, kDesde, -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, kHasta, -1, SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) {
      if (registros.empty() || registros.back().id != columna(s, 0)) {
        RegistroRef& r = registros.emplace_back();
        r.id = columna(s, 0);
        r.cliente = columna(s, 1).empty() ? "Venta Rápida" : columna(s, 1);
        r.cajero = columna(s, 3).empty() ? "Cajero POS" : columna(s, 3);
        r.usuario = columna(s, 4);
        r.mesero = columna(s, 5);
        r.total = sqlite3_column_double(s, 6);
        r.descuento = sqlite3_column_double(s, 7);
        r.propina = sqlite3_column_double(s, 8);
        r.tasa = sqlite3_column_double(s, 9);
        r.estado = columna(s, 10);
        r.tipo = columna(s, 11);
        r.fecha = columna(s, 12);
      }
      if (sqlite3_column_type(s, 13) != SQLITE_NULL)
        registros.back().pagos.emplace_back(columna(s, 14), sqlite3_column_double(s, 15));
    }
    sqlite3_reset(s);
    std::map<std::string, std::pair<int, double>> porCajero;
    for (RegistroRef& r : registros) {
      double efectivo = 0, todo = 0;
      for (const auto& [tipo, monto] : r.pagos) {
        todo += monto;
        if (tipo.starts_with("Efectivo")) efectivo += monto;
      }
      r.efectivo = todo > 0 ? r.propina * efectivo / todo : 0;
      r.digital = r.propina - r.efectivo;
      auto& g = porCajero[r.cajero];
      ++g.first;
      g.second += r.propina;
    }
    return registros.size() + porCajero.size();
  };
  if (leer() != kPropinasMes + 1) {
    sqlite3_finalize(s);
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "la lectura no dio 2.000 ventas");
  }
  for (auto _ : state) benchmark::DoNotOptimize(leer());
  sqlite3_finalize(s);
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
    for (int i = 0; i < kFacturasNube; ++i) {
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
  if (!n.iniciar()) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  tarvo::App app(nullptr, nullptr);
  const tarvo::ConfigLocal cfg = configDe(n);
  tarvo::http::Cliente cliente(std::chrono::seconds(12));
  for (auto _ : state) {
    std::string token = n.token;
    auto r = tarvo::closing::fetchPropinasViaRESTPaginado(app, cliente, token, true, {}, cfg);
    if (!r || r->size() != static_cast<std::size_t>(kFacturasNube)) return state.SkipWithError("la lectura no dio 50.000 filas");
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
  if (!n.iniciar()) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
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
