/*
 * Carries the parts a round and a cancellation have in common: reading the settings, walking the
 * jobs printer by printer, retrying a ticket and handing screen jobs to a background task. The
 * walk decides which printer a job gets and when to pause, and its callback does the printing and
 * reports back whether that printer is silent. The pauses share one check of the stop signal, so a
 * closing program starts no further print after one.
 */
#include "orders/cocina/recorrido_despacho.h"

#include <fmt/format.h>

#include <set>

#include "core/app/app.h"
#include "core/texto/minusculas.h"
#include "orders/estaciones/estaciones.h"
#include "orders/pantallas/envio_comanda.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo::orders {

using std::chrono::milliseconds;

namespace {
constexpr const char* kParando = "la impresión se detuvo: el programa se está cerrando";
}  // namespace

EntornoDespachoCocina::EntornoDespachoCocina()
    : esperar([](App& app, milliseconds d) { app.sleepOrStop(d); }), enviarPantalla(&EnviarComandaPantallaDigital) {}

EntornoDespachoCocina& entornoDespachoCocina(App& app) { return app.estado<EntornoDespachoCocina>(); }

// The signal is read after the wait, so a stop that arrives during the pause counts too.
bool pausaDespacho(App& app, milliseconds d) {
  entornoDespachoCocina(app).esperar(app, d);
  return !app.tareas().senal().disparada();
}

// Never fails: unreadable settings become default ones, and unreadable stations an empty list,
// which sends the callers down their single-ticket route.
LecturaDespacho leerDespacho(App& app) {
  LecturaDespacho l{GetPrinterConfig(app).value_or(PrinterConfig{}), GetConfig(app).value_or(ConfigLocal{}), {}};
  if (auto e = GetEstacionesImpresion(app))
    l.estaciones = std::move(*e);
  else
    logf("[Cocina] No se pudieron leer las estaciones: {}", e.error().mensaje);
  return l;
}

void recorrerTrabajos(App& app, const LecturaDespacho& l, const std::vector<TrabajoComanda>& trabajos,
                      const std::function<bool(const TrabajoComanda&, const std::string&, const std::string&)>& f) {
  const EstacionImpresion* principal = estacionPrincipal(l.estaciones);
  const ImpresorasRespaldo respaldo{recortar(l.pc.impresora_cocina), recortar(l.pc.impresora_recibo),
                                    recortar(l.cfg.impresora_recibo)};
  // Lives for one walk only, so the next dispatch tries a silent printer again.
  std::set<std::string> mudas;
  for (size_t i = 0; i < trabajos.size(); ++i) {
    const TrabajoComanda& t = trabajos[i];
    if (t.Items.empty()) continue;
    // `principal` may be null, in which case no job counts as the main station's.
    const bool esPrincipal = principal && principal->ID == t.Estacion.ID;
    const std::string impresora = impresoraDeEstacion(t.Estacion, esPrincipal, respaldo);
    // The same device under another case or blanks is the same silent printer.
    const std::string clave = minusculasUnicode(recortarEspacios(impresora));
    // Skipped before the pause, so jobs for a silent printer cost no waiting.
    if (impresora.empty() || mudas.contains(clave)) continue;
    // Goes by position in the list, so the second job waits even if the first was skipped.
    if (i > 0 && !pausaDespacho(app, milliseconds(600))) return;
    const std::string etiqueta =
        t.SubAreaNombre.empty() ? t.Estacion.Nombre : fmt::format("{} - {}", t.Estacion.Nombre, t.SubAreaNombre);
    if (f(t, impresora, etiqueta)) mudas.insert(clave);
  }
}

// Up to three drawn attempts, waiting 0, 400 and 800 ms, then up to two raw ones 450 ms apart. A
// printer that doesn't answer ends it at once with that failure, as further tries would only wait
// again.
Resultado<void> imprimirConRespaldo(App& app, bool soloCruda, const std::function<Resultado<void>()>& dibujada,
                                    const std::function<Resultado<void>()>& cruda) {
  if (!soloCruda) {
    static constexpr int kEsperasDibujada[] = {0, 400, 800};
    for (int espera : kEsperasDibujada) {
      if (espera > 0 && !pausaDespacho(app, milliseconds(espera))) return fallo(kParando);
      auto r = dibujada();
      if (r || sinRespuesta(r)) return r;
    }
  }
  Resultado<void> r = cruda();
  // If the program stops during this pause, the first raw failure is the answer.
  if (r || sinRespuesta(r) || !pausaDespacho(app, milliseconds(450))) return r;
  return cruda();
}

// Either setting is enough to skip the drawn ticket, so a raw receipt printer type applies to all
// stations.
bool soloEscPos(const EstacionImpresion& e, const PrinterConfig& pc) {
  return e.TipoImpresora == "escpos" || pc.tipo_impresora_recibo == "escpos";
}

// The first name that isn't empty wins: kitchen, then the receipt printer of the printer settings,
// then the local one.
std::string impresoraDespacho(const LecturaDespacho& l) {
  for (const std::string* c : {&l.pc.impresora_cocina, &l.pc.impresora_recibo, &l.cfg.impresora_recibo})
    if (!c->empty()) return *c;
  return {};
}

EstacionImpresion estacionDespacho(const PrinterConfig& pc) {
  EstacionImpresion e;
  e.Nombre = "DESPACHO";
  e.TamanoFuente = pc.tamano_fuente_cocina;
  e.TipoImpresora.clear();
  e.Papel.clear();
  e.Copias = 0;
  return e;
}

void lanzarEnvioPantalla(App& app, const std::string& pedidoId, std::vector<pos::ItemCarrito> deEstacion,
                         std::vector<pos::ItemCarrito> deRonda, const std::string& mesa, const std::string& mesero,
                         EstacionImpresion estacion, bool esCancelacion, std::string comentario) {
  // Copied before the launch, so replacing the slot later doesn't change a send already queued.
  auto enviar = entornoDespachoCocina(app).enviarPantalla;
  // The task owns copies of its data, as the caller's lines may be gone when it runs; only `app`
  // is held by reference and has to outlive it. The result is dropped, so a failed screen never
  // reaches the caller.
  app.tareas().lanzar("comanda a pantalla de cocina",
                      [&app, enviar = std::move(enviar), pedidoId, de = std::move(deEstacion),
                       ronda = std::move(deRonda), mesa, mesero, e = std::move(estacion), esCancelacion,
                       c = std::move(comentario)](const SenalParada&) {
                        (void)enviar(app, pedidoId, de, ronda, mesa, mesero, e, esCancelacion, c);
                      });
}

}  // namespace tarvo::orders
