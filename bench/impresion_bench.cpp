// Printing's hot paths beside their physical references: the settings read
// against the bare SQLite C API, a ticket's encoding against a plain copy,
// a raw document through the private scheduler against the same bytes
// written straight to the printer's socket, and the printer list against
// bare cupsGetDests2.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "printing/configuracion/impresoras.h"
#include "printing/configuracion/printer_config.h"
#include "printing/escpos/codificacion.h"
#include "printing/escpos/comandos.h"
#include "printing/escpos/formatos.h"
#include "printing/escpos/imprimir_raw.h"
#include "printing/escpos/limpieza.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/programador_cups.h"

namespace {

// Sets eighteen of the nineteen columns that the C API query below reads; margen_recibo keeps what
// InitDB left there. There is no WHERE, so the update reaches each row the table holds.
constexpr const char* kFilaCompleta = R"(UPDATE Configuracion_Local SET impresora_recibo = 'Caja-80mm',
  impresora_cocina = 'Cocina', impresora_credito = 'Caja-80mm', tipo_impresora_recibo = 'escpos',
  papel_recibo = '80mm', copias_recibo = 2, copias_cocina = 2, cabecera_recibo = 'GRACIAS POR SU COMPRA',
  pie_recibo = 'Vuelva pronto', recibo_logo = 1, logo_full_width = 0, recibo_nombre = 1, recibo_barras = 0,
  recibo_moneda = 'ambos', recibo_propina = 1, fuente_recibo = 'Courier New', tamano_fuente_recibo = 100,
  tamano_fuente_cocina = 120)";

void BM_GetPrinterConfigFilaCompleta(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app(nullptr, nullptr);
  auto db = tarvo::bd::InitDB(dir / "tarvo_pos.db");
  if (!db || !(*db)->ejecutar(kFilaCompleta)) return tarvo::bench::saltar(state, "no se pudo preparar la base");
  app.fijarDb(*db);
  for (auto _ : state) {
    auto c = tarvo::GetPrinterConfig(app);
    // SkipWithError marks the run as failed but does not leave the function, so the return has to
    // go with it.
    if (!c) return state.SkipWithError(c.error().mensaje.c_str());
    benchmark::DoNotOptimize(c->impresora_recibo);
  }
}
BENCHMARK(BM_GetPrinterConfigFilaCompleta)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// The same nineteen columns through one prepared statement on one connection.
void BM_GetPrinterConfigCApi(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  {
    // InitDB builds this file too, so both sides read the same schema and row. cerrar is called
    // before the raw connection opens.
    auto db = tarvo::bd::InitDB(dir / "tarvo_pos.db");
    if (!db || !(*db)->ejecutar(kFilaCompleta)) return tarvo::bench::saltar(state, "no se pudo preparar la base");
    (*db)->cerrar();
  }
  sqlite3* c = nullptr;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_open((dir / "tarvo_pos.db").c_str(), &c) != SQLITE_OK ||
      sqlite3_prepare_v2(c,
                         "SELECT impresora_recibo, impresora_cocina, impresora_credito, tipo_impresora_recibo, "
                         "papel_recibo, copias_recibo, copias_cocina, margen_recibo, cabecera_recibo, pie_recibo, "
                         "recibo_logo, logo_full_width, recibo_nombre, recibo_barras, recibo_moneda, recibo_propina, "
                         "fuente_recibo, tamano_fuente_recibo, tamano_fuente_cocina FROM Configuracion_Local "
                         "WHERE id = 1",
                         -1, &s, nullptr) != SQLITE_OK)
    return tarvo::bench::saltar(state, "no se pudo preparar la consulta");
  for (auto _ : state) {
    if (sqlite3_step(s) != SQLITE_ROW) return state.SkipWithError("sin fila");
    std::string t;
    for (int i = 0; i < 19; ++i) {
      // SQLite turns the integer columns into text here and returns null for a NULL column, which
      // is appended as an empty string. The pointer lasts until the next step or reset, so the
      // bytes are copied at once.
      auto p = sqlite3_column_text(s, i);
      t.append(p ? reinterpret_cast<const char*>(p) : "");
    }
    benchmark::DoNotOptimize(t);
    // Rewinds the statement. Without it the next step would look for a further row instead of
    // reading id 1 again, and the run would end with "sin fila".
    sqlite3_reset(s);
  }
  // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while one is still prepared
  // on the connection.
  sqlite3_finalize(s);
  sqlite3_close(c);
}
BENCHMARK(BM_GetPrinterConfigCApi)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// Sixty lines of 48 columns: an outside name, cleaned and encoded, and two amounts.
std::vector<std::pair<std::string, double>> lineasTicket() {
  std::vector<std::pair<std::string, double>> l;
  for (int i = 0; i < 60; ++i) l.emplace_back("Pabellón criollo con plátano " + std::to_string(i), 12.5 * i + 0.25);
  return l;
}

void BM_TicketCodificadoYFormateado(benchmark::State& state) {
  const auto lineas = lineasTicket();
  for (auto _ : state) {
    std::string ticket(tarvo::escpos::kInicializar);
    for (const auto& [nombre, monto] : lineas) {
      // Cleaning works on the name as it came, then it is encoded. Padding comes last, so the 48
      // columns are counted in encoded bytes.
      std::string linea = tarvo::encodeESCPOS(tarvo::limpiarTextoTicket(nombre));
      std::string importe = tarvo::formatNum(monto) + " $ " + tarvo::formatNum(monto * 36.5) + " Bs";
      // The amount keeps its full width and the name gets the rest, padded or cut: an amount of 20
      // bytes leaves 28. The min stops the unsigned subtraction from wrapping when the amount is
      // wider than 48; the name is then emptied.
      linea.resize(48 - std::min<std::size_t>(importe.size(), 48), ' ');
      ticket += linea + importe + "\n";
    }
    ticket += tarvo::escpos::kFinTicket;
    benchmark::DoNotOptimize(ticket);
  }
}
BENCHMARK(BM_TicketCodificadoYFormateado)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// The same lines copied as they are, with the amounts through snprintf.
void BM_TicketCopiaSinCodificar(benchmark::State& state) {
  const auto lineas = lineasTicket();
  for (auto _ : state) {
    std::string ticket(tarvo::escpos::kInicializar);
    for (const auto& [nombre, monto] : lineas) {
      char importe[64];
      int n = std::snprintf(importe, sizeof importe, "%.2f $ %.2f Bs", monto, monto * 36.5);
      std::string linea = nombre;
      // For i = 59 the amount is "737.75 $ 26927.88 Bs", so n is 20 and the name is cut to 28
      // bytes. For i = 0, "0.25 $ 9.12 Bs" gives n = 14 and the name is padded to 34.
      linea.resize(48 - std::min(n, 48), ' ');
      ticket += linea + importe + "\n";
    }
    ticket += tarvo::escpos::kFinTicket;
    benchmark::DoNotOptimize(ticket);
  }
}
BENCHMARK(BM_TicketCopiaSinCodificar)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// Shared by the two 2 KB benchmarks, so both send identical bytes.
const std::string kDocumento2KB =
    std::string(tarvo::escpos::kInicializar) + std::string(2048, 'x') + std::string(tarvo::escpos::kFinTicket);

void BM_ImprimirRaw2KBHastaCompletar(benchmark::State& state) {
  tarvo::pruebas::ProgramadorCups cups;
  if (!cups.listo()) return tarvo::bench::saltar(state, "el programador no arrancó");
  auto& impresora = cups.agregarCola("ticket");
  for (auto _ : state) {
    auto r = tarvo::ImprimirRaw("ticket", kDocumento2KB);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
  benchmark::DoNotOptimize(impresora.trabajos().size());
}
// Fixing the iterations at 3 replaces the library's own search for a count; with 7 repetitions, 21
// documents are sent in all.
BENCHMARK(BM_ImprimirRaw2KBHastaCompletar)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7)
    ->ReportAggregatesOnly();

// The same bytes written straight to the recording printer, as a network
// printer takes them without a spooler.
void BM_SocketDirecto2KB(benchmark::State& state) {
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::pruebas::ImpresoraGrabadora impresora(dir.ruta());
  // Jobs expected so far on this printer, raised before each wait: 1 in the first iteration, 2 in
  // the second.
  std::size_t n = 0;
  for (auto _ : state) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(impresora.puerto()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return state.SkipWithError("sin conexión");
    (void)!::write(s, kDocumento2KB.data(), kDocumento2KB.size());
    ::shutdown(s, SHUT_WR);
    // The half-close above marks the end of the document while the socket can still receive, which
    // lets the read below wait for the printer's close.
    char b;
    (void)!::read(s, &b, 1);  // the printer closes once it has it all
    ::close(s);
    impresora.esperarTrabajos(++n, std::chrono::seconds(5));
  }
}
BENCHMARK(BM_SocketDirecto2KB)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

// Gives both listing benchmarks the same queues, cola-0 to cola-19. Returns false at the first
// queue that fails, or before creating any when the scheduler is not ready.
bool veinteColas(tarvo::pruebas::ProgramadorCups& cups) {
  if (!cups.listo()) return false;
  for (int i = 0; i < 20; ++i)
    if (!cups.agregarColaEn("cola-" + std::to_string(i), "socket://127.0.0.1:9")) return false;
  return true;
}

void BM_ObtenerImpresoras20Colas(benchmark::State& state) {
  tarvo::pruebas::ProgramadorCups cups;
  if (!veinteColas(cups)) return tarvo::bench::saltar(state, "no se pudieron crear las colas");
  tarvo::App app(nullptr, nullptr);
  for (auto _ : state) {
    auto r = tarvo::ObtenerImpresoras(app);
    // Exactly 20 are required, since a shorter list would be less work and its time could not be
    // compared.
    if (!r || r->size() != 20) return state.SkipWithError("no están las 20 colas");
  }
}
BENCHMARK(BM_ObtenerImpresoras20Colas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The bare library call on libcups' default connection.
void BM_CupsGetDests2_20Colas(benchmark::State& state) {
  tarvo::pruebas::ProgramadorCups cups;
  if (!veinteColas(cups)) return tarvo::bench::saltar(state, "no se pudieron crear las colas");
  for (auto _ : state) {
    cups_dest_t* d = nullptr;
    // The call allocates the array behind d and returns its length. Freeing it is the caller's job
    // and is timed as well; n is a plain copy, so it can be checked after the free.
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &d);
    cupsFreeDests(n, d);
    if (n != 20) return state.SkipWithError("no están las 20 colas");
  }
}
BENCHMARK(BM_CupsGetDests2_20Colas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
