/*
 * Takes one outbox row from its stored text to a classed outcome. enviarFila parses the payload
 * and passes it to despacharSalida, which holds the row by id, takes the turn of its entity or
 * corrected sale where there is one, checks that the row is still queued, and has despacharUna
 * call the sender reglaDeSalida picks. An accepted row is removed, or noted for the round's
 * removal, before the turn and the hold end. The sender table and the set of held ids are kept per
 * App, so concurrent calls meet in the same ones.
 */
#include "sync/salida/despacho.h"

#include <condition_variable>
#include <mutex>
#include <set>

#include "core/app/app.h"
#include "core/nube/destino.h"
#include "platform/registro.h"
#include "pos/pagos/nube_correccion.h"
#include "sync/salida/anulacion.h"
#include "sync/salida/bajas_ronda.h"
#include "sync/salida/cola.h"
#include "sync/salida/en_serie.h"
#include "sync/salida/clases_error.h"
#include "sync/salida/rest.h"
#include "sync/salida/venta.h"

namespace tarvo::sync::salida {

namespace {

Emisor sinEmisor() {
  return [](App&, const OutboxItem& fila, const nlohmann::json&, http::Cliente&, const std::string&,
            const std::string&, std::string&) -> Resultado<void> {
    return fallo("sin emisor para " + fila.Entidad + " todavía");
  };
}

}  // namespace

// These defaults adapt senders of different signatures to Emisor. The payment correction uses the
// parsed payload; the others pass on the row's raw text, f.Payload. `token` goes through by
// reference, so a renewed one gets back to the caller.
EmisoresSalida::EmisoresSalida()
    : cuadre(sinEmisor()),        // until sync's start installs the shift-closing sender
      abonoCredito(sinEmisor()),  // until app/ installs closing's debt-payment sender
      anulacion([](App& app, const OutboxItem& f, const nlohmann::json&, http::Cliente& c, const std::string& url,
                   const std::string& clave, std::string& token) {
        return enviarAnularVentaRPC(app, c, url, clave, token, f.Payload);
      }),
      correccionPagos([](App& app, const OutboxItem& f, const nlohmann::json& payload, http::Cliente& c,
                         const std::string& url, const std::string& clave, std::string& token) {
        return pos::enviarCorreccionNube(app, c, nube::DestinoNube{url, clave}, token, ventaQueCambia(f), payload);
      }),
      actualizacionVenta([](App& app, const OutboxItem& f, const nlohmann::json&, http::Cliente& c,
                            const std::string& url, const std::string& clave, std::string& token) {
        return enviarAnulacionLegacyRPC(app, c, url, clave, token, f.Entidad, f.Payload);
      }),
      venta([](App& app, const OutboxItem& f, const nlohmann::json&, http::Cliente& c, const std::string& url,
               const std::string& clave, std::string& token) {
        return enviarViaRPC(app, c, url, clave, token, f.Payload);
      }),
      rest([](App& app, const OutboxItem& f, const nlohmann::json&, http::Cliente& c, const std::string& url,
              const std::string& clave, std::string& token) {
        return enviarViaREST(app, c, url, clave, token, f.ID, f.Entidad, f.Operacion, f.Payload, f.Intentos);
      }) {}

EmisoresSalida& emisoresSalida(App& app) { return app.estado<EmisoresSalida>(); }

// The order of the tests matters. An UPDATE on "ventas_facturas?id=eq.5" is a CorreccionPagos with
// an array of payments and an ActualizacionVenta without one, even if its payload also has a
// "factura". The same entity with another operation falls through: Venta if the payload has a
// "factura", else Rest.
Regla reglaDeSalida(const OutboxItem& fila, const nlohmann::json& payload) {
  const std::string& e = fila.Entidad;
  if (e == "cuadre_detallado" || e == "cierres_caja") return Regla::Cuadre;
  if (e == "abono_credito") return Regla::AbonoCredito;
  if (e == "anular_venta_rpc" || e == "anulacion_pos") return Regla::Anulacion;
  if (e.find("ventas_facturas?") != std::string::npos && fila.Operacion == "UPDATE") {
    const bool conPagos = payload.is_object() && payload.contains(pos::kPagosCorreccion) &&
                          payload.at(pos::kPagosCorreccion).is_array();
    return conPagos ? Regla::CorreccionPagos : Regla::ActualizacionVenta;
  }
  if ((payload.is_object() && payload.contains("factura")) || e == "ventas_facturas") return Regla::Venta;
  return Regla::Rest;
}

namespace {

// The worker and the immediate flush may pick the same row at once, each
// from its own earlier read: one of them holds it while sending, the other
// waits and then finds it gone if that send was accepted.
struct FilasEnEnvio {
  std::mutex m;
  std::condition_variable libre;
  std::set<std::string> enCurso;
};

// Holds one row id for the lifetime of the object, so every return path of despacharSalida lets it
// go.
class Retenida {
 public:
  Retenida(FilasEnEnvio& f, const std::string& id) : f_(f), id_(id) {
    std::unique_lock l(f_.m);
    // Waits only for this id; other rows can be sent at the same time, since the mutex is not kept
    // during the send.
    f_.libre.wait(l, [&] { return !f_.enCurso.contains(id_); });
    f_.enCurso.insert(id_);
  }
  ~Retenida() {
    {
      std::lock_guard l(f_.m);
      f_.enCurso.erase(id_);
    }
    // One condition variable serves the waiters of all ids, so all are woken: notify_one could
    // wake a thread waiting for another row.
    f_.libre.notify_all();
  }
  Retenida(const Retenida&) = delete;
  Retenida& operator=(const Retenida&) = delete;

 private:
  FilasEnEnvio& f_;
  // A reference, so the id passed in must outlive the hold; despacharSalida passes the id of its
  // own `fila` argument.
  const std::string& id_;
};

Resultado<void> despacharUna(App& app, const OutboxItem& fila, const nlohmann::json& payload, http::Cliente& cliente,
                             const std::string& url, const std::string& clave, std::string& token);

}  // namespace

Resultado<void> despacharSalida(App& app, bd::Pool& db, const OutboxItem& fila, const nlohmann::json& payload,
                                http::Cliente& cliente, const std::string& url, const std::string& clave,
                                std::string& token, BajasDeRonda* bajas) {
  Retenida retenida(app.estado<FilasEnEnvio>(), fila.ID);
  const Regla regla = reglaDeSalida(fila, payload);
  auto enviar = [&]() -> Resultado<void> {
    // A row noted in a round was accepted but may still be in the table, so the queue read below
    // would not reveal that it was sent.
    if (bajaPendiente(app, fila.ID)) return {};
    auto lugar = lugarEnCola(db, fila.ID);
    // Without a known place the row is not sent: the error leaves it queued for another try.
    if (!lugar) return fallo("no se pudo leer la cola: " + lugar.error().mensaje);
    if (*lugar == 0) return {};
    auto r = despacharUna(app, fila, payload, cliente, url, clave, token);
    if (!r) return r;
    // A sale's removal may wait for its round's: nothing else in the outbox
    // depends on its row but the changes to it, which the round lets through.
    if (bajas && regla == Regla::Venta)
      bajas->anotar(fila);
    else
      borrarEnviada(db, fila);
    return r;
  };
  const auto entidad = entidadDeFila(fila);
  Resultado<void> r;
  if (!entidad) {
    if (regla != Regla::CorreccionPagos) return enviar();
    // "correccion_pagos" with the sale's id serves here only as a key for the turn. Two
    // corrections of one sale wait for each other, while those of different sales do not.
    enSerieEsperando(app, Entidad{"correccion_pagos", ventaQueCambia(fila)}, [&] { r = enviar(); });
    return r;
  }
  enSerieEsperando(app, *entidad, [&] {
    // A newer row of the entity decides what the cloud ends up holding.
    if (fila.Operacion == "UPSERT") {
      auto lugar = lugarEnCola(db, fila.ID);
      auto ultima = ultimaFilaDe(db, *entidad);
      // With this row at place 12 and the entity's newest at 15, it is dropped; at 15 and 15 it is
      // sent. If either read fails, or the row has already gone, enviar decides, as it reads the
      // place again. Rows other than UPSERT skip this test.
      if (lugar && ultima && *lugar > 0 && *ultima > *lugar) {
        logf("[SyncWorker] Item {} ({}) superado por una fila más nueva de {} {}: no se envía.", fila.ID, fila.Entidad,
             entidad->tabla, entidad->id);
        // `r` keeps its initial success value, so the caller sees the dropped row as accepted. The
        // newer row stays queued.
        borrarEnviada(db, fila);
        return;
      }
    }
    r = enviar();
  });
  return r;
}

namespace {

Resultado<void> despacharUna(App& app, const OutboxItem& fila, const nlohmann::json& payload, http::Cliente& cliente,
                             const std::string& url, const std::string& clave, std::string& token) {
  // A copy: a slot filled meanwhile takes effect at the next row.
  const EmisoresSalida t = emisoresSalida(app);
  const Emisor* e = nullptr;
  switch (reglaDeSalida(fila, payload)) {
    case Regla::Cuadre: e = &t.cuadre; break;
    case Regla::AbonoCredito: e = &t.abonoCredito; break;
    case Regla::Anulacion: e = &t.anulacion; break;
    case Regla::CorreccionPagos: e = &t.correccionPagos; break;
    case Regla::ActualizacionVenta: e = &t.actualizacionVenta; break;
    case Regla::Venta: e = &t.venta; break;
    case Regla::Rest: e = &t.rest; break;
  }
  // The placeholders are callable and fail by themselves; this catches a slot set to an empty
  // function, whose call would throw std::bad_function_call.
  if (!*e) return fallo("sin emisor para " + fila.Entidad + " todavía");
  return (*e)(app, fila, payload, cliente, url, clave, token);
}

}  // namespace

Resultado<void> enviarFila(App& app, bd::Pool& db, const OutboxItem& fila, http::Cliente& cliente,
                           const std::string& url, const std::string& clave, std::string& token, BajasDeRonda* bajas) {
  // With exceptions turned off, broken JSON gives a discarded value, which is no object, so the
  // next test catches it along with valid arrays, numbers and null.
  auto payload = nlohmann::json::parse(fila.Payload, nullptr, false);
  if (!payload.is_object()) return fallo(clasificarFallo(Error{"payload JSON inválido"}));
  auto r = despacharSalida(app, db, fila, payload, cliente, url, clave, token, bajas);
  if (r) return {};
  Error e = std::move(r.error());
  // Filled in before classing, so that clasificarFallo also gets a text.
  if (e.mensaje.empty()) e.mensaje = "error sin texto";
  return fallo(clasificarFallo(std::move(e)));
}

}  // namespace tarvo::sync::salida
