// The stand-in's listener against its floors, in the same run:
// - a broadcast of 2,000 count rows from one member of a topic to another,
//   beside the same bytes through a bare Beast relay (one read, one write);
// - a REST GET of a 1,000-row table through the listener, beside the same
//   answer computed in process (the transport's own cost).
#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <thread>

#include <httplib.h>

#include "bench/saltar.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/tests/cliente_tiempo_real.h"

namespace {

using tarvo::nube_local::Json;
using tarvo::nube_local::NubeLocal;
using tarvo::nube_local::prueba::ClienteTiempoReal;
namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

// Compares the local cloud's websocket broadcast and REST read with barer ways of moving the same
// data. relevar times one message from a sending client to a receiving one and serves both the
// NubeLocal run and the hand-written Beast relay, which get the same frame, so only what sits
// between the clients differs. The REST pair shares milFilas: one run goes through HTTP, the other
// calls responder directly. Connections, joins and payloads are ready before any timing starts.
std::string filasDeConteo() {
  Json filas = Json::array();
  for (int i = 0; i < 2000; ++i)
    filas.push_back({{"id", "fila-" + std::to_string(i)},
                     {"metodo", i % 2 ? "Efectivo" : "Punto de venta"},
                     {"denominacion", 10 + i % 7},
                     {"cantidad", i % 13},
                     {"monto", (i % 13) * (10 + i % 7)},
                     {"actualizado_en", "2026-12-16T03:00:00.000Z"}});
  return Json{{"filas", filas}}.dump();
}

// Both clients join this topic and the frame names it too; the three must agree for the broadcast
// to reach the second client.
const std::string kTema = "realtime:caja-sync-sede-1";

// The sender's frame to B, read back at B.
void relevar(benchmark::State& state, ClienteTiempoReal& a, ClienteTiempoReal& b, const std::string& marco) {
  // One message is in flight at a time: the next is sent only after the receiver has read the
  // last. The figure is therefore the delay of a single delivery, not the throughput of a full
  // pipe.
  for (auto _ : state) {
    if (!a.enviarBinario(marco)) {
      state.SkipWithError("no se pudo enviar");
      break;
    }
    auto m = b.leer();
    if (!m) {
      state.SkipWithError("no llegó la difusión");
      break;
    }
    benchmark::DoNotOptimize(m->datos.data());
  }
  // Each frame is counted once, although it travels two hops, from sender to relay and from relay
  // to receiver.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * marco.size()));
}

void BM_DifusionNubeLocal(benchmark::State& state) {
  NubeLocal nube;
  auto p = nube.iniciar();
  if (!p) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  const std::string consulta = "apikey=" + nube.clave() + "&vsn=2.0.0";
  ClienteTiempoReal a, b;
  if (!a.conectar(*p, consulta) || !b.conectar(*p, consulta)) return tarvo::bench::saltar(state, "sin conexión");
  // With `self` false the sender gets no copy of its own broadcasts. relevar reads only from the
  // receiver, so such copies would pile up unread on the sender's socket.
  const Json union_{{"config", {{"broadcast", {{"self", false}}}, {"presence", {{"enabled", false}}}, {"postgres_changes", Json::array()}}}};
  for (auto* c : {&a, &b}) {
    c->enviar("1", "1", kTema, "phx_join", union_);
    // In the 2.0.0 message format a message is an array of join reference, reference, topic, event
    // and payload, so index 4 is the payload that holds the join's status.
    if (c->leerJson()[4]["status"] != "ok") return tarvo::bench::saltar(state, "unión rehusada");
  }
  relevar(state, a, b, ClienteTiempoReal::difusion("1", "", kTema, "state_update", filasDeConteo()));
}
BENCHMARK(BM_DifusionNubeLocal)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A bare relay: accepts two sockets, then each message read from the
// first is written to the second.
void BM_DifusionBeastDesnudo(benchmark::State& state) {
  asio::io_context io;
  // Port 0 lets the system pick a free port, which is read back below. The acceptor is already
  // listening before the thread starts, so a client that connects early waits in the queue.
  asio::ip::tcp::acceptor aceptador(io, {asio::ip::make_address("127.0.0.1"), 0});
  const auto puerto = aceptador.local_endpoint().port();
  std::thread relevo([&] {
    // Each client waits for its handshake before the next one connects.
    boost::system::error_code ec;
    // The roles follow the order of arrival: the first connection is the source and the second the
    // destination.
    websocket::stream<asio::ip::tcp::socket> de(aceptador.accept());
    // Turns off Nagle's algorithm, which could otherwise hold back small writes and add delay that
    // is not the relay's own.
    de.next_layer().set_option(asio::ip::tcp::no_delay(true));
    // 64u << 20 is 67,108,864 bytes; a larger message makes the read fail, which ends the relay.
    de.read_message_max(64u << 20);
    de.accept(ec);
    websocket::stream<asio::ip::tcp::socket> a(aceptador.accept());
    a.next_layer().set_option(asio::ip::tcp::no_delay(true));
    a.accept(ec);
    a.auto_fragment(false);  // as the stand-in writes
    boost::beast::flat_buffer buf;
    while (!ec) {
      de.read(buf, ec);
      if (ec) break;
      a.binary(true);
      a.write(buf.data(), ec);
      // read appends to the buffer, so without emptying it the next write would send the previous
      // message again in front of the new one.
      buf.consume(buf.size());
    }
  });
  ClienteTiempoReal emisor, receptor;
  // && connects the sender first and the receiver second, the order the relay relies on to tell
  // them apart.
  const bool unidos = emisor.conectar(puerto, "") && receptor.conectar(puerto, "");
  if (unidos) relevar(state, emisor, receptor, ClienteTiempoReal::difusion("1", "", kTema, "state_update", filasDeConteo()));
  else tarvo::bench::saltar(state, "sin conexión");
  // Closing the sender makes the relay's pending read fail, which ends its loop. This has to come
  // before the join, and the join before the return, because the thread uses local variables by
  // reference.
  emisor.cerrar();
  receptor.cerrar();
  relevo.join();
}
BENCHMARK(BM_DifusionBeastDesnudo)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

Json milFilas() {
  Json filas = Json::array();
  for (int i = 0; i < 1000; ++i)
    filas.push_back({{"id", "p-" + std::to_string(i)},
                     {"nombre", "Producto " + std::to_string(i)},
                     {"precio", 1.25 * i},
                     {"activo", i % 3 != 0},
                     {"categoria_id", "cat-" + std::to_string(i % 20)}});
  return filas;
}

void BM_GetRestPorElOyente(benchmark::State& state) {
  NubeLocal nube;
  if (!nube.iniciar()) return tarvo::bench::saltar(state, "no se pudo iniciar la nube local");
  nube.insertar("productos", milFilas());
  httplib::Client cliente(nube.url());
  // The connection is reused between requests, so the cost of opening one is not part of every
  // iteration.
  cliente.set_keep_alive(true);
  const httplib::Headers cabeceras{{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.clave()}};
  for (auto _ : state) {
    auto r = cliente.Get("/rest/v1/productos?select=*", cabeceras);
    // `r` is empty when the request got no response at all, so it is tested before the status is
    // read.
    if (!r || r->status != 200) {
      state.SkipWithError("la lectura falló");
      break;
    }
    benchmark::DoNotOptimize(r->body.data());
    state.PauseTiming();
    // Drops the recorded requests while the timer is paused, so the clean-up is not counted as
    // part of the read.
    nube.limpiarSolicitudes();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GetRestPorElOyente)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GetRestEnProceso(benchmark::State& state) {
  NubeLocal nube;
  nube.insertar("productos", milFilas());
  // The same request as above, already split into method, path and query. iniciar is not called,
  // so the answer is computed on this thread without a listener.
  tarvo::nube_local::Solicitud s;
  s.metodo = "GET";
  s.ruta = "/rest/v1/productos";
  s.consulta = "select=*";
  s.cabeceras = {{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.clave()}};
  for (auto _ : state) {
    auto [estado, cuerpo] = nube.responder(s);
    if (estado != 200) {
      state.SkipWithError("la lectura falló");
      break;
    }
    benchmark::DoNotOptimize(cuerpo.data());
  }
}
BENCHMARK(BM_GetRestEnProceso)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
