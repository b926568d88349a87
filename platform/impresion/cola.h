#pragma once
// The print spooler as the terminal sees it: the queues that exist, one
// raw document sent to one of them, and the device a drawn page is drawn on. CUPS on a real till; the capture backend
// when TARVO_PRINT_CAPTURE_DIR names a folder (tests and test tools).
//
// Printer names reach the spooler only as destination names: never a
// command line, never a file path.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/impresion/dispositivo.h"
#include "platform/resultado.h"

namespace tarvo::impresion {

// The title every raw document carries in the queue.
inline constexpr const char* kTituloRaw = "Tarvo Receipt";

// How long a job may wait for its printer's word that it printed.
inline constexpr std::chrono::seconds kLimiteTrabajo{10};

// A job that ended by that bound: the printer named, with the wait.
Error errorSinRespuesta(const std::string& impresora, std::chrono::seconds limite = kLimiteTrabajo);

class ColaImpresion {
 public:
  virtual ~ColaImpresion() = default;

  // One name per queue, in the spooler's order; empty when there is no
  // spooler to ask.
  virtual std::vector<std::string> destinos() = 0;

  // One document of one page with `datos` as they are. Returns only once
  // the printer took the whole document, or with the reason it did not.
  virtual Resultado<void> imprimirRaw(const std::string& impresora, std::string_view datos) = 0;

  // A drawing device on the named printer, for one drawn document.
  virtual Resultado<std::unique_ptr<DispositivoDibujo>> abrirDispositivo(const std::string& impresora) = 0;
};

// The process's spooler, chosen from the environment on the first call and
// the same ever after; call it at start-up so the choice is made there.
ColaImpresion& colaProceso();

}  // namespace tarvo::impresion
