// Which connections the bridge cuts, and when.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/puente/conexiones.h"

namespace tarvo::puente {
namespace {

using namespace std::chrono_literals;

// One end stands for the server's socket; the other sees the cut as EOF.
struct Par {
  Par() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd); }
  ~Par() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  bool cortado() const {
    pollfd p{fd[1], POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char c;
    return ::recv(fd[1], &c, 1, MSG_DONTWAIT) == 0;
  }
  int fd[2];
};

TEST(ConexionesTest, CortaLasQueNoCumplenSuPlazoOSobran) {
  const auto t0 = Conexiones::Reloj::now();
  Conexiones cx(PlazosConexion{.cabeceras = 2000ms, .cuerpo = 30000ms, .maxEsperando = 3, .maxReposo = 2});
  std::vector<std::unique_ptr<Par>> pares;
  auto abrir = [&](std::chrono::milliseconds en) {
    pares.push_back(std::make_unique<Par>());
    return cx.abrir(pares.back()->fd[0], t0 + en);
  };
  auto* callada = abrir(0ms);            // never sends a byte
  auto* lenta = abrir(100ms);            // headers started, body trickles
  cx.cabecerasRecibidas(lenta, t0 + 500ms);
  auto* pagina = abrir(200ms);           // the page: a call, then rest
  cx.cabecerasRecibidas(pagina, t0 + 300ms);
  cx.marcarConfiable(pagina);
  cx.cuerpoRecibido(pagina);
  cx.respondida(pagina, t0 + 400ms);
  auto* extrana = abrir(300ms);          // a stranger's answer, then silence
  cx.cabecerasRecibidas(extrana, t0 + 300ms);
  cx.cuerpoRecibido(extrana);
  cx.respondida(extrana, t0 + 1500ms);

  struct Paso {
    std::chrono::milliseconds ahora;
    std::vector<bool> cortadas;  // callada, lenta, pagina, extrana
  } pasos[] = {
      {1900ms, {false, false, false, false}},
      {2100ms, {true, false, false, false}},     // no headers in 2 s
      {3600ms, {true, false, false, true}},      // 2 s after its answer, nothing new
      {30600ms, {true, true, false, true}},      // body not in within 30 s
      {600000ms, {true, true, false, true}},     // the page's rest has no deadline here
  };
  const std::vector<Conexiones::Conexion*> todas = {callada, lenta, pagina, extrana};
  for (const auto& p : pasos) {
    cx.vigilar(t0 + p.ahora);
    for (std::size_t i = 0; i < todas.size(); ++i) {
      if (p.cortadas[i]) {
        EXPECT_TRUE(pares[i]->cortado()) << p.ahora.count() << " ms, conexión " << i;
      }
    }
    EXPECT_FALSE(pares[2]->cortado()) << p.ahora.count() << " ms";
  }

  // Past the bound the oldest waiting stranger makes room.
  Conexiones pocas(PlazosConexion{.maxEsperando = 2, .maxReposo = 1});
  Par a, b, c;
  pocas.abrir(a.fd[0], t0);
  pocas.abrir(b.fd[0], t0 + 1ms);
  EXPECT_FALSE(a.cortado());
  pocas.abrir(c.fd[0], t0 + 2ms);
  EXPECT_TRUE(a.cortado());
  EXPECT_FALSE(b.cortado());
  EXPECT_FALSE(c.cortado());
  EXPECT_EQ(pocas.abiertas(), 3u);  // a stays listed until the loop closes it
  for (auto* x : todas) cx.cerrar(x);
  EXPECT_EQ(cx.abiertas(), 0u);
}

}  // namespace
}  // namespace tarvo::puente
