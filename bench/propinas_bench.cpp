// The tips report. This till's month, 2,000 tipped sales among 100,000 over
// 60 days, as the page asks for it through the bridge (ObtenerPropinasCaja
// "local"), beside the same report read by an independent indexed query
// through the bare C API and written as JSON text behind a bare server. And the branch's REST read of 50 pages of
// 1,000 from the in-process stand-in, beside the same 50 GETs with bare
// libcurl (the stand-in's own answer time).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/json_crudo.h"
#include "bench/llamada_pagina.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "closing/operaciones.h"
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
// Equals the 50 pages of 1,000 that the libcurl loop below asks for with literal numbers, so a
// change here must be made there too.
constexpr int kFacturasNube = 50'000;
// Both ends belong to the range: the reference query compares with BETWEEN, so sales of March 1
// and March 31 count.
constexpr const char* kDesde = "2026-03-01";
constexpr const char* kHasta = "2026-03-31";

// Day, hour and minute each cycle on their own: i = 100 gives day 1 + 7, hour 8 + 4 and minute 40,
// so 2026-03-08T12:40. The stamps repeat after 1,860 invoices, which is why the paged read needs
// id as a second sort key.
std::string fecha(int i) {
  return fmt::format("2026-03-{:02}T{:02}:{:02}:00-04:00", 1 + i % 31, 8 + i % 12, i % 60);
}

// Sale i's stamp: February's 28 days, then March's 31, then April's first.
std::string fechaVenta(int i) {
  // Day, hour and minute all follow from i % 60, so the sales of one day share one stamp and their
  // order within the day rests on the id. Sale 100 has dia 40: March 13 at 12:40.
  const int dia = i % 60;
  const auto [mes, d] = dia < 28 ? std::pair{2, dia + 1} : (dia < 59 ? std::pair{3, dia - 27} : std::pair{4, 1});
  return fmt::format("2026-{:02}-{:02}T{:02}:{:02}:00-04:00", mes, d, 8 + i % 12, i % 60);
}

// Fills the till in a single transaction and returns true only if each step worked and the commit
// succeeded. The database stays set on `app`, whose lifetime the caller controls.
bool poblar(tarvo::App& app, const std::string& ruta) {
  auto db = tarvo::bd::InitDB(ruta);
  if (!db) return false;
  app.fijarDb(*db);
  // One transaction spans the 100,000 orders and 200,000 payments; a commit for each insert would
  // make the build far slower.
  auto tx = (*db)->transaccion();
  if (!tx) return false;
  if (!tx->ejecutar("INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Marta', 'cajero')")) return false;
  int enMarzo = 0, propinas = 0;
  for (int i = 0; i < kVentas; ++i) {
    const std::string id = fmt::format("p{:06}", i);
    const std::string f = fechaVenta(i);
    const bool marzo = f.starts_with("2026-03");
    // The order of the tests matters: enMarzo grows only for March sales, because && stops before
    // it for the others. It picks March sales 0, 25, 50 and so on. March holds 51,658 sales, which
    // would give 2,067 tips, so the last test is what stops the count at 2,000.
    const bool conPropina = marzo && enMarzo++ % 25 == 0 && propinas < kPropinasMes;
    propinas += conPropina;
    // Each order gets payments of 6 in cash and 5 by mobile, 11 in all, whatever its total of 10
    // to 49. The tip is therefore split by what was paid, 6/11 and 5/11, and not by the total.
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
  // The count is tested before the commit, so a database with another number of tips is never
  // confirmed. Both benchmarks look for exactly 2,000 in their answers.
  return propinas == kPropinasMes && tx->confirmar().has_value();
}

// The month's database both sides read, built once per run. Its connections
// are closed once it is filled, so the file is whole and its WAL gone, and
// it is flushed to disk; each side then reads it once before timing. Both measure the same warm file,
// not the first read after 300,000 fresh inserts (a new file per repetition
// made the figures of either side swing by half).
const std::string* rutaMes() {
  // Function statics are initialised once and in this order, since the path needs the folder and
  // the build needs the path. A failed build is remembered as well: later repetitions get nullptr
  // at once and do not try again.
  static tarvo::pruebas::CarpetaTemporal dir;
  static const std::string ruta = dir / "tarvo_pos.db";
  static const bool lista = [] {
    {
      tarvo::App app(nullptr, nullptr);
      if (!poblar(app, ruta)) return false;
    }
    // Written out now, not by the kernel while the first side is timed.
    const int fd = ::open(ruta.c_str(), O_RDONLY);
    // Read-only access is enough here, because fsync writes out the file's pending pages whichever
    // descriptor dirtied them.
    if (fd < 0) return false;
    ::fsync(fd);
    ::close(fd);
    return true;
  }();
  return lista ? &ruta : nullptr;
}

// The page's call for the month, through the bridge.
void BM_PropinasLocalMes(benchmark::State& state) {
  const std::string* ruta = rutaMes();
  if (!ruta) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  tarvo::App app(nullptr, nullptr);
  auto db = tarvo::bd::InitDB(*ruta);
  if (!db) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  app.fijarDb(*db);
  // The operations are registered against `app` by reference, so `app` is declared before the
  // bridge and outlives it.
  tarvo::bench::PuentePrograma puente(
      [&](tarvo::puente::RegistroOperaciones& ops) { tarvo::registrarOperacionesClosing(ops, app); });
  if (!puente.cliente()) return tarvo::bench::saltar(state, "no se pudo iniciar el puente");
  const std::string args = fmt::format(R"(["local", "{}", "{}"])", kDesde, kHasta);
  // This untimed call warms the file and proves the answer at the same time: a report with another
  // number of sales skips the run, so a quick but wrong answer never becomes a figure.
  if (puente.cliente()->llamar("ObtenerPropinasCaja", args).find("\"cantidad_facturas\":2000") == std::string::npos)
    return tarvo::bench::saltar(state, "el informe no dio 2.000 ventas");
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& r = puente.cliente()->llamar("ObtenerPropinasCaja", args);
    // Only emptiness is tested inside the loop; searching the text for the count here would add
    // its own cost to the time.
    if (r.empty()) return state.SkipWithError("el informe falló");
    bytes = r.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
// Process CPU time covers the threads of the whole process, so work done on the bridge's threads
// counts and not just the wait of the calling thread.
BENCHMARK(BM_PropinasLocalMes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same report as a careful engineer would read it against the same
// schema and its indexes: the tipped sales of the month's company days (UTC−4)
// by the tipped-sale date index, each with its payments and cashier; then
// each record's cash and digital share, the totals by cashier, waiter and
// method, and the answer written as JSON text.
constexpr const char* kRefPropinas =
    "SELECT p.id, p.nombre_eventual, p.mesa_identificador, u.nombre, p.usuario_id, p.mesero_nombre, p.total, "
    "p.descuento, p.propina, p.tasa_bcv, p.estado_mesa, p.tipo, COALESCE(p.fecha_cierre, p.fecha_creacion), "
    "pp.id, pp.tipo_pago, pp.monto "
    "FROM Pedidos p LEFT JOIN Usuarios u ON u.id = p.usuario_id LEFT JOIN Pagos_Pedido pp ON pp.pedido_id = p.id "
    "WHERE p.propina > 0 AND substr(COALESCE(p.fecha_cierre, p.fecha_creacion), 1, 10) "
    "BETWEEN date(?1, '-1 day') AND date(?2, '+1 day') "
    "AND date(COALESCE(p.fecha_cierre, p.fecha_creacion), '-4 hours') BETWEEN ?1 AND ?2 "
    "AND IFNULL(p.estado, '') NOT IN ('anulado', 'abierto') AND IFNULL(p.usuario_id, '') <> 'sistema' "
    "ORDER BY datetime(COALESCE(p.fecha_cierre, p.fecha_creacion)) DESC, p.id, pp.rowid";

// Rounds to two decimals, halves away from zero: 0.5454 becomes 0.55.
double centavos(double x) { return std::round(x * 100) / 100; }

struct PagoRef {
  std::string id, tipo;
  double monto = 0;
};
// One sale with its payments. The reading fills everything but efectivo and digital, which
// informeJson works out from the payments.
struct RegistroRef {
  std::string id, cliente, cajero, usuario, mesero, estado, tipo, fecha;
  double total = 0, descuento = 0, propina = 0, tasa = 0, efectivo = 0, digital = 0;
  std::vector<PagoRef> pagos;
};
// One type serves the three groupings. Cashiers use usuario, efectivo and digital, methods use
// esEfectivo, and waiters need only the name, the count and the two sums.
struct GrupoRef {
  std::string nombre, usuario;
  int n = 0;
  double usd = 0, bs = 0, efectivo = 0, digital = 0;
  bool esEfectivo = false;
};

// Groups in their first sale's order, then largest first.
void ordenar(std::vector<GrupoRef>& g) {
  // Compares the unrounded sums. The sort must be stable, or groups with equal sums would lose the
  // order of their first sale.
  std::stable_sort(g.begin(), g.end(), [](const GrupoRef& a, const GrupoRef& b) { return a.usd > b.usd; });
}

// Works in two passes: the first splits each tip and adds it to its groups, the second writes the
// JSON. It changes the records it is given, storing each sale's cash and digital share for the
// second pass.
std::string informeJson(std::vector<RegistroRef>& registros) {
  namespace j = tarvo::bench::json;
  std::vector<GrupoRef> cajeros, meseros, metodos;
  // The maps hold positions in the vectors and not pointers, because a push_back may move the
  // elements.
  std::map<std::string, std::size_t> iCajero, iMesero, iMetodo;
  // Finds the group of a key or appends a new one. The reference it returns holds only until the
  // same vector grows again; c and m below can live side by side because they come from different
  // vectors.
  const auto grupo = [](std::vector<GrupoRef>& v, std::map<std::string, std::size_t>& i, const std::string& k) -> GrupoRef& {
    // Offers the next free position: a new key takes it and gets its element just below, while a
    // known key keeps the position it had.
    auto [it, nuevo] = i.try_emplace(k, v.size());
    if (nuevo) v.push_back({k});
    return v[it->second];
  };
  double usd = 0, bs = 0, efectivo = 0, digital = 0;
  for (RegistroRef& r : registros) {
    double pagado = 0, enEfectivo = 0;
    for (const auto& p : r.pagos)
      if (p.monto > 0) {
        // Payments of zero or less stay out of the sum. The loop over methods below applies the
        // same test, so wherever it divides by pagado at least one positive payment is in it.
        pagado += p.monto;
        if (p.tipo.starts_with("Efectivo")) enEfectivo += p.monto;
      }
    // A tip of 3 on payments of 6 in cash and 5 by mobile gives 3 * 6 / 11 = 1.636, so 1.64 in
    // cash. A sale without positive payments has no cash share, and the test avoids a division by
    // zero.
    r.efectivo = pagado > 0 ? centavos(r.propina * enEfectivo / pagado) : 0;
    // Taken as the remainder and not rounded from its own share, so the two parts add up to the
    // tip: 3 - 1.64 = 1.36.
    r.digital = centavos(r.propina - r.efectivo);
    const double propinaBs = centavos(r.propina * r.tasa);
    GrupoRef& c = grupo(cajeros, iCajero, r.cajero);
    // The group's key is the cashier's name, so the id kept is that of the last sale read under
    // that name.
    c.usuario = r.usuario;
    ++c.n, c.usd += r.propina, c.bs += propinaBs, c.efectivo += r.efectivo, c.digital += r.digital;
    // Sales without a waiter are gathered under one label here, while the sale's own entry further
    // down keeps the empty name.
    GrupoRef& m = grupo(meseros, iMesero, r.mesero.empty() ? "Sin asignar" : r.mesero);
    ++m.n, m.usd += r.propina, m.bs += propinaBs;
    for (const auto& p : r.pagos) {
      if (!(p.monto > 0)) continue;
      GrupoRef& g = grupo(metodos, iMetodo, p.tipo);
      g.esEfectivo = p.tipo.starts_with("Efectivo");
      // The shares are added unrounded, 1.636 and 1.364 for a tip of 3, and rounded once when
      // written, so errors of a cent do not pile up. The count grows by payment: two payments of
      // one type in a sale would add two.
      ++g.n, g.usd += r.propina * p.monto / pagado, g.bs += propinaBs * p.monto / pagado;
    }
    usd += r.propina, bs += propinaBs, efectivo += r.efectivo, digital += r.digital;
  }
  // Sorting comes after the last look-up, since it moves the groups and leaves the positions in
  // the maps stale.
  for (auto* g : {&cajeros, &meseros, &metodos}) ordenar(*g);

  std::string s = "{";
  // This and the next three helpers append to the same string, so the order of the calls is the
  // order of the fields in the answer.
  const auto campoTexto = [&](const char* k, std::string_view v) {
    j::clave(s, k);
    j::texto(s, v);
  };
  const auto campoNumero = [&](const char* k, double v) {
    j::clave(s, k);
    j::numero(s, v);
  };
  const auto campoEntero = [&](const char* k, long long v) {
    j::clave(s, k);
    j::entero(s, v);
  };
  const auto campoLogico = [&](const char* k, bool v) {
    j::clave(s, k);
    j::logico(s, v);
  };
  campoTexto("modo", "local");
  campoTexto("origen", "local");
  campoTexto("advertencia", "");
  campoTexto("usuario_activo_id", "");
  campoTexto("usuario_activo_nombre", "");
  campoNumero("total_propinas_usd", centavos(usd));
  campoNumero("total_propinas_bs", centavos(bs));
  campoNumero("total_efectivo_usd", centavos(efectivo));
  campoNumero("total_digital_usd", centavos(digital));
  campoEntero("cantidad_facturas", static_cast<long long>(registros.size()));
  // An empty report has an average of 0; dividing by its size would give NaN, which JSON cannot
  // hold.
  campoNumero("promedio_propina_usd", registros.empty() ? 0 : centavos(usd / static_cast<double>(registros.size())));
  // Writes an array of objects, with `uno` adding the fields of one element. Since everything goes
  // to the end of `s`, a call can sit inside another, as the payments do within each sale.
  const auto lista = [&](const char* k, const auto& v, const auto& uno) {
    j::clave(s, k);
    s += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      s += i ? ",{" : "{";
      uno(v[i]);
      s += '}';
    }
    s += ']';
  };
  lista("por_cajero", cajeros, [&](const GrupoRef& g) {
    campoTexto("nombre", g.nombre);
    campoTexto("usuario_id", g.usuario);
    campoEntero("facturas", g.n);
    campoNumero("monto_usd", centavos(g.usd));
    campoNumero("monto_bs", centavos(g.bs));
    campoNumero("efectivo_usd", centavos(g.efectivo));
    campoNumero("digital_usd", centavos(g.digital));
    campoLogico("es_mi_usuario", false);
  });
  lista("por_mesero", meseros, [&](const GrupoRef& g) {
    campoTexto("nombre", g.nombre);
    campoEntero("mesas", g.n);
    campoNumero("monto_usd", centavos(g.usd));
    campoNumero("monto_bs", centavos(g.bs));
  });
  lista("por_metodo_pago", metodos, [&](const GrupoRef& g) {
    campoTexto("metodo", g.nombre);
    campoLogico("es_efectivo", g.esEfectivo);
    campoEntero("facturas", g.n);
    campoNumero("monto_usd", centavos(g.usd));
    campoNumero("monto_bs", centavos(g.bs));
  });
  lista("facturas", registros, [&](const RegistroRef& r) {
    // At most eight characters of the id, in capitals: p000028 has seven and becomes P000028
    // whole.
    std::string documento = r.id.substr(0, 8);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : documento) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    campoTexto("id", r.id);
    campoTexto("id_pos", r.id);
    campoTexto("numero_documento", documento);
    campoTexto("numero_orden", "");
    campoTexto("fecha_creacion", r.fecha);
    campoTexto("nombre_eventual", r.cliente);
    campoTexto("cliente_nombre", r.cliente);
    campoTexto("cajero", r.cajero);
    campoTexto("cajero_nombre", r.cajero);
    campoTexto("usuario_id", r.usuario);
    campoTexto("mesero_nombre", r.mesero);
    campoNumero("total", centavos(r.total));
    campoNumero("descuento", centavos(r.descuento));
    campoNumero("propina", r.propina);
    campoNumero("propina_bs", centavos(r.propina * r.tasa));
    campoNumero("propina_efectivo_usd", r.efectivo);
    campoNumero("propina_digital_usd", r.digital);
    campoNumero("tasa_bcv", r.tasa);
    campoTexto("estado_mesa", r.estado);
    campoTexto("tipo_documento", r.tipo);
    j::clave(s, "metodos_pago");
    s += '[';
    // The views point into the sale's own payments, which do not change while it is written. Each
    // method is listed once, in the order of its first payment; a linear search will do for so
    // few.
    std::vector<std::string_view> vistos;
    for (const auto& p : r.pagos)
      if (std::find(vistos.begin(), vistos.end(), p.tipo) == vistos.end()) {
        if (!vistos.empty()) s += ',';
        vistos.push_back(p.tipo);
        j::texto(s, p.tipo);
      }
    s += ']';
    lista("pagos", r.pagos, [&](const PagoRef& p) {
      campoTexto("id", p.id);
      campoTexto("tipo", p.tipo);
      campoNumero("monto", centavos(p.monto));
      // The query reads no rate per payment, so each one carries the rate of its sale.
      campoNumero("tasa_cambio", r.tasa);
    });
    campoLogico("es_mi_usuario", false);
    campoLogico("es_local", true);
  });
  s += '}';
  return s;
}

void BM_PropinasLocalMesCApi(benchmark::State& state) {
  const std::string* rutaDada = rutaMes();
  if (!rutaDada) return tarvo::bench::saltar(state, "no se pudo poblar la base");
  tarvo::bench::Crudo k;
  // The statement is prepared once and run again for each answer, so the timed part holds no SQL
  // compilation. If the file does not open, nothing is prepared and `s` stays null.
  sqlite3_stmt* s = k.abrir(*rutaDada) ? k.preparar(kRefPropinas) : nullptr;
  if (!s) return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  const auto responder = [&] {
    std::vector<RegistroRef> registros;
    registros.reserve(kPropinasMes);
    // Each date serves twice in the query: first widened by a day on the stored text, February 28
    // to April 1, then exactly on the UTC−4 day. SQLITE_STATIC tells SQLite not to copy the text,
    // which is right for constants that live as long as the program.
    sqlite3_bind_text(s, 1, kDesde, -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, kHasta, -1, SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) {
      // A sale returns one row per payment, 4,000 rows for the 2,000 sales. The ORDER BY keeps the
      // rows of a sale together, so comparing with the last record is enough to notice a new one.
      if (registros.empty() || registros.back().id != columna(s, 0)) {
        RegistroRef& r = registros.emplace_back();
        r.id = columna(s, 0);
        r.cliente = columna(s, 1).empty() ? "Venta Rápida" : columna(s, 1);
        r.cajero = columna(s, 3).empty() ? "Cajero POS" : columna(s, 3);
        r.usuario = columna(s, 4);
        r.mesero = columna(s, 5);
        r.total = sqlite3_column_double(s, 6);
        r.descuento = sqlite3_column_double(s, 7);
        // Rounded on reading, so the shares, groups and totals all start from whole cents.
        r.propina = centavos(sqlite3_column_double(s, 8));
        // A missing rate reads as 0 and, like any rate not above 1, becomes 1, so the amount in
        // bolívares then equals the one in dollars.
        r.tasa = sqlite3_column_double(s, 9) > 1 ? sqlite3_column_double(s, 9) : 1;
        r.estado = columna(s, 10);
        r.tipo = columna(s, 11).empty() ? "VENTA" : columna(s, 11);
        r.fecha = columna(s, 12);
      }
      // The LEFT JOIN gives a sale without payments one row with a null payment id; the sale stays
      // in the report with an empty list.
      if (sqlite3_column_type(s, 13) != SQLITE_NULL)
        registros.back().pagos.push_back({columna(s, 13), columna(s, 14), sqlite3_column_double(s, 15)});
    }
    // Ends the read and makes the statement ready for the next call; SQLite refuses to bind values
    // to a statement that is still running.
    sqlite3_reset(s);
    return informeJson(registros);
  };
  if (responder().find("\"cantidad_facturas\":2000") == std::string::npos)
    return tarvo::bench::saltar(state, "la lectura no dio 2.000 ventas");
  // The handler ignores the request and answers for the dates bound above. The arguments are still
  // sent, so the request matches the one the bridge gets.
  tarvo::bench::ServidorCrudo servidor([&](const std::string&) { return responder(); });
  if (!servidor.cliente()) return tarvo::bench::saltar(state, "no se pudo iniciar el servidor mínimo");
  const std::string args = fmt::format(R"(["local", "{}", "{}"])", kDesde, kHasta);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& r = servidor.cliente()->llamar("ObtenerPropinasCaja", args);
    if (r.empty()) return state.SkipWithError("el informe falló");
    bytes = r.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PropinasLocalMesCApi)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The branch's cloud: 50,000 tipped invoices with one payment each.
struct NubePropinas {
  tarvo::nube_local::NubeLocal nube;
  std::string token;
  // Has to run before configDe or the benchmarks use the object, since the token is empty until
  // then.
  bool iniciar() {
    if (!nube.iniciar()) return false;
    tarvo::nube_local::Json facturas = tarvo::nube_local::Json::array(), pagos = tarvo::nube_local::Json::array();
    for (int i = 0; i < kFacturasNube; ++i) {
      const std::string id = fmt::format("f{:06}", i);
      // Each invoice is active, belongs to S1 and E1 and has a tip of 1 to 5, so it passes the
      // filters of the read and 50,000 rows are expected back.
      facturas.push_back({{"id", id}, {"id_pos", ""}, {"sede_id", "S1"}, {"empresa_id", "E1"}, {"estado_activo", true},
                          {"propina", 1.0 + i % 5}, {"total", 20}, {"fecha_venta", fecha(i)},
                          {"cajero_nombre", "Caja 2"}, {"cliente_nombre", "Cliente"}, {"mesero_nombre", "Luis"}});
      // factura_id ties the payment to its invoice, which lets the read embed the payments in each
      // row.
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
    // A fresh copy for each iteration, so every read starts from the same token whatever the call
    // does with its argument.
    std::string token = n.token;
    auto r = tarvo::closing::fetchPropinasViaRESTPaginado(app, cliente, token, true, {}, cfg);
    // A short read stops the run, since fewer rows would pass for a faster report.
    if (!r || r->size() != static_cast<std::size_t>(kFacturasNube)) return state.SkipWithError("la lectura no dio 50.000 filas");
    benchmark::DoNotOptimize(r->size());
  }
}
BENCHMARK(BM_PropinasSedeREST)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// Body callback for libcurl, which may deliver one answer in several pieces without a closing
// zero. It must return the number of bytes taken; another number makes the transfer fail.
std::size_t alCuerpo(char* p, std::size_t t, std::size_t n, void* d) {
  static_cast<std::string*>(d)->append(p, t * n);
  return t * n;
}

void BM_PropinasSedeRESTCurl(benchmark::State& state) {
  NubePropinas n;
  if (!n.iniciar()) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  // The filters and order are fixed here; limit and offset are added for each page.
  const std::string base =
      n.nube.url() +
      "/rest/v1/ventas_facturas?select=id,id_pos,numero_documento,numero_orden,fecha_venta,cliente_nombre,"
      "cajero_nombre,usuario_id,mesero_nombre,total,descuento,propina,tipo_documento,ventas_pagos(id,tipo_pago,monto,"
      "tasa_cambio)&sede_id=eq.S1&estado_activo=is.true&propina=gt.0&total=gte.0&empresa_id=eq.E1"
      "&order=fecha_venta.desc,id.desc";
  // One handle serves all pages and iterations, so libcurl can reuse its connection and does not
  // open one per page.
  CURL* c = curl_easy_init();
  std::string cuerpo;
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &alCuerpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &cuerpo);
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int pagina = 0; pagina < 50; ++pagina) {
      const int desde = pagina * 1000;
      // The list is built anew for each page because the Range header changes. libcurl copies each
      // line as it is appended, so the temporary strings may go.
      curl_slist* h = nullptr;
      h = curl_slist_append(h, ("apikey: " + n.nube.clave()).c_str());
      h = curl_slist_append(h, ("Authorization: Bearer " + n.token).c_str());
      h = curl_slist_append(h, "Range-Unit: items");
      // Both ends of the range are included, hence the 999: page 3 asks for rows 3000 to 3999.
      h = curl_slist_append(h, fmt::format("Range: {}-{}", desde, desde + 999).c_str());
      const std::string url = fmt::format("{}&limit=1000&offset={}", base, desde);
      curl_easy_setopt(c, CURLOPT_URL, url.c_str());
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
      cuerpo.clear();
      const CURLcode rc = curl_easy_perform(c);
      // libcurl keeps only a pointer to the header list, so it is freed after the transfer, and
      // before the result is tested so that both paths release it.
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
