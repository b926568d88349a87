#pragma once
// The stand-in's listener: HTTP/1.1 with keep-alive and WebSocket upgrades
// on one port, over Boost.Beast. Each HTTP connection has its own thread, so
// a route may block (a fault's delay, a test acting as the request arrives)
// without holding up the others; upgraded sockets go on asynchronously on
// one I/O thread.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/resultado.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

using PeticionHttp = boost::beast::http::request<boost::beast::http::string_body>;

// What the listener does with a request once the stand-in has seen it.
struct Salida {
  int estado = 200;
  std::string cuerpo;
  std::string tipo = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> cabeceras;
  // The connection closes with no byte of an answer sent.
  bool cortar = false;
  // A status line and headers promising a body go out, then the connection
  // closes: an answer cut in the middle.
  bool cortarAMitad = false;
  // The request was a WebSocket upgrade the stand-in accepts.
  bool mejorar = false;
};

class Oyente {
 public:
  struct Manejo {
    std::function<Salida(const Solicitud&, bool esMejora)> atender;  // on the connection's thread
    std::function<void(boost::asio::ip::tcp::socket, PeticionHttp)> alMejorar;
  };

  explicit Oyente(Manejo manejo);
  ~Oyente();
  Oyente(const Oyente&) = delete;
  Oyente& operator=(const Oyente&) = delete;

  Resultado<std::uint16_t> iniciar(std::uint16_t puerto, const std::string& host);
  // Stops accepting, closes the HTTP connections and stops the I/O thread;
  // the upgraded sockets' owner lets them go before `liberar`.
  void parar();
  void liberar();

 private:
  struct Conexion;
  void aceptar();
  void servir(const std::shared_ptr<Conexion>& c);
  void recogerTerminadas();

  Manejo manejo_;
  std::unique_ptr<boost::asio::io_context> io_;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> aceptador_;
  std::thread hiloIo_;
  std::mutex m_;
  std::list<std::shared_ptr<Conexion>> conexiones_;
  bool parado_ = true;
};

}  // namespace tarvo::nube_local
