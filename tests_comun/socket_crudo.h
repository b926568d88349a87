/*
 * Connects in the constructor, then sends raw bytes and collects whatever comes back, with no
 * protocol of its own. A failed connection leaves fd_ at -1, which abierto() reports and the
 * destructor skips.
 */
#pragma once
// A bare TCP client on loopback: what a hostile program on the machine can do.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tarvo::pruebas {

class Socket {
 public:
  explicit Socket(std::uint16_t puerto) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in d{};
    d.sin_family = AF_INET;
    d.sin_port = htons(puerto);
    d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&d), sizeof d) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The source is left with -1, so the descriptor is closed once.
  Socket(Socket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  bool abierto() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool enviar(std::string_view s) { return ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size()); }
  // Everything until the peer closes or `limite` passes.
  std::string leerHastaCierre(std::chrono::milliseconds limite) {
    std::string r;
    const auto fin = std::chrono::steady_clock::now() + limite;
    char buf[4096];
    while (std::chrono::steady_clock::now() < fin) {
      pollfd p{fd_, POLLIN, 0};
      // Short polls let the deadline be checked again while the peer is silent.
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // Zero is an orderly close and a negative result an error such as a reset; both count as
      // closed by the peer, while running out of time leaves cerrado_ false.
      if (n <= 0) {
        cerrado_ = true;
        break;
      }
      r.append(buf, static_cast<std::size_t>(n));
    }
    return r;
  }
  bool cerradoPorElOtro() const { return cerrado_; }

 private:
  int fd_;
  bool cerrado_ = false;
};

}  // namespace tarvo::pruebas
