#pragma once
// The one outgoing HTTP client: libcurl behind a small wrapper.
//
// Each client carries its own time-out (the whole request, connect
// included) and keeps one connection alive between requests, so a caller
// that reuses its client pays the handshake once. Reads and repeatable
// writes use it; other writes never ride a kept connection. A client may be shared by
// several tasks: requests on one client run one at a time.
//
// Error texts name the cause in the words the retry policy looks for
// ("timeout", "connection refused", "connection reset", "eof",
// "no such host") and the address without its query or credentials: the
// online PIN check carries the PIN in a query.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resultado.h"

namespace tarvo::http {

using Cabeceras = std::vector<std::pair<std::string, std::string>>;

struct Peticion {
  std::string metodo = "GET";
  std::string url;
  Cabeceras cabeceras;
  std::string cuerpo;  // sent only when not empty, or for POST/PUT/PATCH
  // A write the cloud stores once however often it arrives (an upsert by
  // its key, a filtered PATCH or DELETE). Any other write goes on a
  // connection of its own: on a kept one that the peer closes without an
  // answer, libcurl would send it again by itself.
  bool repetible = false;
};

struct Respuesta {
  int estado = 0;
  std::string cuerpo;
  bool exito() const { return estado >= 200 && estado <= 299; }
};

// Once per process, before any thread starts (main calls it). The client
// calls it too, so tests and tools need not.
void inicializarGlobal();

class Cliente {
 public:
  static constexpr std::size_t kLimiteCuerpo = 64u << 20;

  explicit Cliente(std::chrono::milliseconds timeout, std::size_t limiteCuerpo = kLimiteCuerpo);
  ~Cliente();
  Cliente(const Cliente&) = delete;
  Cliente& operator=(const Cliente&) = delete;

  std::chrono::milliseconds timeout() const { return timeout_; }

  // A request that cannot be built (bad address, a scheme other than http or
  // https) fails with TipoError::Validacion and sends nothing; a transport
  // failure with TipoError::Red. Any answer, whatever its status, is a value.
  Resultado<Respuesta> enviar(const Peticion& p);

  Resultado<Respuesta> get(std::string url, Cabeceras cabeceras = {});
  Resultado<Respuesta> post(std::string url, Cabeceras cabeceras, std::string cuerpo);

 private:
  struct Estado;
  std::chrono::milliseconds timeout_;
  std::size_t limite_;
  std::mutex m_;
  std::unique_ptr<Estado> estado_;
};

// "scheme://host[:port]/path": what an address may show in a log or an error.
std::string direccionVisible(std::string_view url);

// The standard reason phrase of a status ("Unauthorized"), or "".
std::string_view textoEstado(int estado);

}  // namespace tarvo::http
