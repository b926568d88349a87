// The stand-in's cost per sale as its tables grow: a thousand sales (the
// sale function, the payment's patch, the invoice's look-up, as the till's
// sender and debt payment make them) sent by bare libcurl after 0 and after
// 9,000 earlier sales. Its cost per request is flat when the two agree; the
// pair's ratio is the figure. Beside them the transport's floor: the same
// requests to a bare socket server that answers each with a fixed 200.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "bench/curl_crudo.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_ventas.h"

namespace {

using tarvo::nube_local::Json;
using tarvo::nube_local::NubeLocal;
using tarvo::nube_local::Solicitud;

Json documento(int n) {
  const std::string id = "venta-" + std::to_string(n);
  return {{"p_payload",
           {{"factura", {{"id_pos", id}, {"sede_id", "S1"}, {"total", 12.5}, {"fecha_venta", "2026-12-17T10:00:00-04:00"}}},
            {"detalles", Json::array({{{"id_pos", id + "-l1"}, {"producto_id_pos", "p1"}, {"cantidad", 2}, {"precio_unitario", 5}},
                                      {{"id_pos", id + "-l2"}, {"producto_id_pos", "p2"}, {"cantidad", 1}, {"precio_unitario", 2.5}}})},
            {"pagos", Json::array({{{"id_pos", id + "-p1"}, {"tipo_pago", "EFECTIVO"}, {"monto", 12.5}}})}}}};
}

// The three requests of sale `n`, as method, path with query, body.
struct Peticion {
  std::string metodo, ruta, cuerpo;
};
std::vector<Peticion> peticiones(int n) {
  const std::string id = "venta-" + std::to_string(n);
  return {{"POST", "/rest/v1/rpc/upsert_venta_pos", documento(n).dump()},
          {"PATCH", "/rest/v1/ventas_pagos?id_pos=eq." + id + "-p1", R"({"referencia":"R1"})"},
          {"GET", "/rest/v1/ventas_facturas?id_pos=eq." + id + "&select=id,empresa_id,saldo_pendiente&limit=1", ""}};
}

std::unique_ptr<NubeLocal> nubeCon(int ventas) {
  auto nube = std::make_unique<NubeLocal>("clave-bench");
  if (!nube->iniciar()) return nullptr;
  nube->insertar("sedes", Json{{"id", "S1"}, {"empresa_id", "E1"}});
  for (const char* t : {"ventas_facturas", "ventas_detalles", "ventas_pagos"}) nube->crearTabla(t);
  tarvo::nube_local::registrarRpcVentas(*nube);
  // The earlier sales go in without the transport: only the tables matter.
  for (int n = 0; n < ventas; ++n)
    for (const auto& p : peticiones(n)) {
      Solicitud s;
      s.metodo = p.metodo;
      const auto q = p.ruta.find('?');
      s.ruta = p.ruta.substr(0, q);
      if (q != std::string::npos) s.consulta = p.ruta.substr(q + 1);
      s.cabeceras = {{"apikey", nube->clave()}, {"Authorization", "Bearer " + nube->clave()}};
      s.cuerpo = p.cuerpo;
      (void)nube->responder(s);
    }
  return nube;
}

// One connection per request, read whole (headers and Content-Length
// body), answered "[]" and closed; nothing else.
class ServidorFijo {
 public:
  ServidorFijo() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in d{};
    d.sin_family = AF_INET;
    d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof d;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&d), sizeof d) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&d), &n) != 0)
      return;
    puerto_ = ntohs(d.sin_port);
    hilo_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0 || fin_) {
          if (c >= 0) ::close(c);
          return;
        }
        atender(c);
        ::close(c);
      }
    });
  }
  ~ServidorFijo() {
    fin_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    if (hilo_.joinable()) hilo_.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(puerto_); }
  bool listo() const { return puerto_ != 0; }

 private:
  static void atender(int c) {
    std::string r;
    char b[8192];
    std::size_t fin = std::string::npos, largo = 0;
    while (fin == std::string::npos || r.size() < fin + 4 + largo) {
      const ssize_t n = ::recv(c, b, sizeof b, 0);
      if (n <= 0) return;
      r.append(b, static_cast<std::size_t>(n));
      if (fin == std::string::npos && (fin = r.find("\r\n\r\n")) != std::string::npos) {
        const auto k = r.find("Content-Length: ");
        if (k != std::string::npos && k < fin) largo = std::stoul(r.substr(k + 16));
      }
    }
    static constexpr std::string_view kFija =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n[]";
    (void)::send(c, kFija.data(), kFija.size(), MSG_NOSIGNAL);
  }
  int fd_ = -1;
  std::uint16_t puerto_ = 0;
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

void BM_MilVentasServidorFijo(benchmark::State& state) {
  ServidorFijo servidor;
  std::int64_t fallidas = servidor.listo() ? 0 : 1;
  for (auto _ : state) {
    if (!servidor.listo()) continue;
    for (int n = 0; n < 1000; ++n)
      for (const auto& p : peticiones(n)) {
        std::string respuesta;
        if (tarvo::bench::enviar(p.metodo, servidor.url() + p.ruta, "clave", "clave", p.cuerpo, respuesta) != 200) ++fallidas;
        benchmark::DoNotOptimize(respuesta.data());
      }
  }
  state.counters["fallidas"] = static_cast<double>(fallidas);
}
BENCHMARK(BM_MilVentasServidorFijo)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MilVentasNubeLocalTras(benchmark::State& state) {
  const int antes = static_cast<int>(state.range(0));
  std::int64_t fallidas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto nube = nubeCon(antes);
    state.ResumeTiming();
    if (!nube) {
      ++fallidas;
      continue;
    }
    for (int n = antes; n < antes + 1000; ++n)
      for (const auto& p : peticiones(n)) {
        std::string respuesta;
        const long estado = tarvo::bench::enviar(p.metodo, nube->url() + p.ruta, nube->clave(), nube->clave(), p.cuerpo, respuesta);
        if (estado < 200 || estado >= 300) ++fallidas;
        benchmark::DoNotOptimize(respuesta.data());
      }
    state.PauseTiming();
    nube.reset();
    state.ResumeTiming();
  }
  // A failed request is counted, never skipped: the statistics stay whole.
  state.counters["fallidas"] = static_cast<double>(fallidas);
}
BENCHMARK(BM_MilVentasNubeLocalTras)
    ->Arg(0)
    ->Arg(9000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
