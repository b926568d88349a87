// Receivables. The refresh of 1,000 pending cloud invoices from the
// in-process stand-in, beside the same GETs with bare libcurl plus the
// mirror's statements per invoice on the bare C API (one transaction per
// invoice). The receivables screen's two reads over 1,000 debtors with
// 5,000 debts (the debtors list, one debtor's debts with their products),
// as the page calls them through the bridge, beside independent indexed
// queries answering the same JSON behind a bare server.
// A debt payment (no session, so no send) and a payment spread over 50
// debts, beside the same statements in one bare transaction per debt.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/json_crudo.h"
#include "bench/llamada_pagina.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "closing/deudas/abonos.h"
#include "closing/deudas/deudas_abiertas.h"
#include "closing/deudas/listas_deudas.h"
#include "closing/deudas/sentencias_deudas.h"
#include "closing/deudas/sincronizar_deudas.h"
#include "closing/operaciones.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_deudas.h"

namespace {

namespace deudas = tarvo::closing::deudas;
using tarvo::bench::texto;
using Json = nlohmann::json;

constexpr const char* kSede = "S1";
// Falls after the 2026-10-01 cut written into the reference queries; an earlier date on the debts
// would drop them from the results.
constexpr const char* kFecha = "2026-11-10T10:00:00-04:00";

struct Entorno {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::nube_local::NubeLocal nube;
  tarvo::App app{nullptr, nullptr};
  std::string ruta, token;

  // `conSesion`: linked with a live session (the refresh); without one
  // nothing is sent and no refresh starts in the background.
  bool abrir(bool conSesion) {
    ruta = dir / "tarvo_pos.db";
    // The credentials go to a file in the temporary folder, so each environment starts with its
    // own store and leaves the machine's alone.
    tarvo::fijarAlmacenCredenciales(app, tarvo::credenciales::almacenArchivo(dir / "credenciales.json"));
    auto db = tarvo::bd::InitDB(ruta);
    if (!db) return false;
    app.fijarDb(*db);
    tarvo::nube_local::registrarRpcDeudas(nube);
    if (!nube.iniciar()) return false;
    if (!(*db)->ejecutar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ?, "
                         "empresa_id = 'emp-1', tasa_bcv_nube = 36.5 WHERE id = 1",
                         {nube.url(), nube.clave(), kSede}))
      return false;
    // From here on only the refresh needs a token; without a session it stays empty.
    if (!conSesion) return true;
    token = nube.emitirSesion("u1").access_token;
    return tarvo::SetMasterKey(app, token).has_value();
  }

  // Writes one pending debt with the sale behind it, inside the caller's transaction. The balance
  // serves as order total, amount owed and original total, so the debt starts wholly unpaid. The
  // sale day comes from the length of the id: a six-character id such as d00042 gives 1 + 6 % 28 =
  // 7, so every debt of the large seed is dated 2026-11-07. A false result means the caller must
  // leave without confirming.
  bool deuda(tarvo::bd::Enlace& tx, const std::string& id, const std::string& cliente, double saldo) {
    const std::string pedido = "ped-" + id;
    // The system user is shared by all debts, so the insert has to tolerate finding it already
    // there from the second debt on.
    return tx.ejecutar("INSERT INTO Usuarios (id, nombre, rol) VALUES ('sistema', 'Sistema Nube', 'admin') "
                       "ON CONFLICT(id) DO NOTHING")
               .has_value() &&
           tx.ejecutar("INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, total, tipo, "
                       "estado, fecha_creacion) VALUES (?, ?, 'sistema', ?, ?, ?, 'venta_rapida', 'cobrado', ?)",
                       {pedido, kSede, cliente, "Cliente " + cliente, saldo, kFecha})
               .has_value() &&
           tx.ejecutar("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, cliente_id, nombre_eventual, monto_adeudado, "
                       "estado, sede_id, numero_documento, total_original, fecha_venta) "
                       "VALUES (?, ?, ?, ?, ?, 'pendiente', ?, ?, ?, ?)",
                       {id, pedido, cliente, "Cliente " + cliente, saldo, kSede, "F-" + id, saldo,
                        fmt::format("2026-11-{:02}T10:00:00-04:00", 1 + id.size() % 28)})
               .has_value();
  }
};

// ---- the refresh of 1,000 invoices

constexpr int kFacturas = 1000;

// Fills the cloud table with 1,000 active invoices of the branch. Balances run from 20 to 28 and
// totals from 40 to 48, so each one passes the balance filter of the bare query. The 200 customer
// names carry five invoices each.
bool sembrarFacturas(Entorno& e) {
  Json filas = Json::array();
  for (int i = 0; i < kFacturas; ++i)
    filas.push_back({{"id", fmt::format("fac-{:05}", i)}, {"id_pos", ""}, {"empresa_id", "emp-1"},
                     {"sede_id", kSede}, {"numero_documento", fmt::format("F-{:05}", i)}, {"numero_orden", nullptr},
                     {"fecha_venta", kFecha}, {"total", 40.0 + i % 9}, {"saldo_pendiente", 20.0 + i % 9},
                     {"cliente_id", nullptr}, {"cliente_nombre", fmt::format("Cliente {}", i % 200)},
                     {"estado_activo", true}});
  e.nube.insertar("ventas_facturas", filas);
  // The first refresh writes every debt; the timed ones bring them up to date.
  auto r = deudas::sincronizarDeudasNubeSede(e.app, kSede, e.token);
  // Anything but exactly 1,000 fails the setup, so the timed passes start with the debts already
  // written and measure updates.
  return r && *r == kFacturas;
}

void BM_RefrescoDeudas1000(benchmark::State& state) {
  Entorno e;
  if (!e.abrir(true) || !sembrarFacturas(e)) return tarvo::bench::saltar(state, "no se pudo sembrar la nube");
  for (auto _ : state) {
    auto r = deudas::sincronizarDeudasNubeSede(e.app, kSede, e.token);
    // The count is checked on each pass, so a refresh that read only part of the invoices cannot
    // pass as a fast one.
    if (!r || *r != kFacturas) return state.SkipWithError("el refresco no dio 1.000 facturas");
  }
}
// Wall time is used because much of a refresh is spent waiting for answers, which the measuring
// thread's CPU time would not show.
BENCHMARK(BM_RefrescoDeudas1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The body can arrive in several pieces, hence the append. Returning any other size than the one
// received would make libcurl abort the transfer.
std::size_t alCuerpo(char* p, std::size_t t, std::size_t n, void* d) {
  static_cast<std::string*>(d)->append(p, t * n);
  return t * n;
}

// Gives the body of a 200 answer and an empty string for any other outcome, which the caller then
// finds is not a JSON array. The handle is passed in and reused, so libcurl can keep its
// connection open between pages.
std::string leer(CURL* c, const std::string& url, curl_slist* cabeceras) {
  std::string cuerpo;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabeceras);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &alCuerpo);
  // The target is a local string, so this option must be set again on every call; the pointer left
  // from the previous one is no longer valid.
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &cuerpo);
  long estado = 0;
  if (curl_easy_perform(c) != CURLE_OK) return {};
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
  return estado == 200 ? cuerpo : std::string();
}

// Repeats the refresh by hand: read the pages, then run the mirror's statements for each invoice
// in a transaction of its own, then read the linked debts. Statements are prepared once and
// rebound for each invoice, so preparation is not timed.
void BM_RefrescoDeudas1000Crudo(benchmark::State& state) {
  Entorno e;
  if (!e.abrir(true) || !sembrarFacturas(e)) return tarvo::bench::saltar(state, "no se pudo sembrar la nube");
  tarvo::bench::Crudo k;
  if (!k.abrir(e.ruta)) return tarvo::bench::saltar(state, "no se pudo abrir la base");
  auto* contar = k.preparar(deudas::kContarAbonosPendientes);
  auto* sistema = k.preparar(deudas::kUsuarioSistemaDeudas);
  auto* pedido = k.preparar(deudas::kEspejoPedido);
  auto* pago = k.preparar(deudas::kEspejoPagoImportado);
  auto* buscar = k.preparar(deudas::kEspejoBuscar);
  auto* actualizar = k.preparar(deudas::kEspejoActualizar);
  auto* vinculadas = k.preparar(deudas::kDeudasVinculadas);
  // IMMEDIATE takes the write lock at the start, so the reads and writes of one invoice run under
  // the same lock instead of asking for it halfway.
  auto* empezar = k.preparar("BEGIN IMMEDIATE");
  auto* confirmar = k.preparar("COMMIT");
  if (!contar || !sistema || !pedido || !pago || !buscar || !actualizar || !vinculadas || !empezar || !confirmar)
    return tarvo::bench::saltar(state, sqlite3_errmsg(k.c));

  const std::string base = e.nube.url() +
                           "/rest/v1/ventas_facturas?select=id,id_pos,numero_documento,numero_orden,fecha_venta,total,"
                           "saldo_pendiente,cliente_id,cliente_nombre,sede_id,clientes(nombre,rif_cedula,telefono)"
                           "&sede_id=eq.S1&estado_activo=is.true&saldo_pendiente=gt.0&order=fecha_venta.desc&limit=1000";
  // libcurl does not copy the header list, so it has to live until the last request using it is
  // done.
  curl_slist* cab = nullptr;
  cab = curl_slist_append(cab, ("apikey: " + e.nube.clave()).c_str());
  cab = curl_slist_append(cab, ("Authorization: Bearer " + e.token).c_str());
  CURL* c = curl_easy_init();
  int n = 0;
  for (auto _ : state) {
    int mirados = 0;
    // The 1,000 invoices fill the first page exactly, so only a second read at offset 1000 shows
    // that there are no more. It should come back as an empty array and add nothing to the count.
    for (const std::string& url : {base, base + "&offset=1000"}) {
      // With exceptions turned off, a broken or empty body gives a discarded value, which the
      // array check below rejects.
      const Json filas = Json::parse(leer(c, url, cab), nullptr, false);
      if (!filas.is_array()) return state.SkipWithError("la lectura falló");
      for (const auto& f : filas) {
        // The default applies only when the key is absent; a null under the key would throw. The
        // seeded fields that are null, numero_orden and cliente_id, are not read here.
        const std::string id = f.value("id", ""), nombre = f.value("cliente_nombre", "");
        const std::string documento = f.value("numero_documento", "");
        const double total = f.value("total", 0.0), saldo = f.value("saldo_pendiente", 0.0);
        const std::string fecha = f.value("fecha_venta", "");
        tarvo::bench::paso(empezar);
        for (int i = 1; i <= 4; ++i) texto(contar, i, id);
        tarvo::bench::paso(contar);
        tarvo::bench::paso(sistema);
        texto(pedido, 1, id);
        texto(pedido, 2, kSede);
        for (int i : {3, 5, 6}) texto(pedido, i, "");
        texto(pedido, 4, nombre);
        sqlite3_bind_double(pedido, 7, total);
        sqlite3_bind_double(pedido, 8, saldo);
        texto(pedido, 9, fecha);
        texto(pedido, 10, fecha);
        tarvo::bench::paso(pedido);
        // The counter runs on across passes, so a payment id is never offered twice to the same
        // database.
        texto(pago, 1, fmt::format("pago-{}", ++n));
        texto(pago, 2, id);
        sqlite3_bind_double(pago, 3, total);
        texto(pago, 4, fecha);
        texto(pago, 5, id);
        tarvo::bench::paso(pago);
        for (int i : {1, 2, 3, 4, 5}) texto(buscar, i, id);
        std::string deuda;
        // The text belongs to the statement and dies with its reset, so it is copied into a string
        // first. With no row found the id stays empty.
        if (sqlite3_step(buscar) == SQLITE_ROW) deuda = reinterpret_cast<const char*>(sqlite3_column_text(buscar, 0));
        sqlite3_reset(buscar);
        // Thirteen texts for parameters 1 to 13, in order; the numbers take 14 to 16 and the debt
        // found above goes last as 17. Adding a value here shifts all of those and the loop's
        // bound.
        const std::string valores[] = {id, id, kSede, documento, "", "", "", "", "", "", fecha, fecha, nombre};
        for (int i = 0; i < 13; ++i) texto(actualizar, i + 1, valores[i]);
        sqlite3_bind_double(actualizar, 14, saldo);
        sqlite3_bind_double(actualizar, 15, total);
        sqlite3_bind_double(actualizar, 16, total);
        texto(actualizar, 17, deuda);
        tarvo::bench::paso(actualizar);
        // One commit per invoice, so a pass over the seed pays for 1,000 commits.
        tarvo::bench::paso(confirmar);
        ++mirados;
      }
    }
    // The rows are read to the end, because the cost of the query lies in stepping through them.
    texto(vinculadas, 1, kSede);
    while (sqlite3_step(vinculadas) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(vinculadas, 0));
    sqlite3_reset(vinculadas);
    if (mirados != kFacturas) return state.SkipWithError("la lectura no dio 1.000 facturas");
  }
  curl_easy_cleanup(c);
  curl_slist_free_all(cab);
}
BENCHMARK(BM_RefrescoDeudas1000Crudo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// ---- the receivables screen over 1,000 debtors with 5,000 debts

constexpr int kDeudores = 1'000;
// Dealt round robin, so each of the 1,000 debtors gets five debts: cli-0042 owns indexes 42, 1042,
// 2042, 3042 and 4042.
constexpr int kDeudas = 5'000;

// Each debt on a credit sale of two lines, newest first by the debt's index.
bool sembrarDeudas(Entorno& e) {
  // One transaction covers all the rows; committing each of the 20,000 inserts by itself would
  // make the setup far slower. Any failure returns before the confirmation.
  auto tx = e.app.db()->transaccion();
  if (!tx) return false;
  for (int i = 0; i < kDeudas; ++i) {
    const std::string id = fmt::format("d{:05}", i);
    if (!e.deuda(*tx, id, fmt::format("cli-{:04}", i % kDeudores), 5.0 + i % 17) ||
        !tx->ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, "
                      "precio_unitario) VALUES (?, ?, 'p1', 'Arepa Reina Pepiada', 2, 3.5), (?, ?, 'p2', "
                      "'Jugo de Parchita', 1, 2)",
                      {id + "-a", "ped-" + id, id + "-b", "ped-" + id}))
      return false;
  }
  // The bare side reads through another connection, which sees none of these rows until this
  // commit.
  return tx->confirmar().has_value();
}

// The program behind its bridge, with the closing's operations.
struct ProgramaDeudas {
  // Declared before the bridge so that it outlives it: the operations registered there refer to
  // this app.
  Entorno e;
  std::unique_ptr<tarvo::bench::PuentePrograma> puente;
  bool abrir() {
    if (!e.abrir(false) || !sembrarDeudas(e)) return false;
    // The callback captures this object, so the object must stay where it is once opened.
    puente = std::make_unique<tarvo::bench::PuentePrograma>(
        [this](tarvo::puente::RegistroOperaciones& ops) { tarvo::registrarOperacionesClosing(ops, e.app); });
    return puente->cliente() != nullptr;
  }
};

// The page's call, timed whole.
void llamadas(benchmark::State& state, tarvo::bench::ClientePagina& cliente, const std::string& op,
              const std::string& args) {
  // Size of the last answer, reported as a counter so that the two sides of a pair can be compared
  // for answering the same amount.
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& r = cliente.llamar(op, args);
    // An empty list is the two characters "[]", so anything under three means no data came back
    // and the time would be meaningless.
    if (r.size() < 3) return state.SkipWithError("la llamada no dio la lista");
    bytes = r.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The reference behind its bare server: its own statements on the same
// file, its answer written as JSON text.
struct ReferenciaDeudas {
  // The order of these members matters on the way out: the server is destroyed first, then the
  // connection with its statement, then the database folder.
  Entorno e;
  tarvo::bench::Crudo k;
  sqlite3_stmt* s = nullptr;
  std::unique_ptr<tarvo::bench::ServidorCrudo> servidor;

  // Seeds, opens the bare connection, prepares the statement and only then starts the server,
  // since the handler uses the statement from its first request on.
  bool abrir(const char* sql, std::function<std::string(sqlite3_stmt*)> responder) {
    if (!e.abrir(false) || !sembrarDeudas(e) || !k.abrir(e.ruta) || !(s = k.preparar(sql))) return false;
    // The request text is ignored, so the operation name and arguments sent by the client select
    // nothing here. The responder has to bind the same values itself.
    servidor = std::make_unique<tarvo::bench::ServidorCrudo>(
        [this, r = std::move(responder)](const std::string&) { return r(s); });
    return servidor->cliente() != nullptr;
  }
};

void BM_DeudoresSede(benchmark::State& state) {
  ProgramaDeudas p;
  if (!p.abrir()) return tarvo::bench::saltar(state, "no se pudieron sembrar las deudas");
  llamadas(state, *p.puente->cliente(), "ObtenerClientesConDeudaSede", "[]");
}
// CPU time is taken for the whole process, so work done for the call on threads other than the
// measuring one is counted too.
BENCHMARK(BM_DeudoresSede)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The debtors as a careful engineer would sum them: the branch's pending
// debts grouped by customer (the debt's, else its order's, else the name),
// with its name, document and phone (each customer's rows share them), the
// oldest purchase, largest debt first and then the newest debtor.
constexpr const char* kRefDeudores =
    "SELECT cliente, nombre, cedula, telefono, SUM(monto_adeudado) AS total, COUNT(*), MIN(NULLIF(compra, '')) "
    "FROM (SELECT COALESCE(NULLIF(c.cliente_id, ''), NULLIF(p.cliente_id, ''), "
    "'LOCAL_' || upper(trim(COALESCE(NULLIF(c.nombre_eventual, ''), p.nombre_eventual, 'Cliente Sin Nombre')))) "
    "AS cliente, COALESCE(NULLIF(c.nombre_eventual, ''), p.nombre_eventual, 'Cliente Sin Nombre') AS nombre, "
    "COALESCE(NULLIF(c.cliente_cedula, ''), p.cliente_cedula, '') AS cedula, "
    "COALESCE(NULLIF(c.cliente_telefono, ''), p.cliente_telefono, '') AS telefono, c.monto_adeudado, "
    "COALESCE(NULLIF(c.fecha_venta, ''), p.fecha_creacion, '') AS compra, c.rowid AS fila "
    "FROM Cuentas_Por_Cobrar c LEFT JOIN Pedidos p ON p.id = c.pedido_id "
    "WHERE c.estado = 'pendiente' AND c.monto_adeudado > 0.009 "
    "AND (IFNULL(c.fecha_venta, '') = '' OR c.fecha_venta >= '2026-10-01') "
    "AND COALESCE(NULLIF(c.sede_id, ''), p.sede_id, '') IN (?1, '')) "
    "GROUP BY cliente ORDER BY total DESC, MAX(compra) DESC, MAX(fila) DESC";

void BM_DeudoresSedeCApi(benchmark::State& state) {
  namespace j = tarvo::bench::json;
  ReferenciaDeudas r;
  // The responder runs once per request on the same prepared statement. It must therefore bind,
  // read all rows and reset, leaving the statement ready for the next call.
  const bool ok = r.abrir(kRefDeudores, [](sqlite3_stmt* s) {
    texto(s, 1, kSede);
    std::string a = "[";
    while (sqlite3_step(s) == SQLITE_ROW) {
      // Only the opening bracket is there before the first row, so a length of 1 means no comma is
      // needed yet.
      a += a.size() == 1 ? "{" : ",{";
      j::clave(a, "cliente_id");
      // Two helpers share a name: the plain texto binds a statement parameter, while j::texto
      // writes a string into the answer. The column numbers follow the SELECT, not the order of
      // the keys.
      j::texto(a, tarvo::bench::columna(s, 0));
      j::clave(a, "monto_adeudado");
      j::numero(a, sqlite3_column_double(s, 4));
      j::clave(a, "nombre_cliente");
      j::texto(a, tarvo::bench::columna(s, 1));
      j::clave(a, "nombre_sede");
      // The query has no column for this key or for origen, so both are written as constants.
      j::texto(a, "");
      j::clave(a, "origen");
      j::texto(a, "local");
      j::clave(a, "rif_cedula");
      j::texto(a, tarvo::bench::columna(s, 2));
      j::clave(a, "telefono");
      j::texto(a, tarvo::bench::columna(s, 3));
      j::clave(a, "total_facturas");
      // The number of debts in the group, 5 for every seeded debtor.
      j::entero(a, sqlite3_column_int64(s, 5));
      j::clave(a, "ultima_compra");
      j::texto(a, tarvo::bench::columna(s, 6));
      a += '}';
    }
    sqlite3_reset(s);
    return a + "]";
  });
  if (!ok) return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  llamadas(state, *r.servidor->cliente(), "ObtenerClientesConDeudaSede", "[]");
}
BENCHMARK(BM_DeudoresSedeCApi)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// ---- one debtor's debts among the 5,000, with their products

constexpr const char* kDeudor = "cli-0042";
// Id and name as the seeding writes them. The bare side binds kDeudor instead of reading these
// arguments, so both constants must name the same debtor.
const std::string kArgsDeudor = R"(["cli-0042", "Cliente cli-0042"])";

void BM_DeudasDeUnCliente(benchmark::State& state) {
  ProgramaDeudas p;
  if (!p.abrir()) return tarvo::bench::saltar(state, "no se pudieron sembrar las deudas");
  llamadas(state, *p.puente->cliente(), "ObtenerDetalleDeudaClienteSede", kArgsDeudor);
}
BENCHMARK(BM_DeudasDeUnCliente)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same rows as a careful engineer would read them: the customer's
// pending debts by the customer index, each with its order's fallbacks and
// its order's lines, newest first.
constexpr const char* kRefDeudasDeCliente =
    "SELECT c.id, c.pedido_id, IFNULL(c.factura_nube_id, ''), IFNULL(NULLIF(c.numero_documento, ''), "
    "substr(c.pedido_id, 1, 8)), c.cliente_id, COALESCE(NULLIF(c.nombre_eventual, ''), p.nombre_eventual, "
    "'Cliente Sin Nombre'), COALESCE(NULLIF(c.cliente_cedula, ''), p.cliente_cedula, ''), "
    "COALESCE(NULLIF(c.cliente_telefono, ''), p.cliente_telefono, ''), c.monto_adeudado, "
    "IFNULL(NULLIF(c.total_original, 0), p.total), "
    "COALESCE(NULLIF(c.fecha_venta, ''), NULLIF(p.fecha_cierre, ''), p.fecha_creacion, ''), "
    "d.cantidad, d.nombre_producto, d.cantidad * d.precio_unitario "
    "FROM Cuentas_Por_Cobrar c LEFT JOIN Pedidos p ON p.id = c.pedido_id "
    "LEFT JOIN Detalles_Pedido d ON d.pedido_id = c.pedido_id "
    "WHERE c.cliente_id = ?1 AND c.estado = 'pendiente' AND c.monto_adeudado > 0.009 "
    "AND (IFNULL(c.fecha_venta, '') = '' OR c.fecha_venta >= '2026-10-01') "
    "AND IFNULL(NULLIF(c.sede_id, ''), IFNULL(p.sede_id, '')) IN (?2, '') "
    "ORDER BY COALESCE(NULLIF(c.fecha_venta, ''), p.fecha_creacion, '') DESC, c.rowid DESC, d.rowid";

void BM_DeudasDeUnClienteCApi(benchmark::State& state) {
  namespace j = tarvo::bench::json;
  ReferenciaDeudas r;
  // The query gives one row per product line, and the loop folds them back into one object per
  // debt. For cli-0042, ten rows become five debts of two products each, with d04042 first because
  // the dates tie and the higher rowid wins.
  const bool ok = r.abrir(kRefDeudasDeCliente, [](sqlite3_stmt* s) {
    const auto col = [&](int c) { return tarvo::bench::columna(s, c); };
    texto(s, 1, kDeudor);
    texto(s, 2, kSede);
    std::string a = "[", deuda;
    while (sqlite3_step(s) == SQLITE_ROW) {
      // A new id opens a new debt. This depends on the lines of a debt being adjacent, which the
      // rowid in the ORDER BY ensures even when dates are equal.
      if (col(0) != deuda) {
        // Closes the product list and the object of the previous debt; on the first row there is
        // none to close.
        if (!deuda.empty()) a += "]},";
        deuda = col(0);
        a += '{';
        j::clave(a, "cliente_cedula");
        j::texto(a, col(6));
        j::clave(a, "cliente_id");
        j::texto(a, col(4));
        j::clave(a, "cliente_telefono");
        j::texto(a, col(7));
        j::clave(a, "factura_nube_id");
        j::texto(a, col(2));
        j::clave(a, "fecha_venta");
        j::texto(a, col(10));
        j::clave(a, "id");
        j::texto(a, deuda);
        j::clave(a, "monto_adeudado");
        j::numero(a, sqlite3_column_double(s, 8));
        j::clave(a, "nombre_eventual");
        j::texto(a, col(5));
        j::clave(a, "numero_documento");
        j::texto(a, col(3));
        j::clave(a, "numero_orden");
        j::texto(a, "");
        j::clave(a, "origen");
        // The origin is derived from the cloud invoice id: a debt without one counts as local.
        j::texto(a, col(2).empty() ? "local" : "nube");
        j::clave(a, "pedido_id");
        j::texto(a, col(1));
        j::clave(a, "total_original");
        j::numero(a, sqlite3_column_double(s, 9));
        j::clave(a, "productos_detalle");
        a += '[';
      } else {
        // Same debt as the row before, so only a comma separates this product from the last.
        a += ',';
      }
      a += '{';
      j::clave(a, "cantidad");
      j::numero(a, sqlite3_column_double(s, 11));
      j::clave(a, "producto");
      j::texto(a, col(12));
      j::clave(a, "total");
      // Quantity times unit price, worked out by the query: 2 at 3.5 gives 7 for the first seeded
      // line and 1 at 2 gives 2 for the second.
      j::numero(a, sqlite3_column_double(s, 13));
      a += '}';
    }
    sqlite3_reset(s);
    // Without rows the answer is "[]". Otherwise the last debt is still open, so its product list,
    // its object and the outer list are closed here.
    return a + (deuda.empty() ? "]" : "]}]");
  });
  if (!ok) return tarvo::bench::saltar(state, "no se pudo preparar la lectura");
  llamadas(state, *r.servidor->cliente(), "ObtenerDetalleDeudaClienteSede", kArgsDeudor);
}
BENCHMARK(BM_DeudasDeUnClienteCApi)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

// ---- payments

// One debt's payment on the bare C API: the read, the order, the balance,
// the payment and the outbox row in one transaction.
struct PagoCrudo {
  tarvo::bench::Crudo k;
  // Prepared once and reused for each payment, so the timed part has no SQL parsing.
  sqlite3_stmt *empezar{}, *leer{}, *sistema{}, *pedido{}, *abonar{}, *pago{}, *cola{}, *confirmar{};
  // Numbers the payments; the resulting id is used for both the payment and its outbox row, so it
  // must not repeat within a database.
  int n = 0;

  bool abrir(const std::string& ruta) {
    if (!k.abrir(ruta)) return false;
    empezar = k.preparar("BEGIN IMMEDIATE");
    leer = k.preparar(deudas::kLeerDeuda);
    sistema = k.preparar(deudas::kUsuarioSistemaDeudas);
    pedido = k.preparar(deudas::kPedidoDeAbono);
    abonar = k.preparar(deudas::kAbonarDeuda);
    pago = k.preparar(deudas::kPagoAbono);
    cola = k.preparar("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, ?, ?, ?)");
    confirmar = k.preparar("COMMIT");
    return empezar && leer && sistema && pedido && abonar && pago && cola && confirmar;
  }

  // Pays part or all of one debt within a transaction. The balance is read after the write lock is
  // taken, so no other connection can change it before the new one is written. An id that matches
  // no debt gives false.
  bool pagar(const std::string& id, double monto) {
    tarvo::bench::paso(empezar);
    for (int i = 1; i <= 5; ++i) texto(leer, i, id);
    if (sqlite3_step(leer) != SQLITE_ROW) return false;
    std::string col[11];
    // Null columns are left as empty strings. Texts and numbers are all taken before the reset,
    // which ends the validity of the row.
    for (int c = 0; c < 11; ++c)
      if (auto* t = sqlite3_column_text(leer, c)) col[c] = reinterpret_cast<const char*>(t);
    const double saldo = sqlite3_column_double(leer, 8), total = sqlite3_column_double(leer, 9);
    sqlite3_reset(leer);
    // The amount is not limited to the balance here, so callers must not pay more than is owed.
    const double nuevo = saldo - monto;
    const std::string pagoId = fmt::format("abono-{}", ++n), fecha = "2026-12-16T10:00:00Z";
    const std::string payload = Json{{"pago_id", pagoId}, {"deuda_id", col[0]}, {"pedido_id", col[1]},
                                     {"factura_nube_id", col[2]}, {"sede_id", col[10]}, {"monto_usd", monto},
                                     {"nuevo_saldo", nuevo}, {"metodo_pago", "Zelle"}, {"referencia", "R"},
                                     {"tasa_cambio", 36.5}, {"fecha_pago", fecha}}
                                    .dump();
    tarvo::bench::paso(sistema);
    // Parameters 1 to 6 come from scattered columns of the read: order, branch and then columns 4
    // to 7. The order of this list is the order of the binding.
    const std::string vp[] = {col[1], col[10], col[4], col[5], col[6], col[7]};
    for (int i = 0; i < 6; ++i) texto(pedido, i + 1, vp[i]);
    sqlite3_bind_double(pedido, 7, total);
    texto(pedido, 8, fecha);
    texto(pedido, 9, fecha);
    tarvo::bench::paso(pedido);
    sqlite3_bind_double(abonar, 1, nuevo);
    // Paying 1 on a balance of 1 leaves 0 and marks the debt paid; paying 1 on 100,000,000 leaves
    // 99,999,999 and keeps it pending.
    texto(abonar, 2, nuevo > 0 ? "pendiente" : "pagado");
    texto(abonar, 3, col[10]);
    texto(abonar, 4, col[0]);
    tarvo::bench::paso(abonar);
    texto(pago, 1, pagoId);
    texto(pago, 2, col[1]);
    texto(pago, 3, "Zelle");
    sqlite3_bind_double(pago, 4, monto);
    texto(pago, 5, fecha);
    texto(pago, 6, "R");
    tarvo::bench::paso(pago);
    // The outbox row is written in the same transaction as the payment, so neither can be stored
    // without the other once the commit succeeds.
    texto(cola, 1, pagoId);
    texto(cola, 2, "abono_credito");
    texto(cola, 3, "INSERT");
    texto(cola, 4, payload);
    tarvo::bench::paso(cola);
    return tarvo::bench::paso(confirmar);
  }
};

// One debt of 100,000,000, large enough that the payments of 1 made by the loops do not use it up
// and each pass finds it pending.
bool sembrarUna(Entorno& e) {
  auto tx = e.app.db()->transaccion();
  return tx && e.deuda(*tx, "d-grande", "cli-1", 1e8) && tx->confirmar().has_value();
}

// The environment has no session, so the time is that of the local work. Every pass pays 1 on the
// same debt, and its payments pile up in the database as the run goes on.
void BM_RegistrarPagoDeuda(benchmark::State& state) {
  Entorno e;
  if (!e.abrir(false) || !sembrarUna(e)) return tarvo::bench::saltar(state, "no se pudo sembrar la deuda");
  for (auto _ : state)
    if (!deudas::RegistrarPagoDeuda(e.app, "d-grande", 1.0, "Zelle", "R", false))
      return state.SkipWithError("el abono falló");
}
BENCHMARK(BM_RegistrarPagoDeuda)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Makes the same payment of 1 on the same seed through PagoCrudo, which is opened only after the
// debt has been committed.
void BM_RegistrarPagoDeudaCApi(benchmark::State& state) {
  Entorno e;
  PagoCrudo p;
  if (!e.abrir(false) || !sembrarUna(e) || !p.abrir(e.ruta)) return tarvo::bench::saltar(state, "no se pudo sembrar la deuda");
  for (auto _ : state)
    if (!p.pagar("d-grande", 1.0)) return state.SkipWithError("el abono falló");
}
BENCHMARK(BM_RegistrarPagoDeudaCApi)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Serves both as the number of debts and as the amount of the global payment, which works because
// each debt owes exactly 1.
constexpr int kDeudasCliente = 50;

// Seeds debts dc00 to dc49 for a single customer; the bare benchmark rebuilds these ids, so the
// format must match there.
bool sembrarCliente(Entorno& e) {
  auto tx = e.app.db()->transaccion();
  if (!tx) return false;
  for (int i = 0; i < kDeudasCliente; ++i)
    if (!e.deuda(*tx, fmt::format("dc{:02}", i), "cli-50", 1.0)) return false;
  return tx->confirmar().has_value();
}

// Every debt owes 1 again, outside the timing.
void reponer(Entorno& e, benchmark::State& state) {
  // A pass leaves all the debts paid, so without this step the next one would find nothing to pay.
  // Only the debts are restored; payments and outbox rows from earlier passes remain.
  state.PauseTiming();
  (void)e.app.db()->ejecutar(
      "UPDATE Cuentas_Por_Cobrar SET monto_adeudado = 1, estado = 'pendiente' WHERE cliente_id = 'cli-50'");
  state.ResumeTiming();
}

void BM_AbonoGlobal50Deudas(benchmark::State& state) {
  Entorno e;
  if (!e.abrir(false) || !sembrarCliente(e)) return tarvo::bench::saltar(state, "no se pudieron sembrar las deudas");
  for (auto _ : state) {
    reponer(e, state);
    // Pays 50 over 50 debts of 1, so the amount runs out exactly on the last one and all of them
    // must be reported as affected.
    auto r = deudas::RegistrarAbonoGlobalSede(e.app, "cli-50", "Cliente cli-50", kDeudasCliente, "Zelle", "R", false);
    if (!r || r->value("facturas_afectadas", 0) != kDeudasCliente) return state.SkipWithError("el abono no cubrió 50");
  }
}
BENCHMARK(BM_AbonoGlobal50Deudas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AbonoGlobal50DeudasCApi(benchmark::State& state) {
  Entorno e;
  PagoCrudo p;
  if (!e.abrir(false) || !sembrarCliente(e) || !p.abrir(e.ruta))
    return tarvo::bench::saltar(state, "no se pudieron sembrar las deudas");
  for (auto _ : state) {
    reponer(e, state);
    // Here the split is fixed beforehand: 50 payments of 1, each with its own transaction, with no
    // search for the customer's pending debts.
    for (int i = 0; i < kDeudasCliente; ++i)
      if (!p.pagar(fmt::format("dc{:02}", i), 1.0)) return state.SkipWithError("el abono falló");
  }
}
BENCHMARK(BM_AbonoGlobal50DeudasCApi)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
