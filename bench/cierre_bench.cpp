// The closing on a till that has worked for months: 100,000 finished orders
// over 60 days, three payments each, 3,000 receivables, and a Z report before
// the last 2,000 sales. The summary since that Z as the page asks for it (one
// bridge call), the X reading and the Z closing to a capture printer, each
// beside a reference written apart: the figures read by the aggregate
// queries a careful engineer would write against the same schema and its
// indexes, its answer written as JSON text of the same figures behind a bare
// server of the bridge's library, its ticket written and stored as a capture
// printer stores one. The ticket's own build beside them.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/base_cuentas.h"
#include "bench/json_crudo.h"
#include "bench/llamada_pagina.h"
#include "bench/metodos_tienda.h"
#include "bench/saltar.h"
#include "bench/sqlite_crudo.h"
#include "closing/operaciones.h"
#include "closing/reportes/ticket_cierre.h"
#include "closing/resumen/tabla_cierres_caja.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "platform/bcrypt/bcrypt.h"
#include "platform/impresion/cola_captura.h"
#include "printing/cola_app.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

using namespace tarvo::bench::cuentas;
using tarvo::bench::columna;
using tarvo::bench::nombreInforme;
constexpr int kCuentasCobrar = 3'000;
constexpr int kPagosPorVenta = 3;
constexpr int kDesdeZ = 2'000;

// The shared orders copied to a file of their own and given payments, receivables and one Z. A
// failed step leaves its reason in error.
struct BaseCierre {
  tarvo::pruebas::CarpetaTemporal dir;
  std::string ruta;
  std::string error;

  BaseCierre() : ruta(dir / "cierre.db") {
    llenar();
    if (!error.empty()) return;
    // A till that has closed before holds the Z reports' table whole.
    tarvo::App app(nullptr, nullptr);
    auto db = tarvo::bd::InitDB(ruta);
    if (!db) {
      error = db.error().mensaje;
      return;
    }
    app.fijarDb(*db);
    tarvo::closing::asegurarTablaCierresCaja(app);
    (*db)->cerrar();
  }

  // Runs as one transaction, from the BEGIN below to the COMMIT at the end. Sale times come from
  // the rowid by integer division: 5184 / 100 is 51.84 seconds a step, so rowids 1, 2 and 3 land
  // 0, 51 and 103 seconds after the start, and 100,000 of them span 60 days. This relies on the
  // finished orders having been inserted first, in order.
  void llenar() {
    Crudo k;
    error = copiarBase(ruta, k);
    if (!error.empty()) return;
    // The sales in id order, one every 52 seconds over 60 days; the store's
    // configured methods.
    sqlite3_exec(k.c, "BEGIN; UPDATE Configuracion_Local SET sede_id = 'S1', tasa_bcv_nube = 40 WHERE id = 1;"
                      "INSERT INTO Metodos_Pago (id, nombre, activo) VALUES ('m1', 'Efectivo USD', 1), "
                      "('m2', 'Pago Móvil', 1), ('m3', 'Zelle', 1), ('m4', 'Punto de Venta', 1);"
                      "UPDATE Pedidos SET fecha_creacion = strftime('%Y-%m-%dT%H:%M:%S-04:00', '2026-10-15 08:00:00', "
                      "'+' || ((rowid - 1) * 5184 / 100) || ' seconds') WHERE estado = 'cobrado';"
                      "UPDATE Pedidos SET fecha_cierre = fecha_creacion WHERE estado = 'cobrado';",
                 nullptr, nullptr, nullptr);
    // The payment takes its time from the sale's own row, so both fall on the same side of a Z. An
    // unknown order id would insert nothing.
    auto* pago = k.preparar(
        "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago) "
        "SELECT ?, id, ?, ?, fecha_cierre FROM Pedidos WHERE id = ?");
    auto* cxc = k.preparar(
        "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES (?, ?, 10, 'pendiente')");
    const char* metodos[] = {"Efectivo", "Pago Movil", "Zelle", "Punto de Venta Bs", "Crédito"};
    for (int i = 0; i < kPedidos; ++i) {
      const std::string id = idPedido(i);
      for (int j = 0; j < kPagosPorVenta; ++j) {
        texto(pago, 1, fmt::format("{}-p{}", id, j));
        // Three consecutive names, so no sale repeats a method: sale 0 takes the first three, and
        // sale 3 takes the fourth, the fifth and then the first again.
        texto(pago, 2, metodos[(i + j) % 5]);
        // The payments add up to the order's total of 30, that is 10 each.
        sqlite3_bind_double(pago, 3, 30.0 / kPagosPorVenta);
        texto(pago, 4, id);
        if (!paso(pago)) {
          error = sqlite3_errmsg(k.c);
          return;
        }
      }
      // Integer division makes the step 33, so orders 0, 33, 66 and on to 99,990 get a receivable,
      // 3,031 of them.
      if (i % (kPedidos / kCuentasCobrar) == 0) {
        texto(cxc, 1, "cxc-" + id);
        texto(cxc, 2, id);
        paso(cxc);
      }
    }
    // The Z borrows its closing time from a sale. The offset is 97,999, counted from zero, so
    // 98,000 sales lie at or before it and 2,000 after, as sale times are at least 51 seconds
    // apart. Its id of 1 is the one the Z benchmarks spare when they clean up.
    auto* z = k.preparar(
        "INSERT INTO Cierres_Caja (id, fecha_cierre, tipo_reporte, detalle_json) SELECT 1, fecha_cierre, 'Z', '{}' "
        "FROM Pedidos WHERE estado = 'cobrado' ORDER BY rowid LIMIT 1 OFFSET ?");
    sqlite3_bind_int(z, 1, kPedidos - kDesdeZ - 1);
    if (!paso(z) || sqlite3_exec(k.c, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) error = sqlite3_errmsg(k.c);
  }
};

// Built at the first call and shared afterwards, so a benchmark that adds rows must take them out
// again.
BaseCierre& baseCierre() {
  static BaseCierre b;
  return b;
}

// The program behind its bridge, with the closing's operations and a
// capture printer for its receipts.
struct ProgramaCierre {
  // Null when the set-up failed, in which case the benchmark has already been marked as skipped;
  // callers test it before anything else.
  std::unique_ptr<tarvo::App> app;
  tarvo::pruebas::CarpetaTemporal capturas;
  std::unique_ptr<tarvo::impresion::ColaCaptura> cola;
  std::unique_ptr<tarvo::bench::PuentePrograma> puente;

  explicit ProgramaCierre(benchmark::State& state) : app(abrirAppEn(state, baseCierre().ruta, baseCierre().error)) {
    if (!app) return;
    cola = std::make_unique<tarvo::impresion::ColaCaptura>(
        tarvo::impresion::OpcionesCaptura{capturas.ruta(), {"caja"}, {}, 0, 0});
    // The App gets a bare pointer; the queue stays owned by this object and has to outlast the
    // calls that print.
    app->estado<tarvo::ColaDeApp>().cola = cola.get();
    (void)app->db()->ejecutar(
        "UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos' WHERE id = 1");
    // The Z asks a manager's approval: the installation's fallback PIN.
    (void)app->db()->ejecutar("UPDATE Configuracion_Local SET pin_gerente_respaldo = ? WHERE id = 1",
                              {*tarvo::bcrypt::generarHash("4321", 4)});
    puente = std::make_unique<tarvo::bench::PuentePrograma>(
        [this](tarvo::puente::RegistroOperaciones& ops) { tarvo::registrarOperacionesClosing(ops, *app); });
    // Dropping the App turns a bridge that did not start into the same signal as a failed
    // database, so callers need one test.
    if (!puente->cliente()) {
      tarvo::bench::saltar(state, "no se pudo iniciar el puente");
      app.reset();
    }
  }
  ~ProgramaCierre() {
    // The bridge goes first, because its operations work on the App whose database is closed next.
    puente.reset();
    if (app) app->db()->cerrar();
  }
  tarvo::bench::ClientePagina& cliente() { return *puente->cliente(); }
};

// ---- the reference, written apart

struct CifrasCierre {
  double brutas = 0, reembolsos = 0, descuentos = 0, credito = 0, tasa = 1;
  long long ventas = 0, devoluciones = 0, conDescuento = 0, creditos = 0, informe = 1;
  std::string primero, ultimo;
  std::vector<std::string> metodos;  // as first met
  std::map<std::string, double> cobrado, ventasPorMetodo, reembolsosPorMetodo;

  // Adds a method once and keeps the order of arrival. try_emplace leaves sums already there
  // alone, and it guarantees that each listed method has an entry in ventasPorMetodo, which
  // ticketCifras looks up with at().
  void listar(const std::string& m) {
    if (std::find(metodos.begin(), metodos.end(), m) == metodos.end()) metodos.push_back(m);
    ventasPorMetodo.try_emplace(m, 0.0);
    cobrado.try_emplace(m, 0.0);
  }
};

// Every figure by the instant indexes: the orders since the Z with their
// pending receivable and their credit lines, the payments since the Z
// summed by method, by their own instant (or, without one, their sale's).
constexpr const char* kRefPedidos =
    "SELECT p.id, p.total, IFNULL(p.descuento, 0), "
    "(SELECT IFNULL(SUM(c.monto_adeudado), 0) FROM Cuentas_Por_Cobrar c WHERE c.pedido_id = p.id "
    "AND c.estado = 'pendiente' AND c.monto_adeudado > 0.004), "
    "(SELECT IFNULL(SUM(x.monto), 0) FROM Pagos_Pedido x WHERE x.pedido_id = p.id AND x.monto > 0 "
    "AND lower(trim(x.tipo_pago)) IN ('crédito', 'credito', 'cuenta por cobrar')) "
    "FROM Pedidos p WHERE datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)) > datetime(?1) "
    "AND (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA') AND IFNULL(p.sede_id, '') IN ('', ?2) "
    "AND p.total IS NOT NULL AND IFNULL(p.usuario_id, '') <> 'sistema' "
    "ORDER BY datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)), p.id";
// Pasted into both halves of the payments query, so the two cannot drift apart. Payments whose
// origin is 'sync_nube' are left out, and so are those on orders of the user 'sistema' unless
// their origin is 'abono_local'.
#define REF_FILTROS_PAGO                                                                                     \
  " AND (p.estado = 'cobrado' OR p.estado_mesa = 'PAGADA_EN_MESA') AND IFNULL(p.sede_id, '') IN ('', ?2) "    \
  "AND IFNULL(pg.origen, 'venta_local') <> 'sync_nube' "                                                      \
  "AND (IFNULL(p.usuario_id, '') <> 'sistema' OR pg.origen = 'abono_local') AND pg.monto <> 0"
// The halves exclude each other, so UNION ALL counts no payment twice: the first needs a payment
// date, the second needs it missing and goes by the sale's. A positive amount on a sale counts as
// collected and the rest as returned, by absolute value: 10 on a total of 30 gives 10 and 0, -5
// gives 0 and 5, and 10 on a total of -30 gives 0 and 10.
constexpr const char* kRefPagos =
    "SELECT tipo_pago, SUM(CASE WHEN monto > 0 AND total >= 0 THEN monto ELSE 0 END), "
    "SUM(CASE WHEN monto > 0 AND total >= 0 THEN 0 ELSE abs(monto) END) FROM ("
    "SELECT pg.tipo_pago, pg.monto, p.total FROM Pagos_Pedido pg JOIN Pedidos p ON p.id = pg.pedido_id "
    "WHERE datetime(NULLIF(pg.fecha_pago, '')) > datetime(?1)" REF_FILTROS_PAGO
    " UNION ALL SELECT pg.tipo_pago, pg.monto, p.total FROM Pedidos p JOIN Pagos_Pedido pg ON pg.pedido_id = p.id "
    "WHERE datetime(COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion)) > datetime(?1) "
    "AND p.fecha_cierre IS NOT '' AND NULLIF(pg.fecha_pago, '') IS NULL" REF_FILTROS_PAGO
    ") GROUP BY tipo_pago";
#undef REF_FILTROS_PAGO

struct LecturaCruda {
  tarvo::bench::Crudo& k;
  // Prepared once and reset after each use, so a reading pays for no SQL parsing. lista() is true
  // only when none of the five is null.
  sqlite3_stmt* ajustes = nullptr;
  sqlite3_stmt* metodos = nullptr;
  sqlite3_stmt* z = nullptr;
  sqlite3_stmt* pedidos = nullptr;
  sqlite3_stmt* pagos = nullptr;

  explicit LecturaCruda(tarvo::bench::Crudo& c)
      : k(c),
        ajustes(c.preparar("SELECT IFNULL(tasa_bcv_nube, 0) + IFNULL(puntos_ajuste, 0), IFNULL(sede_id, '') "
                           "FROM Configuracion_Local WHERE id = 1")),
        metodos(c.preparar("SELECT nombre FROM Metodos_Pago WHERE activo = 1 AND IFNULL(sede_id, '') IN ('', ?) "
                           "ORDER BY rowid")),
        z(c.preparar("SELECT IFNULL(MAX(datetime(fecha_cierre)), '2000-01-01 00:00:00'), COUNT(*) FROM Cierres_Caja "
                     "WHERE tipo_reporte = 'Z'")),
        pedidos(c.preparar(kRefPedidos)),
        pagos(c.preparar(kRefPagos)) {}
  bool lista() const { return ajustes && metodos && z && pedidos && pagos; }

  // The order matters: the settings give the store that filters methods, orders and payments, and
  // the Z gives the instant from which orders and payments count. Each statement is reset once
  // read, so the next call starts from its first row.
  CifrasCierre leer() {
    CifrasCierre r;
    std::string sede, desde;
    if (sqlite3_step(ajustes) == SQLITE_ROW) {
      const double t = sqlite3_column_double(ajustes, 0);
      // A rate of zero or less becomes 1, so the conversion to bolívars never multiplies by zero.
      r.tasa = t > 0 ? t : 1;
      sede = columna(ajustes, 1);
    }
    sqlite3_reset(ajustes);
    texto(metodos, 1, sede);
    while (sqlite3_step(metodos) == SQLITE_ROW) r.listar(nombreInforme(columna(metodos, 0)));
    sqlite3_reset(metodos);
    r.listar("Crédito");
    // The aggregate returns a row even with no Z, giving the year 2000 as the start and report
    // number 1. With the single Z stored in the file the number is 2.
    if (sqlite3_step(z) == SQLITE_ROW) {
      desde = columna(z, 0);
      r.informe = sqlite3_column_int64(z, 1) + 1;
    }
    sqlite3_reset(z);
    texto(pedidos, 1, desde);
    texto(pedidos, 2, sede);
    while (sqlite3_step(pedidos) == SQLITE_ROW) {
      // Twelve characters of the id name the document, 9e3779b1-9a1 for order 1. Set before the
      // test for returns, so a return can be the first or last document too.
      r.ultimo = columna(pedidos, 0).substr(0, 12);
      if (r.primero.empty()) r.primero = r.ultimo;
      const double total = sqlite3_column_double(pedidos, 1), descuento = sqlite3_column_double(pedidos, 2);
      const double pendiente = sqlite3_column_double(pedidos, 3), enLineas = sqlite3_column_double(pedidos, 4);
      // A return is only counted here; its money comes in through the payments query.
      if (total < 0) {
        ++r.devoluciones;
        continue;
      }
      ++r.ventas;
      // Amounts up to 0.004 count as zero here and below, which keeps rounding residue from adding
      // a discount or a credit.
      if (descuento > 0.004) {
        r.descuentos += descuento;
        ++r.conDescuento;
      }
      // Only the debt not already entered as a credit line is added, because those lines arrive
      // with the payments below. A receivable of 10 without such a line adds 10; with a line of 10
      // the difference is 0 and nothing is added.
      if (pendiente - enLineas > 0.004) {
        r.ventasPorMetodo["Crédito"] += pendiente - enLineas;
        r.cobrado["Crédito"] += pendiente - enLineas;
        r.brutas += pendiente - enLineas;
      }
      // The receivable and the credit lines can describe the same debt, so the larger one is
      // taken: 10 and 10 make 10, not 20.
      if (std::max(pendiente, enLineas) > 0.004) {
        r.credito += std::max(pendiente, enLineas);
        ++r.creditos;
      }
    }
    sqlite3_reset(pedidos);
    texto(pagos, 1, desde);
    texto(pagos, 2, sede);
    while (sqlite3_step(pagos) == SQLITE_ROW) {
      const std::string m = nombreInforme(columna(pagos, 0));
      const double cobrado = sqlite3_column_double(pagos, 1), devuelto = sqlite3_column_double(pagos, 2);
      r.listar(m);
      r.brutas += cobrado;
      r.ventasPorMetodo[m] += cobrado;
      // Collected is net of returns while ventasPorMetodo stays gross; the ticket prints the gross
      // one.
      r.cobrado[m] += cobrado - devuelto;
      if (devuelto > 0) {
        r.reembolsos += devuelto;
        r.reembolsosPorMetodo[m] += devuelto;
      }
    }
    sqlite3_reset(pagos);
    return r;
  }
};

// The figures as the page reads them: one object, members by name.
std::string jsonCifras(const CifrasCierre& c) {
  namespace j = tarvo::bench::json;
  const auto mapa = [](std::string& s, const std::map<std::string, double>& m) {
    s += '{';
    for (const auto& [k, v] : m) {
      j::clave(s, k);
      j::numero(s, v);
    }
    s += '}';
  };
  std::string s = "{";
  // The members are written in alphabetical order down to ventas_por_metodo; the maps need no
  // sorting, as std::map already iterates by key.
  j::clave(s, "cantidad_creditos");
  j::entero(s, c.creditos);
  j::clave(s, "cantidad_descuentos");
  j::entero(s, c.conDescuento);
  j::clave(s, "cantidad_devoluciones");
  j::entero(s, c.devoluciones);
  j::clave(s, "cantidad_ventas");
  j::entero(s, c.ventas);
  j::clave(s, "metodos_ordenados");
  s += '[';
  for (std::size_t i = 0; i < c.metodos.size(); ++i) {
    if (i) s += ',';
    j::texto(s, c.metodos[i]);
  }
  s += ']';
  j::clave(s, "numero_informe");
  j::entero(s, c.informe);
  j::clave(s, "por_metodo");
  mapa(s, c.cobrado);
  j::clave(s, "primer_documento");
  j::texto(s, c.primero);
  j::clave(s, "reembolsos_por_metodo");
  mapa(s, c.reembolsosPorMetodo);
  j::clave(s, "tasa_bcv");
  j::numero(s, c.tasa);
  j::clave(s, "total_credito");
  j::numero(s, c.credito);
  j::clave(s, "total_descuentos");
  j::numero(s, c.descuentos);
  j::clave(s, "total_reembolsos");
  j::numero(s, c.reembolsos);
  j::clave(s, "ultimo_documento");
  j::texto(s, c.ultimo);
  j::clave(s, "venta_neta");
  // The net is worked out where it is needed; the ticket and the stored Z row use the same
  // subtraction, and the three must agree.
  j::numero(s, c.brutas - c.reembolsos);
  j::clave(s, "ventas_brutas");
  j::numero(s, c.brutas);
  j::clave(s, "ventas_por_metodo");
  mapa(s, c.ventasPorMetodo);
  s += '}';
  return s;
}

// A report ticket for an 80 mm receipt printer: the store's name, the
// report's kind and numbers, each method in dollars and bolívars, the
// totals; ESC/POS commands around plain text.
std::string ticketCifras(const CifrasCierre& c, const char* tipo) {
  constexpr int kAncho = 48;
  std::string t = "\x1B@\x1C.\x1Bt\x02\x1B" "E\x01\x1BG\x01\x1BM\x00\x1D!\x00\x1B" "a\x01";
  const auto renglon = [&](std::string_view x) {
    t += x;
    t += '\n';
  };
  const auto linea = [&](std::string_view etiqueta, const std::string& valor) {
    // Fills the line to 48 columns and leaves at least one blank when the two texts are too long.
    // 'Hora:' and '10:30:00 PM' take 5 and 11, so 32 blanks go between them.
    const int blancos = std::max(1, kAncho - static_cast<int>(etiqueta.size() + valor.size()));
    t += etiqueta;
    t.append(static_cast<std::size_t>(blancos), ' ');
    t += valor;
    t += '\n';
  };
  const auto monto = [&](std::string_view etiqueta, double x) {
    linea(etiqueta, fmt::format("{:.2f} $", x));
    // The amount in bolívars goes right-aligned on its own line: 12.5 at a rate of 40 is '= 500.00
    // Bs', 11 characters after 37 blanks.
    const std::string bs = fmt::format("= {:.2f} Bs", x * c.tasa);
    t.append(static_cast<std::size_t>(std::max(0, kAncho - static_cast<int>(bs.size()))), ' ');
    renglon(bs);
  };
  const std::string separador(kAncho, '-');
  renglon("CAFE TARVO");
  renglon("");
  renglon(fmt::format("===  REPORTE {}  ===", tipo));
  renglon(std::string_view(tipo) == "Z" ? "  CIERRE DE TURNO" : "  LECTURA PARCIAL");
  renglon("DOCUMENTO NO FISCAL");
  renglon("");
  t += "\x1B" "a\x00";
  linea("Fecha:", "16/12/2026");
  linea("Hora:", "10:30:00 PM");
  linea("Informe #:", std::to_string(c.informe));
  linea("Del documento:", c.primero);
  linea("Al documento:", c.ultimo);
  linea("Transacciones:", std::to_string(c.ventas));
  linea("Tasa BCV:", fmt::format("{:.2f} Bs", c.tasa));
  renglon(separador);
  renglon("METODOS DE PAGO:");
  for (const auto& m : c.metodos) monto("  " + m + ":", c.ventasPorMetodo.at(m));
  renglon(separador);
  monto("Total cobrado:", c.brutas);
  renglon(separador);
  linea("TOTAL SISTEMA:", fmt::format("{:.2f} $", c.brutas - c.reembolsos));
  renglon(separador);
  t += "\n\n\n\x1DV\x41\x03";
  return t;
}

// A raw document stored as the capture printer stores one: its bytes and
// then its description, each under a temporary name renamed into place.
class CapturaCruda {
 public:
  explicit CapturaCruda(std::filesystem::path carpeta) : carpeta_(std::move(carpeta)) {}
  bool guardar(const std::string& bytes, const char* nombre) {
    // The counter goes up before use, so the first document is 000001, and both files share the
    // number. The description is written only after the bytes are in place, so its presence means
    // they are there too. nombre goes into the JSON unescaped and must hold no quotes or
    // backslashes.
    const std::string base = fmt::format("{:06}", ++n_);
    return escribir(base + ".raw", bytes) &&
           escribir(base + ".json", fmt::format(R"({{"datatype":"RAW","doc_name":"{}","pages":1,"printer":"caja"}})",
                                                nombre));
  }

 private:
  bool escribir(const std::string& nombre, const std::string& datos) {
    const auto destino = carpeta_ / nombre;
    // The temporary file sits in the same folder as its target, so the rename swaps the name
    // without copying, and a reader does not find a half-written file under the final name.
    auto tmp = destino;
    tmp += ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(datos.data(), 1, datos.size(), f) == datos.size();
    // The close comes first in the test so that it runs even after a short write, and because
    // buffered bytes may fail only then.
    if (std::fclose(f) != 0 || !ok) return false;
    return std::rename(tmp.c_str(), destino.c_str()) == 0;
  }
  std::filesystem::path carpeta_;
  int n_ = 0;
};

// The reference behind its bare server: the operation's name picks the work.
struct ReferenciaCierre {
  tarvo::bench::Crudo k;
  std::unique_ptr<LecturaCruda> l;
  tarvo::pruebas::CarpetaTemporal capturas;
  CapturaCruda captura{capturas.ruta()};
  sqlite3_stmt *empezar = nullptr, *insertar = nullptr, *anotar = nullptr, *quitar = nullptr, *confirmar = nullptr;
  std::unique_ptr<tarvo::bench::ServidorCrudo> servidor;
  std::string error;

  ReferenciaCierre() {
    if (!baseCierre().error.empty()) {
      error = baseCierre().error;
      return;
    }
    if (!k.abrir(baseCierre().ruta)) {
      error = "no se pudo abrir la base";
      return;
    }
    l = std::make_unique<LecturaCruda>(k);
    // The table has to exist before the statements below that name it can be prepared.
    sqlite3_exec(k.c, "CREATE TABLE IF NOT EXISTS Z_Por_Imprimir (cierre_id INTEGER PRIMARY KEY)", nullptr, nullptr,
                 nullptr);
    empezar = k.preparar("BEGIN IMMEDIATE");
    // ?2, the net sales, serves for total_sistema, total_fisico and venta_neta alike, so twelve
    // bound values fill eighteen columns along with the literals.
    insertar = k.preparar(
        "INSERT INTO Cierres_Caja (id, fecha_cierre, total_sistema, total_fisico, tipo_reporte, numero_informe, "
        "primer_documento, ultimo_documento, cantidad_ventas, ventas_brutas, total_descuentos, total_reembolsos, "
        "total_credito, venta_neta, tasa_bcv, detalle_json, usuario_id, conteo_json) "
        "VALUES (?1, '2026-12-16T22:30:00-04:00', ?2, ?2, 'Z', ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?2, ?11, ?12, 'u1', '{}')");
    anotar = k.preparar("INSERT INTO Z_Por_Imprimir (cierre_id) VALUES (?)");
    quitar = k.preparar("DELETE FROM Z_Por_Imprimir WHERE cierre_id = ?");
    confirmar = k.preparar("COMMIT");
    if (!l->lista() || !empezar || !insertar || !anotar || !quitar || !confirmar) {
      error = sqlite3_errmsg(k.c);
      return;
    }
    servidor = std::make_unique<tarvo::bench::ServidorCrudo>([this](const std::string&) { return responder(); });
    if (!servidor->cliente()) error = "no se pudo iniciar el servidor mínimo";
  }
  // The server must stop before anything it uses goes. Left to the declaration order, operacion
  // would be destroyed first, since it is declared after servidor.
  ~ReferenciaCierre() { servidor.reset(); }

  std::string operacion = "ObtenerDetalleCierre";

  // An empty answer means failure and is what the benchmarks test for; "null" is the success of an
  // operation that returns nothing.
  std::string responder() {
    if (operacion == "ObtenerDetalleCierre") return jsonCifras(l->leer());
    if (operacion == "ImprimirReporteX") return captura.guardar(ticketCifras(l->leer(), "X"), "Reporte X") ? "null" : "";
    // The Z: its figures, its row and its pending print in one transaction,
    // then the print and the mark's removal.
    tarvo::bench::paso(empezar);
    // Read after BEGIN IMMEDIATE, so no other connection can write between these figures and the
    // row stored from them.
    const CifrasCierre c = l->leer();
    // The file already holds Z number 1, and BM_CierreZCApi deletes the new row after each round,
    // which leaves 2 free again.
    const std::int64_t id = 2;
    sqlite3_bind_int64(insertar, 1, id);
    sqlite3_bind_double(insertar, 2, c.brutas - c.reembolsos);
    sqlite3_bind_int64(insertar, 3, c.informe);
    texto(insertar, 4, c.primero);
    texto(insertar, 5, c.ultimo);
    sqlite3_bind_int64(insertar, 6, c.ventas);
    sqlite3_bind_double(insertar, 7, c.brutas);
    sqlite3_bind_double(insertar, 8, c.descuentos);
    sqlite3_bind_double(insertar, 9, c.reembolsos);
    sqlite3_bind_double(insertar, 10, c.credito);
    sqlite3_bind_double(insertar, 11, c.tasa);
    texto(insertar, 12, jsonCifras(c));
    sqlite3_bind_int64(anotar, 1, id);
    // The row and the mark are committed before printing, so a failed print leaves the mark behind
    // as a record that the Z is still to be printed.
    if (!paso(insertar) || !paso(anotar) || !paso(confirmar)) return "";
    if (!captura.guardar(ticketCifras(c, "Z"), "Reporte Z")) return "";
    sqlite3_bind_int64(quitar, 1, id);
    return paso(quitar) ? "null" : "";
  }
};

void BM_ObtenerDetalleCierre(benchmark::State& state) {
  ProgramaCierre p(state);
  if (!p.app) return;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& r = p.cliente().llamar("ObtenerDetalleCierre", "[]");
    if (r.empty()) return state.SkipWithError("la llamada falló");
    bytes = r.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_DetalleCierreCApi(benchmark::State& state) {
  ReferenciaCierre r;
  if (!r.error.empty()) return tarvo::bench::saltar(state, r.error.c_str());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string& a = r.servidor->cliente()->llamar("ObtenerDetalleCierre", "[]");
    if (a.empty()) return state.SkipWithError("la llamada falló");
    bytes = a.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The X reading to the capture printer.
void BM_ImprimirReporteX(benchmark::State& state) {
  ProgramaCierre p(state);
  if (!p.app) return;
  for (auto _ : state)
    if (p.cliente().llamar("ImprimirReporteX", R"([{}, "ambos"])").empty())
      return state.SkipWithError("la lectura X falló");
}

void BM_ReporteXCApi(benchmark::State& state) {
  ReferenciaCierre r;
  if (!r.error.empty()) return tarvo::bench::saltar(state, r.error.c_str());
  // Has to be set before the first call, for the server answers with the closing detail otherwise.
  r.operacion = "ImprimirReporteX";
  for (auto _ : state)
    if (r.servidor->cliente()->llamar("ImprimirReporteX", R"([{}, "ambos"])").empty())
      return state.SkipWithError("la lectura X falló");
}

// The Z to the capture printer. Its stored row is removed outside the timing,
// so every round reads the same 2,000 sales since the first Z again. The Z
// waits for its second to pass before it commits, so CPU time (all threads)
// is what both sides are weighed by.
void BM_ProcesarCierreZ(benchmark::State& state) {
  ProgramaCierre p(state);
  if (!p.app) return;
  for (auto _ : state) {
    // 4321 is the PIN whose hash ProgramaCierre stored, so the two literals must change together.
    if (p.cliente().llamar("ProcesarCierreZ", R"([{}, "ambos", "4321"])").empty())
      return state.SkipWithError("el cierre Z falló");
    state.PauseTiming();
    (void)p.app->db()->ejecutar("DELETE FROM Cierres_Caja WHERE id <> 1");
    state.ResumeTiming();
  }
}

void BM_CierreZCApi(benchmark::State& state) {
  ReferenciaCierre r;
  if (!r.error.empty()) return tarvo::bench::saltar(state, r.error.c_str());
  r.operacion = "ProcesarCierreZ";
  // Prepared on the connection the server also uses; it runs only after the call has been
  // answered, when no operation is under way.
  auto* borrar = r.k.preparar("DELETE FROM Cierres_Caja WHERE id <> 1");
  for (auto _ : state) {
    if (r.servidor->cliente()->llamar("ProcesarCierreZ", R"([{}, "ambos", "4321"])").empty())
      return state.SkipWithError("el cierre Z falló");
    state.PauseTiming();
    paso(borrar);
    state.ResumeTiming();
  }
}

// Process CPU time takes in every thread, so the work done behind the server is counted along with
// the caller's.
#define TARVO_CIERRE(nombre) \
  BENCHMARK(nombre)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true)
TARVO_CIERRE(BM_ObtenerDetalleCierre);
TARVO_CIERRE(BM_DetalleCierreCApi);
TARVO_CIERRE(BM_ImprimirReporteX);
TARVO_CIERRE(BM_ReporteXCApi);
BENCHMARK(BM_ProcesarCierreZ)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CierreZCApi)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
#undef TARVO_CIERRE

void BM_ConstruirTicketCierre(benchmark::State& state) {
  tarvo::ConfigLocal cfg;
  cfg.nombre_empresa = "Café Tarvo";
  tarvo::PrinterConfig pc;
  pc.recibo_nombre = true;
  tarvo::DetalleCierre d;
  d.tasa_bcv = 40;
  // Each method goes both into the ordered list and into the map, and the amounts are plain
  // constants, so the timing covers the ticket's build without any database.
  for (const char* m : {"Efectivo USD", "Efectivo Bs", "Pago Móvil", "Punto de Venta", "Zelle", "Cashea", "Crédito"}) {
    d.metodos_ordenados.push_back(m);
    d.ventas_por_metodo[m] = 1234.5;
  }
  const tarvo::ConteoFisico conteo;
  std::tm ahora{};
  for (auto _ : state) {
    auto t = tarvo::closing::construirTicketCierre({cfg, pc, d, conteo, "Z", "ambos", ahora});
    benchmark::DoNotOptimize(t.data());
  }
}
BENCHMARK(BM_ConstruirTicketCierre)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
