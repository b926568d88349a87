#include "sync/salida/trabajador.h"

#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/nube/destino.h"
#include "core/nube/sesion.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"
#include "sync/salida/bajas_ronda.h"
#include "sync/salida/cola.h"
#include "sync/salida/despacho.h"
#include "sync/salida/espera.h"
#include "sync/salida/interruptor.h"
#include "sync/salida/mesa_abierta.h"
#include "sync/salida/redaccion.h"

namespace tarvo::sync::salida {

namespace {

using namespace std::chrono_literals;

constexpr int64_t kIntentosCuarentena = 3;
constexpr int64_t kIntentosPausa = 5;
constexpr auto kEsperaCuarentena = 6h;
constexpr std::chrono::minutes kEsperaFallido{30};

// A refusal that asks for a new session (the letters exactly as the cloud
// writes them).
bool pideRenovarSesion(const std::string& error) {
  return error.find("HTTP 401") != std::string::npos || error.find("expired") != std::string::npos;
}

// An address and key the worker can send with; anything else (a blank, a
// value from a hostile caller) counts as no cloud.
bool nubeUsable(const nube::DestinoNube& d) {
  auto limpio = [](const std::string& t, std::size_t max) {
    if (t.empty() || t.size() > max) return false;
    for (unsigned char c : t)
      if (c <= ' ' || c == 0x7f) return false;
    return true;
  };
  return limpio(d.url, 2048) && limpio(d.clave, 4096) &&
         (d.url.starts_with("http://") || d.url.starts_with("https://"));
}

void lanzarReconciliacion(App& app, std::chrono::steady_clock::duration espera) {
  (void)app.tareas().lanzar("reconciliación de ventas", [&app, espera](const SenalParada&) {
    if (espera > std::chrono::steady_clock::duration::zero() && app.sleepOrStop(espera)) return;
    if (app.tareas().senal().disparada()) return;
    auto f = estadoSalida(app).SincronizarVentasPendientes;
    if (f) f(app);
  });
}

}  // namespace

TrabajadorSalida::TrabajadorSalida(App& app, nube::DestinoNube destino, AjustesTrabajador a)
    : app_(app), destino_(std::move(destino)), a_(std::move(a)), cliente_(a_.timeoutCliente) {
  if (!a_.azar) a_.azar = azarUniforme();
  if (!a_.pausar) a_.pausar = [&app](std::chrono::steady_clock::duration d) { return app.sleepOrStop(d); };
  if (!a_.renovar)
    a_.renovar = [](App& ap) {
      (void)ap.tareas().lanzar("renovación de sesión",
                               [&ap](const SenalParada&) { (void)nube::RenovarSesionSupabase(ap); });
    };
}

void TrabajadorSalida::correr() {
  // A till without a cloud keeps its rows exactly as they are.
  const bool conNube = nubeUsable(destino_);
  if (!conNube) logf("[SyncWorker] Sin dirección o clave de la nube: la cola espera.");
  auto db = app_.db();
  if (conNube && db) revivirAlArrancar(*db);
  if (conNube) lanzarReconciliacion(app_, a_.esperaReconciliacion);
  auto ultimaRevivida = a_.reloj();
  // A round that sent a whole batch goes on at once: the backlog drains at
  // the network's pace, and the pause stays for an idle or failed round.
  bool seguido = false;
  for (;;) {
    if (!seguido && a_.pausar(a_.pausa)) {
      logf("[SyncWorker] Deteniendo worker por cierre de aplicación.");
      return;
    }
    seguido = false;
    if (app_.tareas().senal().disparada()) return;
    if (!conNube) continue;
    auto [permitido, resta] = cloudCircuitBreaker(app_).allowRequest();
    if (!permitido) {
      logf("[SyncWorker] Circuito abierto, pausando envíos por {}...", textoDuracion(resta));
      continue;
    }
    db = app_.db();
    if (!db) continue;
    if (a_.reloj() - ultimaRevivida >= a_.periodoRevivir) {
      revivirPausados(*db, textoUtc(a_.reloj()));
      lanzarReconciliacion(app_, {});
      ultimaRevivida = a_.reloj();
    }
    seguido = ronda(*db);
  }
}

bool TrabajadorSalida::ronda(bd::Pool& db) {
  auto lote = leerLote(db, textoUtc(a_.reloj()), a_.limiteLote);
  if (!lote) {
    logf("[SyncWorker Error] No se pudo leer outbox: {}", lote.error().mensaje);
    return false;
  }
  if (lote->empty()) return false;
  std::string token = nube::recortar(GetMasterKey(app_));
  if (token.empty()) token = destino_.clave;
  // Every token this batch sent, so that none is stored or logged.
  std::vector<std::string> tokens{token};
  logf("[SyncWorker] {} items pendientes encontrados.", lote->size());
  // The dispatch takes each accepted row out as the cloud confirms it, a
  // sale with the round's removals; what is left here are the rows dropped
  // after a refusal, which the cloud would refuse again, so losing their
  // removal to a stop costs one more try: one commit for them all.
  std::vector<OutboxItem> aceptadas;
  BajasDeRonda bajas(app_, db);
  std::size_t enviadas = 0;
  bool limpio = true;
  for (const OutboxItem& fila : *lote) {
    // A sale accepted earlier in this batch leaves the outbox first: its
    // changes go now.
    if (cambiaUnaVenta(fila)) {
      bajas.escribir();
      if (esperaSuVenta(db, fila)) {
        limpio = false;
        continue;
      }
    }
    std::string tokenFila = token;
    const Resultado<void> envio =
        enviarFila(app_, db, fila, cliente_, destino_.url, destino_.clave, tokenFila, &bajas);
    if (tokenFila != token) tokens.push_back(tokenFila);
    if (!envio) limpio = false;
    if (!resolver(db, fila, envio, tokens, aceptadas)) break;
    ++enviadas;
  }
  bajas.escribir(aceptadas);
  return limpio && enviadas == lote->size() && static_cast<int>(enviadas) >= a_.limiteLote;
}

bool TrabajadorSalida::resolver(bd::Pool& db, const OutboxItem& fila, const Resultado<void>& envio,
                                const std::vector<std::string>& tokens, std::vector<OutboxItem>& aceptadas) {
  if (envio) {
    cloudCircuitBreaker(app_).recordSuccess();
    logf("[SyncWorker] Item {} ({}) sincronizado exitosamente.", fila.ID, fila.Entidad);
    return true;
  }
  const Error& error = envio.error();
  if (mesaYaAbierta(error.mensaje)) {
    logf("[SyncWorker] Ignorando sincronización por mesa ya abierta (Race Condition resuelta). ID: {}", fila.ID);
    avisarMesaYaAbierta(app_, fila);
    aceptadas.push_back(fila);
    return true;
  }
  if (pideRenovarSesion(error.mensaje)) a_.renovar(app_);

  const std::string visible = redactarTokens(error.mensaje, tokens);
  const int64_t k = fila.Intentos + 1;
  const auto ahora = a_.reloj();
  if (error.tipo == TipoError::Validacion && k >= kIntentosCuarentena) {
    // An unwritten note leaves the row as it was: stop here rather than send
    // more rows whose outcome cannot be kept either.
    if (!anotarFallo(db, fila.ID, kCuarentena, k, textoUtc(ahora + kEsperaCuarentena), visible)) return false;
    logf("[SyncWorker DLQ] Item {} ({}) aislado en CUARENTENA por error 4xx de validación ({} intentos): {}", fila.ID,
         fila.Entidad, k, visible);
    return true;
  }
  bool anotado = true;
  if (k < kIntentosPausa) {
    const Duracion espera = backoffDuration(k, a_.azar);
    anotado = anotarFallo(db, fila.ID, kPendiente, k,
                          textoUtc(ahora + std::chrono::duration_cast<std::chrono::system_clock::duration>(espera)),
                          visible);
    logf("[SyncWorker] Error en item {} (intento {}/{}), próximo en {}: {}", fila.ID, k, kIntentosPausa,
         textoDuracion(espera), visible);
  } else {
    anotado = anotarFallo(db, fila.ID, kFallido, k, textoUtc(ahora + kEsperaFallido), visible);
    logf("[SyncWorker] Item {} pausado en estado 'fallido' ({}m) tras {} intentos: {}", fila.ID,
         kEsperaFallido.count(), k, visible);
  }
  if (!anotado) return false;
  if (error.tipo == TipoError::Red) {
    const Duracion abierto = cloudCircuitBreaker(app_).recordTransientFailure();
    if (abierto > Duracion::zero()) {
      logf("[SyncWorker] Cortando lote actual para proteger la nube (enfriamiento {}).", textoDuracion(abierto));
      return false;
    }
  }
  return true;
}

EstadoSalida& estadoSalida(App& app) { return app.estado<EstadoSalida>(); }

void StartSyncWorker(App& app, std::string url, std::string key, AjustesTrabajador ajustes) {
  std::atomic<int>& bandera = estadoSalida(app).trabajador;
  int libre = 0;
  if (!bandera.compare_exchange_strong(libre, 1)) {
    logf("[SyncWorker] Worker ya está en ejecución, ignorando llamada duplicada.");
    return;
  }
  // Cleared however the loop ends, an exception included.
  struct Liberar {
    std::atomic<int>& b;
    ~Liberar() { b.store(0); }
  } liberar{bandera};
  logf("[SyncWorker] Iniciando worker de sincronización en segundo plano...");
  TrabajadorSalida(app, nube::destinoNube(url, key), std::move(ajustes)).correr();
}

}  // namespace tarvo::sync::salida
