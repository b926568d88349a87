/*
 * Runs the outbox worker on the test's own thread against a clock that moves only when told. One
 * counter of seconds feeds both the breaker's steady clock and the worker's wall clock, so
 * cool-downs and back-offs advance together without sleeping. A test queues rows, sets the fake's
 * answer, runs some rounds, then reads each row back as short text or looks at the list of sends.
 * That list and the answer are used under one mutex.
 */
#pragma once
// Outbox tests: the pull's fixture (a database file, the stand-in, a
// session) plus the worker in fake time, its senders replaced by one
// recording fake whose answers each test chooses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sync/salida/cola.h"
#include "sync/salida/despacho.h"
#include "sync/salida/interruptor.h"
#include "sync/salida/trabajador.h"
#include "sync/tests/bajada_entorno.h"

namespace tarvo::pruebas {

class EntornoSalida : public EntornoBajada {
 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    sync::salida::reemplazarInterruptor(
        app, std::make_unique<sync::salida::InterruptorNube>(
                 sync::salida::PoliticaInterruptor{},
                 [this] { return std::chrono::steady_clock::time_point{} + std::chrono::seconds(segundos.load()); },
                 medio()));
    // An empty answer means the cloud accepted the row; other text becomes the error the worker
    // sees. Refused sends are recorded too, so the list holds attempts, not successes.
    sync::salida::Emisor falso = [this](App&, const sync::salida::OutboxItem& f, const nlohmann::json&, http::Cliente&,
                                        const std::string&, const std::string&, std::string& tok) -> Resultado<void> {
      std::string e;
      {
        // The answer function runs with this lock held: one that calls enviadosHastaAhora() would
        // deadlock, as the mutex is not recursive.
        std::lock_guard lk(m);
        enviados.push_back(f.ID);
        tokensVistos.push_back(tok);
        e = respuesta(f);
      }
      if (e.empty()) return {};
      return fallo(e);
    };
    auto& t = sync::salida::emisoresSalida(app);
    // The same fake fills all the slots, so a row is recorded whichever rule picks its sender.
    t.cuadre = t.abonoCredito = t.anulacion = t.correccionPagos = t.actualizacionVenta = t.venta = t.rest = falso;
  }

  // The draw in the middle: every back-off is its base (20, 40, 80 s...).
  static sync::salida::Azar medio() {
    return [](int64_t l) { return l / 2; };
  }

  // A fixed noon in UTC plus the counter: at 1000 s it reads 12:16:40.
  std::chrono::system_clock::time_point ahora() const {
    return std::chrono::sys_days{std::chrono::year{2026} / 7 / 1} + std::chrono::hours(12) +
           std::chrono::seconds(segundos.load());
  }
  std::string ahoraTexto() const { return sync::salida::textoUtc(ahora()); }
  // A negative argument gives a time ahead: haceSegundos(-1800) is half an hour from now.
  std::string haceSegundos(int s) const { return sync::salida::textoUtc(ahora() - std::chrono::seconds(s)); }

  // A row created `antiguedad` seconds before now.
  void encolar(const std::string& id, const std::string& entidad, const std::string& operacion,
               const std::string& payload, int antiguedad, const std::string& estado = "pendiente",
               int intentos = 0, std::optional<std::string> proximo = std::nullopt) {
    sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, estado, intentos, creado_en, "
        "proximo_intento) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id, entidad, operacion, payload, estado, intentos, haceSegundos(antiguedad), proximo});
  }

  // "estado|intentos|seconds from now to proximo_intento" ("∅" when none), or "borrada".
  std::string fila(const std::string& id) {
    // A time already past comes out negative: a pause set 1800 s ahead reads -1200 after three
    // jumps of 1000 s.
    const auto epoca = std::chrono::duration_cast<std::chrono::seconds>(ahora().time_since_epoch()).count();
    return valor("SELECT estado || '|' || intentos || '|' || IFNULL(CAST(strftime('%s', proximo_intento) AS INTEGER) - ?, "
                 "'∅') FROM Sync_Outbox WHERE id = ?",
                 {epoca, id});
  }
  std::string estadoFila(const std::string& id) {
    auto f = fila(id);
    return f == "<sin fila>" ? "borrada" : f;
  }

  // Runs the worker for `rondas` rounds, the clock jumping `salto` before
  // each; `trasRonda(i)` looks at the outbox after round i.
  void correr(int rondas, std::chrono::seconds salto, const std::function<void(int)>& trasRonda = {},
              std::string url = {}, std::string clave = {}) {
    sync::salida::AjustesTrabajador a;
    a.reloj = [this] { return ahora(); };
    a.azar = medio();
    a.esperaReconciliacion = std::chrono::seconds(0);
    a.renovar = [this](App&) { ++renovaciones; };
    int llamada = 0;
    // The worker pauses before its first round, so call 0 has no round to report and call n
    // reports round n-1. With two rounds the calls are 0, 1 and 2; the last stops the worker
    // without moving the clock. Zero rounds leaves just the start-up work.
    a.pausar = [&](std::chrono::steady_clock::duration) {
      if (llamada > 0 && trasRonda) trasRonda(llamada - 1);
      if (llamada++ == rondas) return true;
      segundos += salto.count();
      return false;
    };
    sync::salida::StartSyncWorker(app, url.empty() && clave.empty() ? nube.url() : url,
                                  url.empty() && clave.empty() ? nube.clave() : clave, a);
  }

  sync::salida::InterruptorNube& interruptor() { return sync::salida::cloudCircuitBreaker(app); }

  std::vector<std::string> enviadosHastaAhora() {
    std::lock_guard lk(m);
    return enviados;
  }

  std::atomic<int64_t> segundos{0};
  std::atomic<int> renovaciones{0};
  std::mutex m;
  // Both grow under the same lock, so equal positions belong to the same send.
  std::vector<std::string> enviados, tokensVistos;
  std::function<std::string(const sync::salida::OutboxItem&)> respuesta = [](const sync::salida::OutboxItem&) {
    return std::string();
  };
};

}  // namespace tarvo::pruebas
