#pragma once
// Raw documents through CUPS. A spooled job is not a printed one: a queue
// whose printer is off takes the job and keeps it "processing" for ever, so
// a document counts only once its job is completed; a job that fails or
// does not finish in time is cancelled, so that it cannot print later
// beside a retry or a fallback copy.
#include <chrono>
#include <memory>

#include "platform/impresion/cola.h"

namespace tarvo::impresion {

// How long a job may stay pending or processing before it counts as failed.
// How often the job's state is asked for while waiting.
inline constexpr std::chrono::milliseconds kPausaSondeo{50};

struct OpcionesCups {
  std::chrono::seconds limiteTrabajo = kLimiteTrabajo;
};

// The bound may be shortened (tests) through TARVO_PRINT_JOB_TIMEOUT_S,
// a whole number of seconds from 1.
OpcionesCups opcionesCupsDeEntorno();

// Each call opens its own connection to the scheduler (CUPS_SERVER or the
// system's), so calls from several tasks never share one.
std::unique_ptr<ColaImpresion> crearColaCups(OpcionesCups opciones = {});

}  // namespace tarvo::impresion
