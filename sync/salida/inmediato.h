#pragma once
// The immediate flush: after the reconciliation has queued what the cloud
// lacks, the due rows go at once rather than at the worker's pace. Sales
// first, newest first, through the worker's dispatch; up to 10 rounds of 50.
// Unlike the worker it ignores the attempt limit, pauses a row from its 4th
// failure and renews the session itself, then sends with the new token.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"
#include "sync/salida/azar.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

struct AjustesInmediato {
  int rondas = 10;
  int limiteRonda = 50;
  std::function<std::chrono::system_clock::time_point()> reloj = &std::chrono::system_clock::now;
  Azar azar;  // empty: a generator of its own
  // The synchronous renewal. Empty: the session's.
  std::function<Resultado<std::string>(App&)> renovar;
};

struct ResultadoInmediato {
  int enviadas = 0;             // rows removed as sent
  std::optional<Error> error;   // none on a normal end
};

ResultadoInmediato procesarOutboxInmediato(App& app, http::Cliente& cliente, const std::string& url,
                                           const std::string& clave, std::string token,
                                           AjustesInmediato ajustes = {});

}  // namespace tarvo::sync::salida
