/*
 * Turns a bound, listening port into an owned object: the descriptor belongs to the
 * BloqueoInstancia that tomar() returns, and cerrar() or the destructor gives it up.
 */
#include "platform/bloqueo_instancia.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvo {

BloqueoInstancia::~BloqueoInstancia() { cerrar(); }

void BloqueoInstancia::cerrar() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Marks the lock as released, so the destructor does not close a descriptor number that has
    // since been reused.
    fd_ = -1;
  }
}

Resultado<std::unique_ptr<BloqueoInstancia>> BloqueoInstancia::tomar(const std::string& host, std::uint16_t puerto) {
  // Close-on-exec keeps a started program from inheriting the listener and holding the port after
  // we exit.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fallo(std::string("no se pudo crear el socket: ") + std::strerror(errno));
  // SO_REUSEADDR only lets us rebind over TIME_WAIT; it never lets two
  // listeners share the port. SO_REUSEPORT would, so it is not set.
  int uno = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_port = htons(puerto);
  if (::inet_pton(AF_INET, host.c_str(), &dir.sin_addr) != 1) {
    ::close(fd);
    return fallo("dirección inválida: " + host);
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || ::listen(fd, 1) != 0) {
    // Saved first, because close() may change errno.
    int e = errno;
    ::close(fd);
    return fallo(std::string("listen tcp ") + host + ":" + std::to_string(puerto) + ": " + std::strerror(e));
  }
  return std::unique_ptr<BloqueoInstancia>(new BloqueoInstancia(fd));
}

}  // namespace tarvo
