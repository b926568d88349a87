/*
 * Reads and discards what already answered sockets still send, on one background thread that
 * closes each when it ends, goes quiet or reaches its total limit. agregar hands a descriptor over
 * under the mutex and writes to an eventfd, which wakes the thread's poll. The destructor raises
 * parando_, wakes the thread the same way, joins it and then closes what is left.
 */
#include "platform/puente/drenaje.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tarvo::puente {

namespace {

// Poll's timeout, so deadlines are checked about every 100 ms even when no socket has traffic.
constexpr int kVueltaMs = 100;
constexpr int kLecturasPorVuelta = 64;

}  // namespace

Drenaje::Drenaje(std::chrono::milliseconds silencio, std::chrono::milliseconds total, std::size_t maximo)
    : silencio_(silencio), total_(total), maximo_(maximo), despertador_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // Started in the body, once every member the thread uses is initialised.
  hilo_ = std::thread([this] { correr(); });
}

Drenaje::~Drenaje() {
  {
    std::lock_guard lk(m_);
    parando_ = true;
  }
  const std::uint64_t uno = 1;
  if (despertador_ >= 0) (void)::write(despertador_, &uno, sizeof uno);
  // After the join nothing else touches sockets_, so the closing loop needs no lock.
  if (hilo_.joinable()) hilo_.join();
  for (const auto& s : sockets_) ::close(s.fd);
  if (despertador_ >= 0) ::close(despertador_);
}

void Drenaje::agregar(int fd) {
  if (fd < 0) return;
  // The answer is out: the client sees its end after it.
  ::shutdown(fd, SHUT_WR);
  {
    std::lock_guard lk(m_);
    // When this fails, fd keeps its value and is closed below; when it holds, fd becomes -1
    // because the list now owns the descriptor.
    if (!parando_ && despertador_ >= 0 && sockets_.size() < maximo_) {
      const auto ahora = Reloj::now();
      sockets_.push_back({fd, ahora + silencio_, ahora + total_});
      fd = -1;
    }
  }
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  // Without this the new socket would be polled only after the current wait, up to 100 ms later.
  const std::uint64_t uno = 1;
  (void)::write(despertador_, &uno, sizeof uno);
}

std::size_t Drenaje::pendientes() const {
  std::lock_guard lk(m_);
  return sockets_.size();
}

bool Drenaje::vaciar(int fd) {
  char buf[64 * 1024];
  // A bounded share per round: a fast sender does not hold the others.
  for (int i = 0; i < kLecturasPorVuelta; ++i) {
    // Zero means the peer closed and ends the socket, as does an error other than "nothing to read
    // now". The cap is 64 reads of 64 KiB, 4 MiB per socket and round.
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

void Drenaje::correr() {
  std::vector<pollfd> p;
  for (;;) {
    p.clear();
    p.push_back({despertador_, POLLIN, 0});
    {
      std::lock_guard lk(m_);
      if (parando_) return;
      // Polling a copy lets agregar take the lock during the wait. Sockets it appends meanwhile
      // lie past the polled ones and wait for the next round.
      for (const auto& s : sockets_) p.push_back({s.fd, POLLIN, 0});
    }
    if (::poll(p.data(), p.size(), kVueltaMs) < 0 && errno != EINTR) return;
    if (p[0].revents) {
      // Resets the eventfd's counter; left unread, it would make every later poll return at once.
      std::uint64_t n = 0;
      (void)::read(despertador_, &n, sizeof n);
    }
    const auto ahora = Reloj::now();
    std::lock_guard lk(m_);
    if (parando_) return;
    // Only this thread removes sockets: the first p.size() - 1 are the polled ones.
    for (std::size_t i = 1; i < p.size(); ++i) {
      auto& s = sockets_[i - 1];
      bool sigue = true;
      if (p[i].revents) {
        sigue = vaciar(s.fd);
        // Activity renews only the silence deadline. limite never moves, so a client that trickles
        // bytes still ends at total_.
        s.silencio = ahora + silencio_;
      }
      if (!sigue || ahora >= s.silencio || ahora >= s.limite) {
        ::close(s.fd);
        // Only marked here: erasing inside the loop would shift sockets_ out of step with p.
        s.fd = -1;
      }
    }
    std::erase_if(sockets_, [](const Socket& s) { return s.fd < 0; });
  }
}

}  // namespace tarvo::puente
