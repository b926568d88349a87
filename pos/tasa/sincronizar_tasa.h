#pragma once
// The official BCV rate: refreshed from public service A, then the cloud
// table, then public service C; stored, logged, told to the page and
// republished with the pairing code. Every failure is silent.
#include <chrono>

#include "platform/resultado.h"
#include "pos/tasa/fuentes_tasa.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

struct OpcionesTasa {
  FuentesTasa fuentes;
  std::chrono::milliseconds timeout{8000};  // per request
};

void sincronizarTasa(App& app, const OpcionesTasa& opciones);

// With the installation's sources and 8 s per request.
void SincronizarTasaBCV(App& app);

// Refreshes, then the stored official rate.
Resultado<double> ObtenerTasaBCVNubeActualizada(App& app);

}  // namespace tarvo::pos
