/*
 * One thread accepts connections and gives each a thread of its own, which cuts requests out of a
 * byte buffer, records them under a mutex and then answers or hangs up. The constructor has the
 * socket listening before the accepting thread starts, so url() can be used as soon as listo() is
 * true. Destruction raises a flag that the accept and read loops check between 20 ms polls, and
 * joins the threads before the listening socket is closed.
 */
#pragma once
// A bare HTTP peer on loopback that runs every request it reads, answers the
// first request of each connection and closes any later one on the same
// connection without a byte: the write happened, the client never hears.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvo::pruebas {

class ParCierraReusada {
 public:
  struct Recibida {
    std::string metodo, ruta, cuerpo;
  };

  ParCierraReusada() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in d{};
    d.sin_family = AF_INET;
    d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at zero, so bind picks a free one and getsockname writes it back into the
    // same struct.
    socklen_t largo = sizeof d;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&d), sizeof d) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&d), &largo) != 0)
      return;
    puerto_ = ntohs(d.sin_port);
    hilo_ = std::thread([this] { aceptar(); });
  }
  ~ParCierraReusada() {
    parar_ = true;
    if (hilo_.joinable()) hilo_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  ParCierraReusada(const ParCierraReusada&) = delete;
  ParCierraReusada& operator=(const ParCierraReusada&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(puerto_); }
  bool listo() const { return puerto_ != 0; }
  std::vector<Recibida> recibidas() {
    std::lock_guard lk(m_);
    return recibidas_;
  }

 private:
  void aceptar() {
    while (!parar_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      conexiones_.emplace_back([this, c] {
        atender(c);
        ::close(c);
      });
    }
    // Connection threads watch parar_ too, so an idle client can't hold up these joins for long.
    for (auto& h : conexiones_) h.join();
  }

  // Reads one whole request (headers and a Content-Length body); false when
  // the client closed first.
  bool leer(int c, std::string& pendiente, Recibida& r) {
    char buf[4096];
    for (;;) {
      if (auto fin = pendiente.find("\r\n\r\n"); fin != std::string::npos) {
        const std::string cabecera = pendiente.substr(0, fin);
        std::size_t largo = 0;
        // Each hit is the CRLF that ends a line, so the header examined starts two bytes later and
        // the request line is skipped. The last header has no CRLF after it: the inner find gives
        // npos and substr clips the huge count to the end.
        for (std::size_t i = 0; (i = cabecera.find("\r\n", i)) != std::string::npos; i += 2) {
          const std::string linea = cabecera.substr(i + 2, cabecera.find("\r\n", i + 2) - i - 2);
          if (linea.size() > 15 && (linea.compare(0, 15, "Content-Length:") == 0 ||
                                    linea.compare(0, 15, "content-length:") == 0))
            largo = std::strtoul(linea.c_str() + 15, nullptr, 10);
        }
        // The blank line takes 4 bytes: with headers ending at 60 and a body of 10, 74 bytes must
        // have arrived, otherwise more is read.
        if (pendiente.size() >= fin + 4 + largo) {
          const std::string primera = cabecera.substr(0, cabecera.find("\r\n"));
          const auto e1 = primera.find(' '), e2 = primera.find(' ', e1 + 1);
          r = {primera.substr(0, e1), primera.substr(e1 + 1, e2 - e1 - 1), pendiente.substr(fin + 4, largo)};
          // Bytes beyond this request stay in the buffer for the next call on the same connection.
          pendiente.erase(0, fin + 4 + largo);
          return true;
        }
      }
      pollfd p{c, POLLIN, 0};
      if (parar_) return false;
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return false;
      pendiente.append(buf, static_cast<std::size_t>(n));
    }
  }

  void atender(int c) {
    std::string pendiente;
    for (int n = 0;; ++n) {
      Recibida r;
      if (!leer(c, pendiente, r)) return;
      {
        std::lock_guard lk(m_);
        // Recorded before the answer goes out, so a client that has its reply will find the
        // request in recibidas().
        recibidas_.push_back(r);
      }
      if (n > 0) return;  // run, then hang up with no answer
      constexpr std::string_view kRespuesta = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\n{}";
      (void)::send(c, kRespuesta.data(), kRespuesta.size(), MSG_NOSIGNAL);
    }
  }

  int fd_ = -1;
  std::uint16_t puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::mutex m_;
  std::vector<Recibida> recibidas_;
  std::vector<std::thread> conexiones_;  // the accepting thread's alone
  std::thread hilo_;
};

}  // namespace tarvo::pruebas
