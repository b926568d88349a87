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
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "platform/pagina_embebida.h"
#include "platform/puente/eventos.h"
#include "platform/puente/operaciones.h"
#include "platform/resultado.h"

namespace httplib {
class Server;
}

namespace tarvo::puente {

struct OpcionesServidor {
  std::string host = "127.0.0.1";
  std::uint16_t puerto = 39486;   // 0 picks a free port
  std::string secreto;            // at least 32 hex digits
  int hilos = 24;                 // streams, six browser connections and the workers' calls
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

  std::uint16_t puerto() const { return puerto_; }
  std::string origen() const;  // "http://127.0.0.1:PORT"
  const std::string& secreto() const { return opciones_.secreto; }

 private:
  void configurarRutas();

  const RegistroOperaciones& ops_;
  std::span<const ArchivoPagina> pagina_;
  OpcionesServidor opciones_;
  std::unique_ptr<httplib::Server> srv_;
  BusEventos bus_;
  std::thread hilo_;
  std::uint16_t puerto_ = 0;
  std::atomic<bool> paginaConectada_{false};
};

// Constant-time comparison of two secrets.
bool secretosIguales(std::string_view a, std::string_view b);

}  // namespace tarvo::puente
