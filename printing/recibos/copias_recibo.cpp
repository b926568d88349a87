/*
 * Repeats a receipt either by calling a drawing function or by sending ready-made bytes, with a
 * pause between copies. An ordinary failure lets the next copy go on, while an unanswering printer
 * or a stopping program ends the loop.
 */
#include "printing/recibos/copias_recibo.h"

#include "core/app/app.h"
#include "printing/cola_app.h"
#include "printing/escpos/imprimir_raw.h"

namespace tarvo {

PausaCopiasRecibo::PausaCopiasRecibo()
    : esperar([](App& app, std::chrono::milliseconds d) { return app.sleepOrStop(d); }) {}

PausaCopiasRecibo& pausaCopiasRecibo(App& app) { return app.estado<PausaCopiasRecibo>(); }

namespace {

bool pausar(App& app) { return pausaCopiasRecibo(app).esperar(app, kPausaCopiasRecibo); }

}  // namespace

Resultado<bool> copiasDibujadasRecibo(App& app, int64_t copias, const std::function<Resultado<void>()>& copia) {
  bool todas = true;
  // Three copies make two pauses. A stop during a pause leaves `todas` as it was, so stopping
  // alone does not count as a failed copy.
  for (int64_t i = 0; i < copias; ++i) {
    if (i > 0 && pausar(app)) break;
    if (auto r = copia(); !r) {
      if (r.error().tipo == TipoError::SinRespuesta) return fallo(r.error());
      todas = false;
    }
  }
  return todas;
}

Resultado<void> copiasReciboESCPOS(App& app, const std::string& impresora, const std::string& bytes, int64_t copias) {
  Resultado<void> ultimo;
  for (int64_t i = 0; i < copias; ++i) {
    if (i > 0 && pausar(app)) break;
    if (auto r = ImprimirRaw(colaDe(app), impresora, bytes); !r) {
      // Read before the move below, which may empty the error.
      const bool muda = r.error().tipo == TipoError::SinRespuesta;
      ultimo = std::move(r);
      if (muda) break;
    }
  }
  return ultimo;
}

}  // namespace tarvo
