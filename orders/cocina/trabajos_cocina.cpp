/*
 * Keeps kitchen tickets as rows of Trabajos_Cocina until they have been dealt with.
 * anotarTrabajoCocina writes a row on the caller's connection, and correrTrabajosCocina later
 * reads the rows and takes them one by one through marking, printing and removal. The mark set
 * before printing is what tells a later run that the print may already have reached the kitchen. A
 * mutex held in the App's state covers both the read and the printing, so two runners do not take
 * the same row.
 */
#include "orders/cocina/trabajos_cocina.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/app/app.h"
#include "orders/cancelaciones/despacho_cancelacion.h"
#include "orders/cocina/despacho_cocina.h"
#include "platform/registro.h"
#include "pos/base_datos_pos.h"
#include "printing/escpos/formatos.h"

namespace tarvo::orders {

namespace {

constexpr std::string_view kAnotar =
    "INSERT INTO Trabajos_Cocina (pedido_id, ronda, tipo, copias, datos) VALUES (?, ?, ?, ?, ?)";
// Order of id is order of writing, so a round's tickets come out before those of a later one.
constexpr std::string_view kPendientes =
    "SELECT id, pedido_id, ronda, tipo, copias, datos, iniciado FROM Trabajos_Cocina ORDER BY id";
constexpr std::string_view kIniciar = "UPDATE Trabajos_Cocina SET iniciado = 1 WHERE id = ?";
constexpr std::string_view kQuitar = "DELETE FROM Trabajos_Cocina WHERE id = ?";

struct Pendiente {
  int64_t id = 0;
  // The mark as read from the table, before this run sets it: true means an earlier run got at
  // least as far as printing.
  bool iniciado = false;
  TrabajoCocina t;
};

struct Corredor {
  std::mutex m;
};

// This text is stored in the row, and leerPendientes compares against "ronda"; anything else is
// read back as a cancellation, so both must change together.
std::string_view nombreTipo(TipoTrabajoCocina t) { return t == TipoTrabajoCocina::Ronda ? "ronda" : "cancelacion"; }

// Only the crash and stop tests stop a job at one of its points: with the
// test operations on, TARVO_PRUEBA_PAUSA_COCINA names the point ("antes",
// "impreso", "despues", "espera") where the job says so and waits for the end.
bool pausaPedida(std::string_view punto) {
  const char* pruebas = std::getenv("TARVO_OPERACIONES_PRUEBA");
  const char* pausa = std::getenv("TARVO_PRUEBA_PAUSA_COCINA");
  return pruebas && std::string_view(pruebas) == "1" && pausa && punto == pausa;
}

void pausaDePrueba(App& app, std::string_view punto) {
  if (!pausaPedida(punto)) return;
  std::printf("trabajo de cocina en pausa: %.*s\n", static_cast<int>(punto.size()), punto.data());
  // Flushed at once because the program may be killed during the wait, and the test would not see
  // the line.
  std::fflush(stdout);
  while (!app.tareas().senal().esperar(std::chrono::hours(1))) {
  }
}

std::string nombresLineas(const std::vector<pos::ItemCarrito>& lineas) {
  std::string r;
  for (const auto& l : lineas) r += fmt::format("{}{}X {}", r.empty() ? "" : ", ", formatCant(l.cantidad), l.nombre);
  return r;
}

// Gathers all the rows before any job runs, so marking and removing do not touch the table in the
// middle of its own read.
std::vector<Pendiente> leerPendientes(bd::Pool& db) {
  std::vector<Pendiente> r;
  auto q = db.consultar(kPendientes, {}, [&](const bd::Fila& f) {
    Pendiente p;
    p.id = f.entero(0);
    p.t.pedidoId = f.texto(1);
    p.t.ronda = f.entero(2);
    p.t.tipo = f.texto(3) == "ronda" ? TipoTrabajoCocina::Ronda : TipoTrabajoCocina::Cancelacion;
    p.t.copias = static_cast<int>(f.entero(4));
    p.iniciado = f.entero(6) != 0;
    // Parsing without exceptions: text that is not JSON gives a value that is no object, and the
    // job stays in the list with no table, waiter or lines.
    const auto datos = nlohmann::json::parse(f.texto(5), nullptr, false);
    if (datos.is_object()) {
      p.t.mesa = datos.value("mesa", "");
      p.t.mesero = datos.value("mesero", "");
      p.t.sinPantallas = datos.value("sin_pantallas", false);
      if (auto ls = pos::leerItemsCarrito(datos.value("lineas", nlohmann::json::array()))) p.t.lineas = std::move(*ls);
    }
    r.push_back(std::move(p));
  });
  if (!q) logf("[Cocina] No se pudieron leer los trabajos pendientes: {}", q.error().mensaje);
  return r;
}

// What the page hears of a job that did not print.
void avisarFallo(App& app, const TrabajoCocina& t, const Error& e) {
  if (t.tipo == TipoTrabajoCocina::Ronda) {
    logf("[Impresion Cocina] ERROR imprimiendo comanda: {}", e.mensaje);
    app.emitir("error_impresion", "Error al imprimir comanda en cocina: " + e.mensaje);
    return;
  }
  // The message names the lines, since the kitchen may have no ticket telling it to stop preparing
  // them.
  logf("[Impresion Cocina] ERROR imprimiendo cancelación: {}", e.mensaje);
  app.emitir("error_impresion", fmt::format("Error al imprimir cancelación en cocina: {} (no preparar: {})",
                                            e.mensaje, nombresLineas(t.lineas)));
}

// The mark goes before the print and the removal after it. A crash in between leaves a marked row,
// and the next run prints a round as kReimpresion and leaves out the screens; a cancellation is
// repeated as it was. A mark that cannot be written is logged and does not hold back the ticket.
void correrUno(App& app, bd::Pool& db, const Pendiente& p) {
  pausaDePrueba(app, "antes");
  if (auto r = db.ejecutar(kIniciar, {p.id}); !r)
    logf("[Cocina] No se pudo marcar el trabajo {}: {}", p.id, r.error().mensaje);
  const TrabajoCocina& t = p.t;
  // A print that had begun before a crash may have reached the kitchen.
  Resultado<void> r = t.tipo == TipoTrabajoCocina::Ronda
                          ? impresionComanda(app).imprimir(app, t.pedidoId, t.lineas, t.mesa, t.mesero,
                                                           {.ronda = p.iniciado ? kReimpresion : t.ronda,
                                                            .copias = t.copias,
                                                            .sinPantallas = t.sinPantallas || p.iniciado})
                          : despachoCancelacion(app).imprimir(app, t.pedidoId, t.lineas, t.mesa, t.sinPantallas,
                                                              t.mesero);
  if (!r) avisarFallo(app, t, r.error());
  pausaDePrueba(app, "impreso");
  // Removed after a failed print too: the page has been told, and keeping the row would print it
  // again at the next run.
  if (auto q = db.ejecutar(kQuitar, {p.id}); !q)
    logf("[Cocina] No se pudo quitar el trabajo {}: {}", p.id, q.error().mensaje);
  pausaDePrueba(app, "despues");
}

}  // namespace

Resultado<void> anotarTrabajoCocina(bd::Enlace& db, const TrabajoCocina& t) {
  // leerPendientes reads these same keys; a renamed key would quietly come back as its default.
  const nlohmann::json datos{
      {"mesa", t.mesa}, {"mesero", t.mesero}, {"sin_pantallas", t.sinPantallas}, {"lineas", t.lineas}};
  auto r = db.ejecutar(kAnotar, {t.pedidoId, t.ronda, std::string(nombreTipo(t.tipo)), t.copias, datos.dump()});
  if (!r) return fallo(r.error());
  return {};
}

void instalarPausaDePrueba(App& app) {
  // Replaces the wait of the dispatch environment only if the test asks for it, so normal runs
  // keep their real pauses.
  if (pausaPedida("espera"))
    entornoDespachoCocina(app).esperar = [](App& a, std::chrono::milliseconds) { pausaDePrueba(a, "espera"); };
}

void correrTrabajosCocina(App& app) {
  auto pool = pos::baseDatos(app);
  if (!pool) return;
  // Taken before reading: a second runner waits here and then finds only the rows the first one
  // left.
  std::lock_guard l(app.estado<Corredor>().m);
  for (const auto& p : leerPendientes(**pool)) {
    if (app.tareas().senal().disparada()) return;  // what is left prints at the next start
    correrUno(app, **pool, p);
  }
}

void lanzarTrabajosCocina(App& app) {
  // The task keeps a reference to the App, which therefore has to outlive it.
  app.tareas().lanzar("trabajos de cocina", [&app](const SenalParada&) { correrTrabajosCocina(app); });
}

}  // namespace tarvo::orders
