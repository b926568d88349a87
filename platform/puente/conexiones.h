#pragma once
// The bridge's open connections and their deadlines. A connection is cut
// (its socket shut down, which the event loop then sees and closes) when its
// headers or body take too long, or when too many connections wait the same
// way and it is the oldest of them: strangers who open sockets and send
// nothing, or send a byte now and then, cannot fill the server.
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>

namespace tarvo::puente {

struct PlazosConexion {
  // From the connection (or the end of its last answer) to complete headers.
  std::chrono::milliseconds cabeceras{2000};
  // From the headers to the whole body.
  std::chrono::milliseconds cuerpo{30000};
  // Connections waiting for headers; past it the oldest is cut.
  std::size_t maxEsperando = 4096;
  // Idle keep-alive connections that showed the secret; past it the oldest is cut.
  std::size_t maxReposo = 64;
};

class Conexiones {
 public:
  using Reloj = std::chrono::steady_clock;
  struct Conexion;

  explicit Conexiones(PlazosConexion plazos) : plazos_(plazos) {}
  ~Conexiones();

  Conexion* abrir(int fd, Reloj::time_point ahora);
  void cerrar(Conexion* c);

  void cabecerasRecibidas(Conexion* c, Reloj::time_point ahora);
  // Body in (or none): the operation or the answer has no deadline here.
  void cuerpoRecibido(Conexion* c);
  // True the first time, when the connection was not trusted yet.
  bool marcarConfiable(Conexion* c);
  bool confiable(const Conexion* c) const;
  // Answer sent: the page's connections rest; a stranger's must send its next
  // request within the headers' deadline.
  void respondida(Conexion* c, Reloj::time_point ahora);

  // Cuts every connection past its deadline.
  void vigilar(Reloj::time_point ahora);

  std::size_t abiertas() const;

 private:
  using Lista = std::list<Conexion*>;
  void mover(Conexion* c, Lista& destino, Reloj::time_point ahora);
  void cortar(Conexion* c);
  void cortarVencidas(Lista& l, std::chrono::milliseconds plazo, Reloj::time_point ahora);

  PlazosConexion plazos_;
  mutable std::mutex m_;
  Lista esperando_, cuerpo_, ocupadas_, reposo_, cortadas_;
};

}  // namespace tarvo::puente
