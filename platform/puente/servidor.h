#pragma once
// The loopback bridge between the page and the back end: it serves the
// embedded page, the named operations (POST /api/<Operacion> with a JSON
// array of arguments) and one event stream (GET /api/eventos).
//
// Every /api request must carry the per-launch secret (header
// X-Tarvo-Secreto; the event stream may pass it as ?secreto= because
// EventSource cannot set headers). A foreign Host or Origin is refused, so
// neither other local programs nor web pages in a browser can reach the
// operations.
//
// One event loop owns every socket and operations run on a pool of workers,
// so clients that send slowly, or open connections and send nothing, cost a
// connection slot each and never a worker: headers must arrive within a short
// deadline, and the oldest strangers make room when the slots run short.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/pagina_embebida.h"
#include "platform/puente/operaciones.h"
#include "platform/resultado.h"

namespace tarvo::puente {

struct OpcionesServidor {
  std::string host = "127.0.0.1";
  std::uint16_t puerto = 39486;   // 0 picks a free port
  std::string secreto;            // at least 32 hex digits
  int hilos = 24;                 // workers for operations; sockets never hold one
  std::size_t maxCuerpo = 64 * 1024 * 1024;
  // After an answer this large the worker gives the heap's free pages back
  // (0: never); what building it freed would otherwise stay mapped.
  std::size_t devolverMemoriaDesde = 1024 * 1024;
  // From a connection (or its last answer) to a request's complete headers.
  std::chrono::milliseconds plazoCabeceras{2000};
};

class ServidorPuente {
 public:
  ServidorPuente(const RegistroOperaciones& ops, std::span<const ArchivoPagina> pagina, OpcionesServidor opciones);
  ~ServidorPuente();
  ServidorPuente(const ServidorPuente&) = delete;
  ServidorPuente& operator=(const ServidorPuente&) = delete;

  // Binds and starts serving on a thread of its own; returns the port.
  Resultado<std::uint16_t> iniciar();
  void detener();

  void emitir(const std::string& nombre, const Json& datos);

  std::uint16_t puerto() const;
  std::string origen() const;  // "http://127.0.0.1:PORT"
  const std::string& secreto() const;

  struct Estado;

 private:
  std::unique_ptr<Estado> e_;
};

// Constant-time comparison of two secrets.
bool secretosIguales(std::string_view a, std::string_view b);

}  // namespace tarvo::puente
