// Receipts: the ESC/POS receipt of a sale of 40 lines and 3 payments built
// in memory beside the bare formatting of the same lines; the same receipt
// drawn into its PDF; and ImprimirReciboRaw whole in capture mode (both
// settings reads, the layout, the document written) beside two bare SQLite
// reads of the row and the same bytes written to a file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "platform/impresion/cola_captura.h"
#include "printing/cola_app.h"
#include "printing/recibos/imprimir_ticket.h"
#include "printing/recibos/pagina_ticket_gdi.h"
#include "printing/recibos/ticket_escpos.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

// The same sale feeds the layout, the snprintf reference and the printing benchmarks, so their
// times are for equal content. Nothing in it is random.
tarvo::DatosTicket venta40() {
  tarvo::DatosTicket d;
  d.pedido_id = "a1b2c3d4-0000-4000-8000-000000000001";
  d.cliente = "José Pérez";
  d.documento = "V-12345678";
  d.mesero = "María";
  d.cajero = "Ana";
  d.tasa = 45.2;
  d.propina = 3;
  for (int i = 0; i < 40; ++i) {
    tarvo::pos::ItemCarrito l;
    l.nombre = "Producto número " + std::to_string(i);
    // Quantities cycle through 1, 2, 3 and every fifth line has a discount of 1. The first three
    // lines come to 1.5, 7 and 13.5, and all 40 add 1736.5 to the total.
    l.cantidad = 1 + i % 3;
    l.precio_unitario = 2.5 + i;
    l.descuento = i % 5 == 0 ? 1 : 0;
    d.total += l.cantidad * l.precio_unitario - l.descuento;
    d.lineas.push_back(l);
  }
  // This has to follow the loop, since the last payment is whatever remains: 1736.5 plus the tip
  // of 3 less the 300 already paid gives 1439.5. The three payments therefore cover total and tip
  // exactly.
  d.pagos = {{.tipo_pago = "Efectivo USD", .monto = 100}, {.tipo_pago = "Pago Móvil", .monto = 200},
             {.tipo_pago = "Zelle", .monto = d.total + 3 - 300}};
  return d;
}

tarvo::ConfigLocal formatoAmbos() {
  tarvo::ConfigLocal c;
  c.nombre_empresa = "Bodega La Esquina";
  c.recibo_nombre = true;
  c.cabecera_recibo = "GRACIAS POR SU COMPRA";
  c.recibo_moneda = "ambos";
  return c;
}

// A fixed clock keeps the receipt identical between runs. tm_year counts from 1900 and tm_mon from
// 0, so this is 15 December 2026 at 21:00.
std::tm relojBench() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 15;
  t.tm_hour = 21;
  return t;
}

void BM_ReciboESCPOS40Lineas(benchmark::State& state) {
  const auto d = venta40();
  const auto cfg = formatoAmbos();
  tarvo::PrinterConfig pc;
  pc.papel_recibo = "80mm";
  for (auto _ : state) {
    auto b = tarvo::ticketESCPOS(d, cfg, pc, relojBench());
    // Handing the pointer to DoNotOptimize keeps the compiler from dropping the buffer as unused.
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_ReciboESCPOS40Lineas)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// The reference: the same lines and amounts through snprintf into one buffer.
void BM_ReferenciaReciboSnprintf(benchmark::State& state) {
  const auto d = venta40();
  for (auto _ : state) {
    std::string b;
    // The 40 lines take about 108 bytes each at most, so with the payments everything fits here
    // and no append has to reallocate.
    b.reserve(8192);
    char linea[128];
    for (const auto& l : d.lineas) {
      // snprintf returns the length the full text needs, even when it was cut, so append is only
      // valid while the text fits in linea. Longer names would need a larger buffer. For i = 1 it
      // prints 2 x 3.50, then 7.00 $, then 316.40 Bs at the rate of 45.2.
      int n = std::snprintf(linea, sizeof linea, "%s\n  %g x %.2f $%28.2f $\n%39.2f Bs\n\n", l.nombre.c_str(),
                            l.cantidad, l.precio_unitario, l.cantidad * l.precio_unitario - l.descuento,
                            (l.cantidad * l.precio_unitario - l.descuento) * d.tasa);
      b.append(linea, static_cast<std::size_t>(n));
    }
    for (const auto& p : d.pagos) {
      int n = std::snprintf(linea, sizeof linea, "  %s%30.2f $\n", p.tipo_pago.c_str(), p.monto);
      b.append(linea, static_cast<std::size_t>(n));
    }
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_ReferenciaReciboSnprintf)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// The drawn receipt through the capture device, which draws its PDF with
// cairo as the CUPS device does (compare BM_Referencia60LineasPangoCairo).
void BM_ReciboGDI40LineasAPdf(benchmark::State& state) {
  // Destruction runs in reverse order: app goes before the queue it points to, and the queue
  // before the folder it was given.
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::impresion::ColaCaptura cola({dir.ruta(), {"caja"}, {}, 0, 0});
  tarvo::App app(nullptr, nullptr);
  // Only a raw pointer is stored, so cola must outlive every print made through app.
  app.estado<tarvo::ColaDeApp>().cola = &cola;
  const auto d = venta40();
  const auto cfg = formatoAmbos();
  tarvo::PrinterConfig pc;
  pc.recibo_nombre = true;
  pc.recibo_moneda = "ambos";
  pc.fuente_recibo = "Courier New";
  pc.tamano_fuente_recibo = 100;
  for (auto _ : state) {
    // The printer name has to be one of those the queue was built with.
    auto r = tarvo::ImprimirTicketGDI(app, "caja", cfg, pc, d);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}
// Real time is reported because waiting on the disk does not show up as CPU time.
BENCHMARK(BM_ReciboGDI40LineasAPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

// Shared by the full print and its reference, so both read a settings row with the same values.
constexpr const char* kAjustesRecibo =
    "UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', "
    "papel_recibo = '80mm', copias_recibo = 1, recibo_moneda = 'ambos', recibo_nombre = 1, "
    "nombre_empresa = 'Bodega La Esquina' WHERE id = 1";

void BM_ImprimirReciboRawCapturaEscpos(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::impresion::ColaCaptura cola({dir.ruta() / "cola", {"caja"}, {}, 0, 0});
  // The queue's subfolder must exist before the first document is printed; it also keeps the
  // documents apart from the database and the credentials file.
  std::filesystem::create_directories(dir.ruta() / "cola");
  tarvo::App app(nullptr, nullptr);
  tarvo::fijarAlmacenCredenciales(app, tarvo::credenciales::almacenArchivo(dir.ruta() / "credenciales.json"));
  auto db = tarvo::bd::InitDB(dir / "tarvo_pos.db");
  if (!db || !(*db)->ejecutar(kAjustesRecibo)) return tarvo::bench::saltar(state, "no se pudo preparar la base");
  app.fijarDb(*db);
  app.estado<tarvo::ColaDeApp>().cola = &cola;
  // Read once, outside the timed loop, and passed to each print after the printer name is cleared.
  auto cfg = tarvo::GetConfig(app);
  if (!cfg) return tarvo::bench::saltar(state, cfg.error().mensaje.c_str());
  // The printer comes from the printer settings: both of their reads happen.
  cfg->impresora_recibo.clear();
  const auto d = venta40();
  // The same sale in the type ImprimirReciboRaw takes, copied field by field before timing starts.
  const tarvo::pos::Recibo r{.pedido_id = d.pedido_id, .lineas = d.lineas, .total = d.total, .cliente = d.cliente,
                             .documento = d.documento, .mesero = d.mesero, .cajero = d.cajero, .tasa = d.tasa,
                             .propina = d.propina, .pagos = d.pagos};
  for (auto _ : state) {
    auto res = tarvo::ImprimirReciboRaw(app, r, *cfg);
    if (!res) return state.SkipWithError(res.error().mensaje.c_str());
  }
}
BENCHMARK(BM_ImprimirReciboRawCapturaEscpos)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

// The reference: the row read twice through the bare C API, then the bytes
// written to a new file under a temporary name and renamed, as the capture
// backend keeps each document.
void BM_ReferenciaLecturasYArchivo(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  {
    // The inner block drops this handle once the schema and settings exist, before the bare
    // connection is opened on the same file.
    auto db = tarvo::bd::InitDB(dir / "tarvo_pos.db");
    if (!db || !(*db)->ejecutar(kAjustesRecibo)) return tarvo::bench::saltar(state, "no se pudo preparar la base");
  }
  sqlite3* c = nullptr;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_open((dir / "tarvo_pos.db").c_str(), &c) != SQLITE_OK ||
      sqlite3_prepare_v2(c, "SELECT * FROM Configuracion_Local WHERE id = 1", -1, &s, nullptr) != SQLITE_OK)
    return tarvo::bench::saltar(state, "sin sqlite");
  // Built before the loop, so the layout work stays out of this reference's time.
  const auto bytes = tarvo::ticketESCPOS(venta40(), formatoAmbos(), {}, relojBench());
  // Grows with each pass, giving 1.raw, 2.raw and so on, so each pass creates a new file instead
  // of replacing one.
  int n = 0;
  for (auto _ : state) {
    const auto ruta = (dir.ruta() / (std::to_string(++n) + ".raw")).string();
    for (int vez = 0; vez < 2; ++vez) {
      if (sqlite3_step(s) != SQLITE_ROW) return state.SkipWithError("sin fila");
      // Fetching every column as text makes SQLite decode the whole row, not just locate it.
      for (int i = 0; i < sqlite3_column_count(s); ++i) benchmark::DoNotOptimize(sqlite3_column_text(s, i));
      // Without the reset, the next step would move past the single row and return SQLITE_DONE,
      // which the check above treats as an error.
      sqlite3_reset(s);
    }
    // The temporary file sits in the same folder as the final one, so the rename is a plain change
    // of name and the final name never shows half a document. A short write counts as a failure.
    const int fd = ::open((ruta + ".tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      return state.SkipWithError("no se pudo escribir");
    ::close(fd);
    std::rename((ruta + ".tmp").c_str(), ruta.c_str());
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  sqlite3_finalize(s);
  sqlite3_close(c);
}
BENCHMARK(BM_ReferenciaLecturasYArchivo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
