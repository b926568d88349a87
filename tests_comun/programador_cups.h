#pragma once
// A print scheduler of the test's own and printers that record what they
// get. The scheduler (scripts/cups-privado, which the end-to-end tier starts
// too) keeps its configuration, spool and socket in a temporary folder and
// touches nothing of the system's; CUPS_SERVER points this process at it.
// Queues are raw socket:// queues made with lpadmin, each on a listener of
// this process that writes every connection's bytes to a file: that is how
// a network ESC/POS printer is driven. (A file: device prints nothing.)
//
//   pruebas::ProgramadorCups cups;
//   auto& ticket = cups.agregarCola("ticket");
//   ... print to "ticket" ...
//   ticket.esperarTrabajos(1, 5s); ticket.trabajos()[0] == bytes
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"

namespace tarvo::pruebas {

// A printer on 127.0.0.1 at a free port; each connection is one document,
// kept in memory and written whole to trabajo-N.bin in its folder.
class ImpresoraGrabadora {
 public:
  explicit ImpresoraGrabadora(std::filesystem::path carpeta) : carpeta_(std::move(carpeta)) {
    std::filesystem::create_directories(carpeta_);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l) != 0)
      return;
    puerto_ = ntohs(a.sin_port);
    if (::pipe(parar_) != 0) return;
    hilo_ = std::thread([this] { atender(); });
  }
  ~ImpresoraGrabadora() {
    if (hilo_.joinable()) {
      (void)!::write(parar_[1], "x", 1);
      hilo_.join();
    }
    for (int f : {fd_, parar_[0], parar_[1]})
      if (f >= 0) ::close(f);
  }
  ImpresoraGrabadora(const ImpresoraGrabadora&) = delete;
  ImpresoraGrabadora& operator=(const ImpresoraGrabadora&) = delete;

  int puerto() const { return puerto_; }

  std::vector<std::string> trabajos() const {
    std::lock_guard l(m_);
    return trabajos_;
  }

  bool esperarTrabajos(std::size_t n, std::chrono::milliseconds limite) const {
    std::unique_lock l(m_);
    return cv_.wait_for(l, limite, [&] { return trabajos_.size() >= n; });
  }

 private:
  // Waits for `fd` to be readable; false once the printer is stopping.
  bool esperar(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {parar_[0], POLLIN, 0}};
    while (::poll(p, 2, -1) < 0) {
    }
    return !(p[1].revents & POLLIN);
  }

  void atender() {
    while (esperar(fd_)) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string datos;
      char buf[65536];
      bool vivo = true;
      while ((vivo = esperar(c))) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        datos.append(buf, static_cast<std::size_t>(n));
      }
      if (!vivo) {
        ::close(c);
        return;
      }
      // Kept before the connection closes: the job completes only then.
      {
        std::lock_guard l(m_);
        auto destino = carpeta_ / ("trabajo-" + std::to_string(trabajos_.size() + 1) + ".bin");
        auto tmp = carpeta_ / ".trabajo.tmp";
        std::ofstream(tmp, std::ios::binary).write(datos.data(), static_cast<std::streamsize>(datos.size()));
        std::filesystem::rename(tmp, destino);
        trabajos_.push_back(std::move(datos));
      }
      cv_.notify_all();
      ::close(c);
    }
  }

  std::filesystem::path carpeta_;
  int fd_ = -1;
  int puerto_ = 0;
  int parar_[2] = {-1, -1};
  std::thread hilo_;
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  std::vector<std::string> trabajos_;
};

class ProgramadorCups {
 public:
  ProgramadorCups() {
    socket_ = carpeta_ / "cups.sock";
    cupsd_ = std::make_unique<Proceso>(
        std::vector<std::string>{"/bin/bash", TARVO_RAIZ_FUENTES "/scripts/cups-privado", carpeta_.ruta().string()},
        std::map<std::string, std::string>{}, carpeta_.ruta().string());
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!responde() && std::chrono::steady_clock::now() < fin) {
      if (cupsd_->esperar(std::chrono::milliseconds(0))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    listo_ = responde();
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    cupsSetServer(socket_.c_str());  // this thread may have asked before
  }
  ~ProgramadorCups() { detener(); }
  ProgramadorCups(const ProgramadorCups&) = delete;
  ProgramadorCups& operator=(const ProgramadorCups&) = delete;

  bool listo() const { return listo_; }
  const std::string& socket() const { return socket_; }
  // The scheduler's own messages, for a failing test's trace.
  std::string registro() const {
    std::ifstream f(carpeta_ / "log/error_log");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // A raw queue on a recording printer of its own.
  ImpresoraGrabadora& agregarCola(const std::string& nombre) {
    impresoras_.push_back(std::make_unique<ImpresoraGrabadora>(carpeta_.ruta() / ("impresora-" + nombre)));
    agregarColaEn(nombre, "socket://127.0.0.1:" + std::to_string(impresoras_.back()->puerto()));
    return *impresoras_.back();
  }

  // A raw queue whose printer is off: nobody listens on its port.
  bool agregarColaApagada(const std::string& nombre) {
    int puerto;
    {
      ImpresoraGrabadora libre(carpeta_.ruta() / "libre");
      puerto = libre.puerto();
    }
    return agregarColaEn(nombre, "socket://127.0.0.1:" + std::to_string(puerto));
  }

  bool agregarColaEn(const std::string& nombre, const std::string& uri) {
    return correr({"/usr/sbin/lpadmin", "-p", nombre, "-E", "-v", uri, "-m", "raw"});
  }

  // A queue described by a PPD of the test's own, on a recording printer.
  ImpresoraGrabadora& agregarColaConPpd(const std::string& nombre, const std::string& ppd) {
    const auto ruta = carpeta_.ruta() / (nombre + ".ppd");
    std::ofstream(ruta) << ppd;
    impresoras_.push_back(std::make_unique<ImpresoraGrabadora>(carpeta_.ruta() / ("impresora-" + nombre)));
    correr({"/usr/sbin/lpadmin", "-p", nombre, "-E", "-v",
            "socket://127.0.0.1:" + std::to_string(impresoras_.back()->puerto()), "-P", ruta.string()});
    return *impresoras_.back();
  }

  // The queue stays but refuses new jobs.
  bool rechazarTrabajos(const std::string& nombre) { return correr({"/usr/sbin/cupsreject", nombre}); }

  // The titles of the queue's jobs: those still to finish, or the completed ones.
  std::vector<std::string> trabajos(const std::string& cola, bool activos) const {
    std::vector<std::string> titulos;
    http_t* h = httpConnect2(socket_.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000,
                             nullptr);
    if (!h) return titulos;
    cups_job_t* jobs = nullptr;
    int n = cupsGetJobs2(h, &jobs, cola.c_str(), 0, activos ? CUPS_WHICHJOBS_ACTIVE : CUPS_WHICHJOBS_COMPLETED);
    for (int i = 0; i < n; ++i) titulos.emplace_back(jobs[i].title ? jobs[i].title : "");
    cupsFreeJobs(n, jobs);
    httpClose(h);
    return titulos;
  }

  // Stops the scheduler (its backends with it); the queues stay configured.
  void detener() {
    if (!cupsd_) return;
    cupsd_->senal(SIGTERM);
    if (!cupsd_->esperar(std::chrono::seconds(10))) cupsd_->senal(SIGKILL);
    cupsd_.reset();
  }

 private:
  bool correr(std::vector<std::string> argv) {
    Proceso p(std::move(argv), {{"CUPS_SERVER", socket_}}, carpeta_.ruta().string());
    auto codigo = p.esperar(std::chrono::seconds(20));
    return codigo && *codigo == 0;
  }

  bool responde() const {
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket_.c_str());
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }

  CarpetaTemporal carpeta_;
  std::string socket_;
  std::unique_ptr<Proceso> cupsd_;
  bool listo_ = false;
  std::vector<std::unique_ptr<ImpresoraGrabadora>> impresoras_;
};

}  // namespace tarvo::pruebas
