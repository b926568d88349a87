/*
 * Drains the due outbox rows in rounds. Each round reads a batch, rechecks a row just before
 * sending it, and either counts it as sent or hands it to fallar, which renews the session if the
 * error asks for it, writes the row's next state and due time, and reports network errors to the
 * App's shared breaker. The flush ends on an empty batch, a round without a success, a read error,
 * the breaker opening or the last allowed round.
 */
#include "sync/salida/inmediato.h"

#include <fmt/core.h>

#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/sesion.h"
#include "platform/registro.h"
#include "sync/salida/cola.h"
#include "sync/salida/despacho.h"
#include "sync/salida/espera.h"
#include "sync/salida/interruptor.h"
#include "sync/salida/mesa_abierta.h"
#include "sync/salida/redaccion.h"
#include "sync/salida/rpc.h"

namespace tarvo::sync::salida {

namespace {

using namespace std::chrono_literals;

constexpr int64_t kFalloCuarentenaInmediata = 3;  // f from which a permanent error quarantines
constexpr int64_t kIntentosPausaInmediata = 3;    // attempts already made from which a row pauses
constexpr auto kCuarentenaInmediata = 6h;
constexpr auto kPausaInmediata = 30min;

bool pideRenovar(const std::string& e) {
  return e.find("401") != std::string::npos || e.find("403") != std::string::npos ||
         e.find(kMarcaSesionMuerta) != std::string::npos;
}

class Vaciado {
 public:
  Vaciado(App& app, bd::Pool& db, http::Cliente& cliente, const std::string& url, const std::string& clave,
          std::string token, AjustesInmediato a)
      : app_(app), db_(db), cliente_(cliente), url_(url), clave_(clave), token_(std::move(token)), a_(std::move(a)) {
    if (!a_.azar) a_.azar = azarUniforme();
    if (!a_.renovar) a_.renovar = [](App& ap) { return nube::RenovarSesionSupabase(ap); };
    tokens_.push_back(token_);
  }

  ResultadoInmediato correr() {
    ResultadoInmediato r;
    for (int ronda = 0; ronda < a_.rondas; ++ronda) {
      auto filas = leerRondaInmediata(db_, textoUtc(a_.reloj()), a_.limiteRonda);
      if (!filas) {
        r.error = filas.error();
        return r;
      }
      if (filas->empty()) break;
      int exitos = 0;
      for (const OutboxItem& fila : *filas) {
        // The batch is a snapshot: an earlier send or another sender may have changed the queue
        // since it was read.
        if (!sigueEnCola(db_, fila.ID) || esperaSuVenta(db_, fila)) continue;
        const Resultado<void> envio = enviar(fila);
        // An accepted row has already left the outbox with its dispatch; the
        // flush knows a table already open by its index's name alone.
        if (envio || envio.error().mensaje.find("idx_unica_mesa_abierta") != std::string::npos) {
          if (!envio) {
            avisarMesaYaAbierta(app_, fila);
            borrarEnviada(db_, fila);
          }
          // A refused table counts as a success here too: the cloud did answer, so the failure
          // streak ends.
          cloudCircuitBreaker(app_).recordSuccess();
          ++r.enviadas;
          ++exitos;
          continue;
        }
        if (auto abierto = fallar(fila, envio.error())) {
          r.error = Error{fmt::format("circuito abierto preventivamente por {}", textoDuracion(*abierto)),
                          TipoError::Red};
          return r;
        }
      }
      // Skipped rows stay unchanged, so a batch of nothing but skips could otherwise come back
      // every round.
      if (exitos == 0) break;
    }
    return r;
  }

 private:
  Resultado<void> enviar(const OutboxItem& fila) {
    std::string token = token_;
    auto r = enviarFila(app_, db_, fila, cliente_, url_, clave_, token);
    // A sender's own renewal serves the following rows too.
    if (token != token_) usar(token);
    return r;
  }

  void usar(const std::string& token) {
    token_ = token;
    tokens_.push_back(token);
  }

  // Settles a failed row; the breaker's open time when this failure opened it.
  std::optional<Duracion> fallar(const OutboxItem& fila, const Error& error) {
    // The renewal serves the rows after this one: the failed row is not resent here but gets a new
    // due time below. A failed or empty renewal keeps the old token.
    if (pideRenovar(error.mensaje)) {
      auto nuevo = a_.renovar(app_);
      if (nuevo && !nuevo->empty()) usar(*nuevo);
    }
    // Done after the renewal and over the flush's earlier tokens too, since the message may quote
    // an older one.
    const std::string visible = redactarTokens(error.mensaje, tokens_);
    const int64_t f = fila.Intentos + 1;
    const auto ahora = a_.reloj();
    const bool permanente = error.tipo == TipoError::Validacion;
    // Intentos = 2 makes f = 3: a permanent error is quarantined for 6 h at the third failure.
    if (permanente && f >= kFalloCuarentenaInmediata) {
      anotarFallo(db_, fila.ID, kCuarentena, f, textoUtc(ahora + kCuarentenaInmediata), visible);
    } else if (!permanente && fila.Intentos >= kIntentosPausaInmediata) {
      // The test uses the count before this failure, so Intentos = 3 pauses on the fourth.
      anotarFallo(db_, fila.ID, kFallido, f, textoUtc(ahora + kPausaInmediata), visible);
    } else {
      // First failure, f = 1: base 20 s, so a wait of 15 to 25 s. A permanent error also lands
      // here for its first two failures.
      const auto espera = std::chrono::duration_cast<std::chrono::system_clock::duration>(backoffDuration(f, a_.azar));
      anotarFallo(db_, fila.ID, kPendiente, f, textoUtc(ahora + espera), visible);
    }
    logf("[SyncWorker Inmediato] Error en item {}: {}", fila.ID, visible);
    // Other error types neither count towards the breaker nor reset it.
    if (error.tipo != TipoError::Red) return std::nullopt;
    const Duracion abierto = cloudCircuitBreaker(app_).recordTransientFailure();
    if (abierto > Duracion::zero()) return abierto;
    return std::nullopt;
  }

  App& app_;
  bd::Pool& db_;
  http::Cliente& cliente_;
  const std::string& url_;
  const std::string& clave_;
  std::string token_;
  AjustesInmediato a_;
  std::vector<std::string> tokens_;
};

}  // namespace

ResultadoInmediato procesarOutboxInmediato(App& app, http::Cliente& cliente, const std::string& url,
                                           const std::string& clave, std::string token, AjustesInmediato ajustes) {
  auto db = app.db();
  if (!db) return {0, Error{"base de datos local no disponible", TipoError::BaseDatos}};
  // url, clave and *db are held by reference and outlive this temporary.
  return Vaciado(app, *db, cliente, url, clave, std::move(token), std::move(ajustes)).correr();
}

}  // namespace tarvo::sync::salida
