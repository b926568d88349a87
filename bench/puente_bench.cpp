// The bridge beside bare servers of the same libraries, all from one
// keep-alive client on loopback: an echo on a minimal libmicrohttpd server
// (the bridge's own library) and on a minimal cpp-httplib server (its former
// one), GetConfig through the bridge, and a page call on a quiet bridge and
// on one held by 2,000 idle and 100 trickling connections (median and p99).
//
// GetConfig also stands beside a bare libmicrohttpd server answering the same
// bytes in the bridge's daemon mode, with and without the bridge's hand-off
// (suspend, a worker queue, resume), from 1 client and from 50 at once.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <microhttpd.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/aleatorio.h"
#include "platform/credenciales/credenciales.h"
#include "platform/puente/servidor.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/socket_crudo.h"

namespace {

using Reloj = std::chrono::steady_clock;
// The arguments of Sumar, 2 and 3.5. The bare servers answer a fixed 5.5, the same sum the bridge
// computes. GetConfig calls send this body too.
constexpr const char* kCuerpo = "[2, 3.5]";

// Keep-alive leaves the cost of connecting out of the round trips, and TCP_NODELAY keeps small
// writes from waiting to be joined with later ones.
httplib::Client clienteVivo(std::uint16_t puerto) {
  httplib::Client c("127.0.0.1", puerto);
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  return c;
}

// The same request the page sends, timed round trip by round trip.
template <class Antes>
void idaYVuelta(benchmark::State& state, std::uint16_t puerto, const std::string& op, const std::string& secreto,
                Antes&& antes) {
  auto cli = clienteVivo(puerto);
  // The bare servers get an empty secret but the header is still sent, so the requests have the
  // same shape on both sides.
  httplib::Headers h{{"X-Tarvo-Secreto", secreto}, {"Accept-Encoding", "gzip, deflate, br"}};
  const std::string ruta = "/api/" + op;
  // Runs once, after the client is made and before the clock starts, for any set-up a caller wants
  // left out of the time.
  antes();
  for (auto _ : state) {
    auto r = cli.Post(ruta.c_str(), h, kCuerpo, "application/json");
    // The first failed call ends the run; a quick error answer would otherwise lower the mean.
    if (!r || r->status != 200) return state.SkipWithError("llamada fallida");
    benchmark::DoNotOptimize(r->body);
  }
}

void BM_EcoHttplibMinimo(benchmark::State& state) {
  httplib::Server s;
  s.set_tcp_nodelay(true);
  s.Post("/api/Sumar", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body.empty() ? "0" : "5.5", "application/json");
  });
  // Binding before the thread starts gives the port at once. The wait below then holds the calls
  // back until the server is running.
  const int puerto = s.bind_to_any_port("127.0.0.1");
  std::thread t([&] { s.listen_after_bind(); });
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  idaYVuelta(state, static_cast<std::uint16_t>(puerto), "Sumar", "", [] {});
  // listen_after_bind returns only once the server is stopped, so the join would wait forever if
  // it came first.
  s.stop();
  t.join();
}
BENCHMARK(BM_EcoHttplibMinimo)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// libmicrohttpd calls the handler several times for a request: first with the headers, then with
// the pieces of the body, and last with a size of zero, when the answer is due.
MHD_Result ecoMhd(void*, MHD_Connection* c, const char*, const char*, const char*, const char*, std::size_t* n,
                  void** cc) {
  // The library keeps *cc between the calls of one request and starts it at null. Any other value
  // marks the first call as done; the connection pointer is merely at hand and is not read back.
  if (!*cc) {
    *cc = c;
    return MHD_YES;
  }
  // Setting the size to zero reports the piece as consumed. The body is dropped, since the answer
  // does not depend on it.
  if (*n) {
    *n = 0;
    return MHD_YES;
  }
  // MHD_RESPMEM_PERSISTENT makes the library use the buffer without copying or freeing it, so it
  // has to outlive the response; hence static. The size of 3 leaves out the closing zero.
  static char cuerpo[] = "5.5";
  MHD_Response* r = MHD_create_response_from_buffer(3, cuerpo, MHD_RESPMEM_PERSISTENT);
  MHD_add_response_header(r, "Content-Type", "application/json");
  const MHD_Result ok = MHD_queue_response(c, 200, r);
  // Gives up only this function's reference; the queued response is kept by the library until it
  // has been sent.
  MHD_destroy_response(r);
  return ok;
}

void BM_EcoMhdMinimo(benchmark::State& state) {
  // Port 0 lets the system choose a free one, which is read back from the daemon below.
  MHD_Daemon* d = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &ecoMhd, nullptr,
                                   MHD_OPTION_END);
  if (!d) return tarvo::bench::saltar(state, "no se pudo iniciar el servidor mínimo");
  const auto puerto = MHD_get_daemon_info(d, MHD_DAEMON_INFO_BIND_PORT)->port;
  idaYVuelta(state, puerto, "Sumar", "", [] {});
  MHD_stop_daemon(d);
}
BENCHMARK(BM_EcoMhdMinimo)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Starts a bridge on a free port with its own secret and no page files. A port of 0 afterwards
// means it did not start, and callers test for that. The registry is passed by reference, so
// callers declare it first and it outlives the bridge.
struct Puente {
  explicit Puente(tarvo::puente::RegistroOperaciones& ops) {
    tarvo::puente::OpcionesServidor o;
    o.puerto = 0;
    o.secreto = tarvo::secretoAleatorioHex(32);
    srv = std::make_unique<tarvo::puente::ServidorPuente>(ops, std::span<const tarvo::ArchivoPagina>{}, o);
    auto p = srv->iniciar();
    if (p) puerto = *p;
  }
  std::unique_ptr<tarvo::puente::ServidorPuente> srv;
  std::uint16_t puerto = 0;
};

void BM_EcoPuente(benchmark::State& state) {
  tarvo::puente::RegistroOperaciones ops;
  ops.agregar("Sumar", [](double a, double b) { return a + b; });
  Puente p(ops);
  if (!p.puerto) return tarvo::bench::saltar(state, "no se pudo iniciar el puente");
  idaYVuelta(state, p.puerto, "Sumar", p.srv->secreto(), [] {});
}
BENCHMARK(BM_EcoPuente)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A linked terminal's settings behind a bridge; its first answer is the body
// the bare servers give back.
struct PuenteConfig {
  // Each failed step returns early and leaves `cuerpo` empty, the one sign of failure the
  // benchmarks look at. The call that fills it is made before any timing.
  PuenteConfig() {
    tarvo::fijarAlmacenCredenciales(
        app, tarvo::credenciales::almacenEnMemoria(tarvo::credenciales::almacenArchivo(dir / "c.json")));
    auto db = tarvo::bd::InitDB(dir / "tarvo_pos.db");
    if (!db) return;
    app.fijarDb(*db);
    (void)(*db)->ejecutar("UPDATE Configuracion_Local SET sede_id = 'sede-1', empresa_id = 'emp-1'");
    ops.agregar("GetConfig", app, &tarvo::GetConfigTexto);
    p = std::make_unique<Puente>(ops);
    if (!p->puerto) return;
    auto cli = clienteVivo(p->puerto);
    auto r = cli.Post("/api/GetConfig", {{"X-Tarvo-Secreto", p->srv->secreto()}}, kCuerpo, "application/json");
    if (r && r->status == 200) cuerpo = r->body;
  }
  ~PuenteConfig() {
    // The bridge goes first because its operation works on `app`; closing the database earlier
    // could catch a call still in progress. There is no database to close when opening it failed.
    p.reset();
    if (auto db = app.db()) db->cerrar();
  }
  // Members are destroyed in reverse order, so the folder, declared first, goes last, after the
  // application and the registry that refers to it.
  tarvo::pruebas::CarpetaTemporal dir;
  tarvo::App app{nullptr, nullptr};
  tarvo::puente::RegistroOperaciones ops;
  std::unique_ptr<Puente> p;
  std::string cuerpo;  // empty when the bridge did not answer
};

void BM_GetConfigPuente(benchmark::State& state) {
  PuenteConfig pc;
  if (pc.cuerpo.empty()) return tarvo::bench::saltar(state, "no se pudo iniciar el puente");
  idaYVuelta(state, pc.p->puerto, "GetConfig", pc.p->srv->secreto(), [] {});
}
BENCHMARK(BM_GetConfigPuente)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The bare hand-off: a queue, a condition variable and as many threads as
// the bridge has workers.
class ColaTrabajo {
 public:
  // The members have their initial values before this body runs, so the threads can use them from
  // the start. With a count of 0 no thread exists and a queued task would never run.
  explicit ColaTrabajo(int hilos) {
    for (int i = 0; i < hilos; ++i)
      hilos_.emplace_back([this] {
        for (;;) {
          std::function<void()> t;
          {
            std::unique_lock lk(m_);
            // The condition is tested under the lock before and after each sleep, so neither a
            // spurious wake-up nor a task queued before the wait goes wrong.
            cv_.wait(lk, [&] { return fin_ || !cola_.empty(); });
            // An empty queue at this point means the end was asked for. Tasks still queued at that
            // time are run first, because the thread leaves only when none remain.
            if (cola_.empty()) return;
            t = std::move(cola_.front());
            cola_.pop_front();
          }
          // Runs outside the lock, so the other workers can take tasks meanwhile.
          t();
        }
      });
  }
  ~ColaTrabajo() {
    {
      // The flag is set under the lock; otherwise a worker that had just tested it could fall
      // asleep after the notification and the join would hang.
      std::lock_guard lk(m_);
      fin_ = true;
    }
    cv_.notify_all();
    for (auto& h : hilos_) h.join();
  }
  void poner(std::function<void()> t) {
    {
      std::lock_guard lk(m_);
      cola_.push_back(std::move(t));
    }
    // Notifies after the lock is released, so the woken worker does not run straight into it. One
    // task needs one worker.
    cv_.notify_one();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> cola_;
  std::vector<std::thread> hilos_;
  bool fin_ = false;
};

// The body is served from here without a copy, so this object has to outlive the daemon.
struct EcoConfig {
  std::string cuerpo;
  ColaTrabajo* cola = nullptr;  // null: answered on the loop's thread
};

// Per request: whether it went to a worker and whether the worker is done.
struct EstadoEco {
  // Used only on the daemon's thread, so a plain bool will do; `lista` is written by a worker and
  // read by the daemon, so it is atomic.
  bool encargada = false;
  std::atomic<bool> lista{false};
};

MHD_Result responderEco(MHD_Connection* c, const std::string& cuerpo) {
  // The library's C signature takes a non-const pointer, hence the cast; in this mode it only
  // reads the bytes.
  MHD_Response* r =
      MHD_create_response_from_buffer(cuerpo.size(), const_cast<char*>(cuerpo.data()), MHD_RESPMEM_PERSISTENT);
  MHD_add_response_header(r, "Content-Type", "application/json");
  const MHD_Result ok = MHD_queue_response(c, 200, r);
  MHD_destroy_response(r);
  return ok;
}

// With a queue, a request goes through these steps: make its state, drop the body, suspend and
// hand over, then answer when the resumed connection calls the handler again. Without one, the
// answer follows right after the body.
MHD_Result ecoConfig(void* cls, MHD_Connection* c, const char*, const char*, const char*, const char*, std::size_t* n,
                     void** cc) {
  auto& e = *static_cast<EcoConfig*>(cls);
  auto* p = static_cast<EstadoEco*>(*cc);
  if (!p) {
    *cc = new EstadoEco;
    return MHD_YES;
  }
  if (*n) {
    *n = 0;
    return MHD_YES;
  }
  if (!e.cola || p->lista) return responderEco(c, e.cuerpo);
  // A further call before the worker is done must not hand the request over twice.
  if (p->encargada) return MHD_YES;
  p->encargada = true;
  // Suspended before the task is queued: a quick worker could otherwise resume a connection that
  // is not suspended yet, and it would then stay suspended.
  MHD_suspend_connection(c);
  e.cola->poner([c, p] {
    // Has to be set before the resume, because the daemon's thread may call the handler at once
    // and would find the answer not ready.
    p->lista = true;
    MHD_resume_connection(c);
  });
  return MHD_YES;
}

// Frees the state when the request ends, whether it was answered or broken off. Deleting a null
// pointer does nothing, so a request without state needs no test.
void ecoTerminado(void*, MHD_Connection*, void** cc, MHD_RequestTerminationCode) {
  delete static_cast<EstadoEco*>(*cc);
  *cc = nullptr;
}

// The bare server in the bridge's daemon mode, for as long as it lives.
struct ServidorEco {
  ServidorEco(std::string cuerpo, bool conTrabajador) : cola(conTrabajador ? 24 : 0) {
    eco.cuerpo = std::move(cuerpo);
    if (conTrabajador) eco.cola = &cola;
    // MHD_ALLOW_SUSPEND_RESUME is required for suspending connections; it is set without workers
    // too, so both variants run the same daemon. The null after the completion callback is the
    // callback's argument.
    d = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &ecoConfig,
                         &eco, MHD_OPTION_NOTIFY_COMPLETED, &ecoTerminado, nullptr, MHD_OPTION_END);
    if (d) puerto = MHD_get_daemon_info(d, MHD_DAEMON_INFO_BIND_PORT)->port;
  }
  ~ServidorEco() {
    // Stops the daemon before the members go, since its thread uses the body and the queue until
    // then.
    if (d) MHD_stop_daemon(d);
  }
  ColaTrabajo cola;
  EcoConfig eco;
  MHD_Daemon* d = nullptr;
  std::uint16_t puerto = 0;
};

// Both bare servers answer what the bridge answered; the bridge that gave
// the body is gone before they start.
std::string cuerpoConfig() {
  PuenteConfig pc;
  return pc.cuerpo;
}

// The bridge giving back the same settings from a tree built once: what
// the bridge itself costs for this body, without GetConfig.
void BM_EcoPuenteCuerpoConfig(benchmark::State& state) {
  const std::string cuerpo = cuerpoConfig();
  if (cuerpo.empty()) return tarvo::bench::saltar(state, "no se pudo obtener la configuración");
  const auto arbol = tarvo::puente::Json::parse(cuerpo);
  tarvo::puente::RegistroOperaciones ops;
  // The tree is captured by reference and returned by value, so each call still pays for one copy
  // of it besides turning it into text.
  ops.agregar("GetConfig", [&arbol] { return arbol; });
  Puente p(ops);
  if (!p.puerto) return tarvo::bench::saltar(state, "no se pudo iniciar el puente");
  idaYVuelta(state, p.puerto, "GetConfig", p.srv->secreto(), [] {});
}
BENCHMARK(BM_EcoPuenteCuerpoConfig)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void ecoConfigUnCliente(benchmark::State& state, bool conTrabajador) {
  const std::string cuerpo = cuerpoConfig();
  if (cuerpo.empty()) return tarvo::bench::saltar(state, "no se pudo obtener la configuración");
  ServidorEco s(cuerpo, conTrabajador);
  if (!s.d) return tarvo::bench::saltar(state, "no se pudo iniciar el servidor mínimo");
  idaYVuelta(state, s.puerto, "GetConfig", "", [] {});
}

void BM_EcoMhdConfig(benchmark::State& state) { ecoConfigUnCliente(state, false); }
BENCHMARK(BM_EcoMhdConfig)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EcoMhdConfigConTrabajador(benchmark::State& state) { ecoConfigUnCliente(state, true); }
BENCHMARK(BM_EcoMhdConfigConTrabajador)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 50 keep-alive clients at once, 100 calls each per iteration; the figure is
// calls per second (items_per_second).
constexpr int kClientes = 50;
constexpr int kLlamadasPorCliente = 100;

void variosClientes(benchmark::State& state, std::uint16_t puerto, const std::string& op, const std::string& secreto) {
  std::vector<httplib::Client> clientes;
  // One client per thread, so each keeps its own connection and none waits for another.
  clientes.reserve(kClientes);
  for (int i = 0; i < kClientes; ++i) clientes.push_back(clienteVivo(puerto));
  httplib::Headers h{{"X-Tarvo-Secreto", secreto}, {"Accept-Encoding", "gzip, deflate, br"}};
  const std::string ruta = "/api/" + op;
  std::atomic<int> fallidas{0};
  for (auto _ : state) {
    // The threads are started and joined within the timed part, so each iteration includes that
    // cost, spread over 5,000 calls.
    std::vector<std::thread> hilos;
    hilos.reserve(kClientes);
    for (auto& cli : clientes)
      hilos.emplace_back([&] {
        for (int i = 0; i < kLlamadasPorCliente; ++i) {
          auto r = cli.Post(ruta.c_str(), h, kCuerpo, "application/json");
          // A failure is counted and the thread goes on; the run is stopped only after the join,
          // when no thread still uses the locals.
          if (!r || r->status != 200) ++fallidas;
        }
      });
    for (auto& t : hilos) t.join();
    if (fallidas) return state.SkipWithError("llamada fallida");
  }
  // 50 clients times 100 calls make 5,000 items per iteration, which the library divides by the
  // real time.
  state.SetItemsProcessed(state.iterations() * kClientes * kLlamadasPorCliente);
}

void BM_GetConfigPuente50Clientes(benchmark::State& state) {
  PuenteConfig pc;
  if (pc.cuerpo.empty()) return tarvo::bench::saltar(state, "no se pudo iniciar el puente");
  variosClientes(state, pc.p->puerto, "GetConfig", pc.p->srv->secreto());
}
BENCHMARK(BM_GetConfigPuente50Clientes)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void ecoConfigVariosClientes(benchmark::State& state, bool conTrabajador) {
  const std::string cuerpo = cuerpoConfig();
  if (cuerpo.empty()) return tarvo::bench::saltar(state, "no se pudo obtener la configuración");
  ServidorEco s(cuerpo, conTrabajador);
  if (!s.d) return tarvo::bench::saltar(state, "no se pudo iniciar el servidor mínimo");
  variosClientes(state, s.puerto, "GetConfig", "");
}

void BM_EcoMhdConfig50Clientes(benchmark::State& state) { ecoConfigVariosClientes(state, false); }
BENCHMARK(BM_EcoMhdConfig50Clientes)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EcoMhdConfigConTrabajador50Clientes(benchmark::State& state) { ecoConfigVariosClientes(state, true); }
BENCHMARK(BM_EcoMhdConfigConTrabajador50Clientes)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 1,000 page calls, each timed; the idle and trickling strangers (when
// asked for) are opened first and topped up as the bridge cuts them.
void llamadasDeLaPagina(benchmark::State& state, bool asedio) {
  tarvo::puente::RegistroOperaciones ops;
  ops.agregar("Sumar", [](double a, double b) { return a + b; });
  Puente p(ops);
  if (!p.puerto) return tarvo::bench::saltar(state, "no se pudo iniciar el puente");
  std::atomic<bool> fin{false};
  std::thread extranos;
  if (asedio) {
    extranos = std::thread([&] {
      std::vector<tarvo::pruebas::Socket> ociosos, lentos;
      // The text has no blank line, even when it wraps round, so the slow connections never
      // complete a request. They get one byte per round for 20 rounds, fewer than its 44 bytes.
      const std::string linea = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Relleno: ";
      for (std::size_t vuelta = 0; !fin; ++vuelta) {
        // The bridge cuts them after its deadline: open new ones in their place.
        if (vuelta % 20 == 0) {
          ociosos.clear();
          lentos.clear();
          // `fin` is tested for each socket, so the end of the run does not wait for 2,000
          // connections to be opened.
          for (int i = 0; i < 2000 && !fin; ++i) ociosos.emplace_back(p.puerto);
          for (int i = 0; i < 100 && !fin; ++i) lentos.emplace_back(p.puerto);
        }
        // A connection the bridge has cut gives an error here and not a SIGPIPE that would end the
        // process, and a full buffer does not hold up the round.
        for (auto& s : lentos) (void)::send(s.fd(), &linea[vuelta % linea.size()], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    // Gives the strangers half a second to connect before the first timed call.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  auto cli = clienteVivo(p.puerto);
  // A call the bridge does not answer fails after five seconds and does not hang the benchmark.
  cli.set_read_timeout(5, 0);
  httplib::Headers h{{"X-Tarvo-Secreto", p.srv->secreto()}};
  std::vector<double> us;
  for (auto _ : state) {
    // Cleared for each iteration, so the counters describe the last one and not all three
    // together.
    us.clear();
    for (int i = 0; i < 1000; ++i) {
      const auto t0 = Reloj::now();
      auto r = cli.Post("/api/Sumar", h, kCuerpo, "application/json");
      if (!r || r->status != 200) {
        state.SkipWithError("llamada fallida");
        // Leaves the loop without returning, because the strangers' thread still has to be joined
        // below; destroying a joinable thread ends the program.
        break;
      }
      us.push_back(std::chrono::duration<double, std::micro>(Reloj::now() - t0).count());
    }
  }
  fin = true;
  if (extranos.joinable()) extranos.join();
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  // With 1,000 sorted times these are positions 500 and 990, so ten values, the p99 included, lie
  // at or above it.
  state.counters["mediana_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_LlamadaPaginaPuenteQuieto(benchmark::State& state) { llamadasDeLaPagina(state, false); }
BENCHMARK(BM_LlamadaPaginaPuenteQuieto)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LlamadaPaginaCon2000OciososY100Lentos(benchmark::State& state) { llamadasDeLaPagina(state, true); }
BENCHMARK(BM_LlamadaPaginaCon2000OciososY100Lentos)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
