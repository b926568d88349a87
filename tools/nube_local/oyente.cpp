/*
 * Serves HTTP/1.1 and WebSocket upgrades over one acceptor. The accept chain runs on the I/O
 * thread and gives each connection a blocking thread, which reads a request, has the `atender`
 * callback decide the outcome, and then answers, cuts the connection or hands the socket over to
 * `alMejorar`. The mutex guards the connection list, the stop flag and the closing or moving of
 * sockets, so stopping can reach a socket another thread is using. `parar` must come before
 * `liberar`, with the upgraded sockets released in between.
 */
#include "tools/nube_local/oyente.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace tarvo::nube_local {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// An idle keep-alive connection is closed after this long, as before.
constexpr int kEsperaInactivaMs = 1000;
// 256 MiB; a larger body fails the read and the connection closes without an answer.
constexpr std::uint64_t kLimiteCuerpo = 256ull << 20;

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" decoded; "+" stays, as in a path.
std::string decodificarRuta(std::string_view s) {
  // A "%" without two hex digits after it is copied as it is: "a%20b" becomes "a b", "100%" stays
  // "100%".
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    int a = 0, b = 0;
    if (s[i] == '%' && i + 2 < s.size() && (a = valorHex(s[i + 1])) >= 0 &&
        (b = valorHex(s[i + 2])) >= 0) {
      r.push_back(static_cast<char>(a * 16 + b));
      i += 2;
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

Solicitud solicitudDe(const PeticionHttp& req, int puertoRemoto) {
  Solicitud s;
  s.metodo = std::string(req.method_string());
  const auto objetivo = req.target();
  std::string_view destino(objetivo.data(), objetivo.size());
  // Cut before decoding, so a "%3F" in the path does not start a query.
  auto q = destino.find('?');
  s.ruta = decodificarRuta(destino.substr(0, q));
  if (q != std::string_view::npos) s.consulta = std::string(destino.substr(q + 1));
  for (const auto& campo : req) s.cabeceras.emplace_back(std::string(campo.name_string()), std::string(campo.value()));
  s.cuerpo = req.body();
  s.puertoRemoto = puertoRemoto;
  return s;
}

// Waits until the socket has something to read; false on the idle bound.
bool esperarLectura(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, kEsperaInactivaMs) > 0;
}

}  // namespace

struct Oyente::Conexion {
  explicit Conexion(tcp::socket s) : sock(std::move(s)) {}
  tcp::socket sock;
  std::thread hilo;
  // Set last by the connection's thread, after it has let go of m_, so a join made under m_ cannot
  // wait on that lock.
  std::atomic<bool> terminada{false};
  bool entregada = false;  // moved to the upgrade's owner, under m_
};

Oyente::Oyente(Manejo manejo) : manejo_(std::move(manejo)) {}

Oyente::~Oyente() {
  parar();
  liberar();
}

Resultado<std::uint16_t> Oyente::iniciar(std::uint16_t puerto, const std::string& host) {
  io_ = std::make_unique<asio::io_context>();
  boost::system::error_code ec;
  // `make_address` takes only numeric addresses, so "localhost" is mapped by hand.
  auto direccion = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  const std::string donde = host + (puerto ? ":" + std::to_string(puerto) : "");
  if (ec) return fallo("no se pudo abrir la nube local en " + donde + ": dirección inválida");
  aceptador_ = std::make_unique<tcp::acceptor>(*io_);
  tcp::endpoint punto(direccion, puerto);
  aceptador_->open(punto.protocol(), ec);
  if (!ec) aceptador_->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) aceptador_->bind(punto, ec);
  if (!ec) aceptador_->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    aceptador_.reset();
    io_.reset();
    return fallo("no se pudo abrir la nube local en " + donde + (puerto ? " (¿puerto en uso?)" : ""));
  }
  const auto elegido = aceptador_->local_endpoint().port();
  {
    std::lock_guard lk(m_);
    parado_ = false;
  }
  aceptar();
  hiloIo_ = std::thread([io = io_.get()] {
    // Keeps `run` from returning when no work is pending; `io_->stop()` in `parar` ends it.
    auto guardia = asio::make_work_guard(*io);
    io->run();
  });
  return elegido;
}

void Oyente::aceptar() {
  aceptador_->async_accept([this](boost::system::error_code ec, tcp::socket s) {
    if (ec == asio::error::operation_aborted || !aceptador_->is_open()) return;
    if (!ec) {
      s.set_option(tcp::no_delay(true), ec);
      auto c = std::make_shared<Conexion>(std::move(s));
      std::lock_guard lk(m_);
      // Checked under the lock `parar` takes, so no connection joins the list after it was emptied
      // for stopping.
      if (parado_) return;
      recogerTerminadas();
      conexiones_.push_back(c);
      c->hilo = std::thread([this, c] { servir(c); });
    }
    aceptar();
  });
}

// Joins the threads of connections already served; under m_.
void Oyente::recogerTerminadas() {
  for (auto it = conexiones_.begin(); it != conexiones_.end();) {
    if ((*it)->terminada) {
      (*it)->hilo.join();
      it = conexiones_.erase(it);
    } else {
      ++it;
    }
  }
}

void Oyente::servir(const std::shared_ptr<Conexion>& c) {
  boost::beast::flat_buffer buf;
  boost::system::error_code ec;
  const int puertoRemoto = c->sock.remote_endpoint(ec).port();
  for (bool reusada = false;; reusada = true) {
    // Bytes left over from the previous read may already hold the next request, so the wait is
    // skipped when there are some.
    if (buf.size() == 0 && !esperarLectura(c->sock.native_handle())) break;
    http::request_parser<http::string_body> p;
    p.body_limit(kLimiteCuerpo);
    http::read_header(c->sock, buf, p, ec);
    if (ec) break;
    // Headers are read apart from the body because such a client may hold the body back until it
    // sees this interim answer.
    if (boost::beast::iequals(p.get()[http::field::expect], "100-continue")) {
      static constexpr std::string_view kSigue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::write(c->sock, asio::buffer(kSigue.data(), kSigue.size()), ec);
      if (ec) break;
    }
    http::read(c->sock, buf, p, ec);
    if (ec) break;
    PeticionHttp req = p.release();
    const bool esMejora = boost::beast::websocket::is_upgrade(req);
    Solicitud s = solicitudDe(req, puertoRemoto);
    s.conexionReusada = reusada;
    Salida o = manejo_.atender(s, esMejora);
    if (o.mejorar) {
      tcp::socket s(c->sock.get_executor());
      {
        // The flag and the move happen in one step under the lock: `parar` either shuts this
        // socket first or sees it as handed over and leaves it alone.
        std::lock_guard lk(m_);
        if (parado_) break;
        c->entregada = true;
        s = std::move(c->sock);
      }
      manejo_.alMejorar(std::move(s), std::move(req));
      c->terminada = true;
      return;
    }
    if (o.cortar) break;
    if (o.cortarAMitad) {
      static constexpr std::string_view kPrometido =
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 1024\r\n\r\n";
      asio::write(c->sock, asio::buffer(kPrometido.data(), kPrometido.size()), ec);
      break;
    }
    http::response<http::string_body> res;
    res.version(req.version());
    res.result(static_cast<unsigned>(o.estado));
    res.keep_alive(req.keep_alive() && !esMejora);
    // Said as servers say it: a client that reads it (Node's) does not pick
    // a connection this side is closing. libcurl ignores it, so the till
    // still meets that race.
    if (res.keep_alive()) res.set(http::field::keep_alive, "timeout=" + std::to_string(kEsperaInactivaMs / 1000));
    for (const auto& [n, v] : o.cabeceras) res.set(n, v);
    if (!o.cuerpo.empty() || o.estado != 204) res.set(http::field::content_type, o.tipo);
    res.body() = std::move(o.cuerpo);
    if (o.estado >= 200 && o.estado != 204 && o.estado != 304) res.prepare_payload();
    // HEAD gets the length the body would have had, with no body: 120 bytes become an empty body
    // and Content-Length 120.
    if (req.method() == http::verb::head) {
      const auto n = res.body().size();
      res.body().clear();
      res.content_length(n);
    }
    http::write(c->sock, res, ec);
    if (ec || !res.keep_alive()) break;
  }
  {
    // Under the lock because `parar` tests `is_open` and uses the descriptor; closed outside it,
    // the number could already belong to another socket.
    std::lock_guard lk(m_);
    ::shutdown(c->sock.native_handle(), SHUT_RDWR);
    c->sock.close(ec);
  }
  c->terminada = true;
}

void Oyente::parar() {
  if (!io_) return;
  std::list<std::shared_ptr<Conexion>> todas;
  {
    std::lock_guard lk(m_);
    parado_ = true;
    // Shutting down wakes threads blocked in a poll or read; the close is left to each thread.
    for (auto& c : conexiones_)
      if (!c->entregada && c->sock.is_open()) ::shutdown(c->sock.native_handle(), SHUT_RDWR);
    // The list is taken out so the threads are joined without the lock, which `servir` needs to
    // finish.
    todas.swap(conexiones_);
  }
  // The acceptor is used on the I/O thread, so its close is posted there.
  asio::post(*io_, [this] {
    boost::system::error_code ec;
    if (aceptador_) aceptador_->close(ec);
  });
  for (auto& c : todas)
    if (c->hilo.joinable()) c->hilo.join();
  io_->stop();
  if (hiloIo_.joinable()) hiloIo_.join();
}

void Oyente::liberar() {
  aceptador_.reset();
  io_.reset();
}

}  // namespace tarvo::nube_local
