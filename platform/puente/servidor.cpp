/*
 * Serves embedded page files, named operations and an event stream over HTTP with libmicrohttpd,
 * whose single internal thread owns the sockets. A request enters through atender, which checks
 * access on the headers, gathers the body, suspends the connection and queues the call; a worker
 * stores the answer and resumes the connection, so atender runs again and sends it. Event streams
 * sleep suspended in the same way until emitir publishes or a heartbeat comes. A further thread
 * watches connection deadlines and sends those heartbeats. Estado is shared by these threads, so
 * iniciar fills it before the daemon starts and detener takes it down in an order that leaves no
 * connection suspended.
 */
#include "platform/puente/servidor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "platform/puente/argumentos.h"
#include "platform/puente/codificacion.h"
#include "platform/puente/conexiones.h"
#include "platform/puente/drenaje.h"
#include "platform/puente/eventos.h"
#include "platform/puente/trabajadores.h"
#include "platform/memoria.h"
#include "platform/registro.h"

namespace tarvo::puente {

namespace {

using Reloj = std::chrono::steady_clock;

constexpr const char* kCabeceraSecreto = "X-Tarvo-Secreto";
constexpr const char* kTexto = "text/plain; charset=utf-8";
constexpr const char* kJson = "application/json";
// An error text carries at most this much of whatever the operation put in it.
constexpr std::size_t kMaxTextoError = 400;
// The page's connections may rest this long between calls.
constexpr unsigned kReposoPaginaSeg = 300;
// Any other silence on a connection (a stranger reading slowly, say).
constexpr unsigned kSilencioSeg = 10;
// The heartbeat is checked inside the kVigilancia pass, so a beat may come about 100 ms after its
// 10 s are up.
constexpr auto kLatido = std::chrono::seconds(10);
constexpr auto kVigilancia = std::chrono::milliseconds(100);

std::string tipoContenido(std::string_view ruta) {
  // The size test must come first: for "/a" and ".woff2" the subtraction 2 - 6 would wrap and
  // substr would throw.
  auto termina = [&](std::string_view s) { return ruta.size() >= s.size() && ruta.substr(ruta.size() - s.size()) == s; };
  if (termina(".html")) return "text/html; charset=utf-8";
  if (termina(".js")) return "text/javascript; charset=utf-8";
  if (termina(".css")) return "text/css; charset=utf-8";
  if (termina(".svg")) return "image/svg+xml";
  if (termina(".png")) return "image/png";
  if (termina(".woff2")) return "font/woff2";
  if (termina(".json")) return "application/json";
  return "application/octet-stream";
}

// ASCII letters, digits and underscore pass. A slash fails, so POST /api/a/b is not taken as a
// call and ends as a 404.
bool nombreOperacionValido(std::string_view n) {
  if (n.empty()) return false;
  return std::all_of(n.begin(), n.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Sockets for every connection the limit allows, if the process may have them.
std::size_t prepararDescriptores() {
  rlimit l{};
  if (::getrlimit(RLIMIT_NOFILE, &l) != 0) return 1024;
  if (l.rlim_cur < l.rlim_max) {
    rlimit nuevo = l;
    nuevo.rlim_cur = std::min<rlim_t>(l.rlim_max, 65536);
    // If the system refuses the new limit, l keeps the old one, so the caller sizes itself by what
    // is really in force.
    if (::setrlimit(RLIMIT_NOFILE, &nuevo) == 0) l = nuevo;
  }
  return static_cast<std::size_t>(l.rlim_cur);
}

// tipo is not owned: it must point at text that outlives the answer, such as the constants above.
struct Respuesta {
  unsigned estado = 200;
  std::string cuerpo;
  const char* tipo = kJson;
};

}  // namespace

// A call waiting for its body, its worker or its answer.
struct Peticion {
  // Null when MHD has no socket context for the connection, so each use tests it first.
  Conexiones::Conexion* conexion = nullptr;
  MHD_Connection* mhd = nullptr;
  std::string operacion;
  std::string cuerpo;
  bool esLlamada = false;
  // Once set, later pieces of the body are dropped and the 413 goes out when the body ends.
  bool demasiadoGrande = false;
  // Set before the connection is suspended, so another pass through atender cannot queue the same
  // call twice.
  bool encargada = false;
  std::optional<Respuesta> respuesta;  // set by the worker before it resumes the connection
};

// One open event stream. It sleeps (suspended) until a publication or the
// heartbeat wakes it.
struct Flujo {
  ServidorPuente::Estado* estado;
  MHD_Connection* mhd;
  std::shared_ptr<BusEventos::Suscripcion> sub;
  // Text being sent, of which the first `enviado` bytes are already copied out. New text is
  // fetched once the two sizes meet.
  std::string pendiente;
  std::size_t enviado = 0;
  bool primero = true;
  // Guarded by mFlujos. It pairs one suspend with one resume: whoever clears it must resume the
  // connection.
  bool dormido = false;
  bool latido = false;
};

// ops and pagina are borrowed, so they must outlive the server. The mutexes each guard their own
// part: mPorDrenar the connections to drain, mFlujos the streams and their sleep flags,
// mVigilancia the stop flag.
struct ServidorPuente::Estado {
  Estado(const RegistroOperaciones& o, std::span<const ArchivoPagina> p, OpcionesServidor op)
      : ops(o), pagina(p), opciones(std::move(op)) {}

  const RegistroOperaciones& ops;
  std::span<const ArchivoPagina> pagina;
  OpcionesServidor opciones;
  std::unique_ptr<Conexiones> conexiones;  // made at start, sized by the sockets the process may open
  BusEventos bus;
  std::unique_ptr<Trabajadores> trabajadores;
  // Connections refused before their body came: drained once closed.
  Drenaje drenaje{std::chrono::seconds(2), std::chrono::seconds(30), 64};
  std::mutex mPorDrenar;
  // The pointers serve as keys. notificarConexion erases each one before the connection's record
  // is closed.
  std::set<Conexiones::Conexion*> porDrenar;
  MHD_Daemon* daemon = nullptr;
  int socketEscucha = -1;
  std::uint16_t puerto = 0;
  std::atomic<bool> paginaConectada{false};

  // Event streams, and whether they sleep; a publication wakes the sleepers.
  std::mutex mFlujos;
  std::set<Flujo*> flujos;

  std::mutex mVigilancia;
  std::condition_variable cvVigilancia;
  bool parando = false;
  std::thread vigilante;

  std::string origen() const { return "http://" + opciones.host + ":" + std::to_string(puerto); }

  // What Host and Origin may say, written once the port is known.
  std::string hostPropio, hostLocal, origenPropio, origenLocal;
  void fijarPuerto(std::uint16_t p) {
    puerto = p;
    const std::string n = std::to_string(p);
    hostPropio = opciones.host + ":" + n;
    hostLocal = "localhost:" + n;
    origenPropio = "http://" + hostPropio;
    origenLocal = "http://" + hostLocal;
  }

  void despertarFlujos(bool latido) {
    std::lock_guard lk(mFlujos);
    for (Flujo* f : flujos) {
      // Streams that are awake get the mark too, and send the beat when they next run out of
      // events.
      if (latido) f->latido = true;
      if (f->dormido) {
        // Cleared before the resume and under the lock, so a second waker does not resume the same
        // connection again.
        f->dormido = false;
        MHD_resume_connection(f->mhd);
      }
    }
  }

  void vigilar() {
    auto proximoLatido = Reloj::now() + kLatido;
    std::unique_lock lk(mVigilancia);
    while (!parando) {
      // There is no predicate because an early wake-up merely brings the next pass forward. The
      // wait releases the mutex, which lets detener set the flag; the passes themselves run with
      // it held.
      cvVigilancia.wait_for(lk, kVigilancia);
      if (parando) break;
      const auto ahora = Reloj::now();
      conexiones->vigilar(ahora);
      if (ahora >= proximoLatido) {
        // Counted from now and not from the missed time, so a thread that was held up sends one
        // beat instead of a burst.
        proximoLatido = ahora + kLatido;
        despertarFlujos(true);
      }
    }
  }
};

namespace {

using Estado = ServidorPuente::Estado;

MHD_Result enviar(MHD_Connection* c, unsigned estado, std::string cuerpo, const char* tipo, bool cerrar = false) {
  // The body moves to the heap because MHD reads it after this function has returned; the callback
  // deletes it along with the response.
  auto* datos = new std::string(std::move(cuerpo));
  MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
      datos->size(), datos->data(), [](void* p) { delete static_cast<std::string*>(p); }, datos);
  // Without a response the callback will not run, so the string is freed here.
  if (!r) {
    delete datos;
    return MHD_NO;
  }
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, tipo);
  MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  if (cerrar) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
  MHD_Result ok = MHD_queue_response(c, estado, r);
  // Drops our reference only. The queued response holds its own until it has been sent.
  MHD_destroy_response(r);
  return ok;
}

// Refusals close the connection: a stranger keeps nothing open.
MHD_Result rechazar(MHD_Connection* c, unsigned estado, const char* texto) {
  return enviar(c, estado, texto, kTexto, true);
}

const char* cabecera(MHD_Connection* c, const char* nombre) {
  return MHD_lookup_connection_value(c, MHD_HEADER_KIND, nombre);
}

// The socket context is the pointer notificarConexion stored when the connection started, so it
// lasts across the requests of one connection.
Conexiones::Conexion* conexionDe(MHD_Connection* c) {
  const MHD_ConnectionInfo* i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return i ? static_cast<Conexiones::Conexion*>(i->socket_context) : nullptr;
}

// Host and Origin first: DNS rebinding and cross-site requests stop here,
// for the page's files too. Then the secret for /api.
std::optional<MHD_Result> comprobarAcceso(Estado& e, MHD_Connection* c, std::string_view url) {
  const char* h = cabecera(c, MHD_HTTP_HEADER_HOST);
  // A missing Host becomes an empty string, which matches neither accepted name and gets the 421.
  const std::string_view host = h ? h : "";
  if (host != e.hostPropio && host != e.hostLocal) return rechazar(c, 421, "Host no permitido");
  // Browsers leave Origin out of plain same-origin GETs, so its absence passes, but one that is
  // present must match exactly.
  if (const char* o = cabecera(c, MHD_HTTP_HEADER_ORIGIN)) {
    const std::string_view origen = o;
    if (origen != e.origenPropio && origen != e.origenLocal) return rechazar(c, 403, "Origen no permitido");
  }
  if (url.starts_with("/api/")) {
    const char* dado = cabecera(c, kCabeceraSecreto);
    // An empty header counts as missing. The query argument is read for the event stream alone;
    // other operations need the header.
    if ((!dado || !*dado) && url == "/api/eventos") dado = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "secreto");
    if (!secretosIguales(dado ? dado : "", e.opciones.secreto)) return rechazar(c, 403, "Acceso denegado");
    // The longer rest is set once per connection; MHD keeps it.
    if (auto* cx = conexionDe(c); cx && e.conexiones->marcarConfiable(cx))
      MHD_set_connection_option(c, MHD_CONNECTION_OPTION_TIMEOUT, kReposoPaginaSeg);
  }
  return std::nullopt;
}

MHD_Result servirPagina(Estado& e, MHD_Connection* c, std::string_view url) {
  const std::string_view ruta = url == "/" ? std::string_view("/index.html") : url;
  for (const auto& a : e.pagina) {
    // The path is compared whole with the embedded table and never reaches the file system, so
    // "..", for one, has no special meaning.
    if (a.ruta != ruta) continue;
    const char* aceptadas = cabecera(c, MHD_HTTP_HEADER_ACCEPT_ENCODING);
    const FormaArchivo forma = elegirForma(a, aceptadas ? aceptadas : "");
    // PERSISTENT makes MHD use the embedded bytes in place, neither copying nor freeing them, so
    // they must outlive the response.
    MHD_Response* r = MHD_create_response_from_buffer(forma.datos.size(), const_cast<char*>(forma.datos.data()),
                                                      MHD_RESPMEM_PERSISTENT);
    if (!r) return MHD_NO;
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, tipoContenido(ruta).c_str());
    if (forma.codificacion) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_ENCODING, forma.codificacion);
    // Sent even when the plain form was chosen, since a cache must know that another client may
    // get a compressed one.
    if (!a.brotli.empty() || !a.gzip.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    // Asset names carry a hash of their content; the document that names them does not.
    MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL,
                            ruta.starts_with("/assets/") ? "public, max-age=31536000, immutable" : "no-store");
    MHD_Result ok = MHD_queue_response(c, 200, r);
    MHD_destroy_response(r);
    return ok;
  }
  return enviar(c, 404, "No encontrado", kTexto);
}

// MHD calls this whenever it can send more. It first finishes the pending text, then looks for the
// greeting, an event or a heartbeat, and with none of these puts the connection to sleep.
ssize_t leerFlujo(void* cls, std::uint64_t, char* buf, std::size_t max) {
  auto* f = static_cast<Flujo*>(cls);
  Estado& e = *f->estado;
  if (f->enviado == f->pendiente.size()) {
    f->pendiente.clear();
    f->enviado = 0;
    if (f->primero) {
      f->primero = false;
      // "retry" asks EventSource to wait 1000 ms before it reconnects. The line that starts with a
      // colon is a comment the page never sees, but it puts bytes on the wire at once.
      f->pendiente = "retry: 1000\n: abierto\n\n";
    } else if (e.bus.cerrado()) {
      return MHD_CONTENT_READER_END_OF_STREAM;
    } else if (auto t = e.bus.tomar(f->sub)) {
      f->pendiente = std::move(*t);
    } else {
      // emitir publishes before it takes this lock. So an event that arrives after the first look
      // is either found by the second look, or its wake-up comes later and finds dormido set.
      std::lock_guard lk(e.mFlujos);
      if (f->latido) {
        f->latido = false;
        f->pendiente = ": latido\n\n";
      } else {
        // Checked again under the lock a publication takes to wake us.
        if (auto t2 = e.bus.tomar(f->sub)) {
          f->pendiente = std::move(*t2);
        } else if (e.bus.cerrado()) {
          return MHD_CONTENT_READER_END_OF_STREAM;
        } else {
          f->dormido = true;
          // Suspended while mFlujos is held, so no waker can try the resume before the suspend.
          // The 0 returned next means "nothing yet", and MHD does not ask again until the
          // connection resumes.
          MHD_suspend_connection(f->mhd);
          return 0;
        }
      }
    }
  }
  // Long text leaves in parts: 10000 pending bytes with a max of 4096 go out as 4096, 4096 and
  // 1808.
  const std::size_t n = std::min(max, f->pendiente.size() - f->enviado);
  std::copy_n(f->pendiente.data() + f->enviado, n, buf);
  f->enviado += n;
  return static_cast<ssize_t>(n);
}

// MHD calls this when the stream's response is destroyed. The stream leaves the set under the lock
// before it is deleted, so despertarFlujos cannot reach a freed pointer.
void liberarFlujo(void* cls) {
  auto* f = static_cast<Flujo*>(cls);
  {
    std::lock_guard lk(f->estado->mFlujos);
    f->estado->flujos.erase(f);
  }
  f->estado->bus.desuscribir(f->sub);
  delete f;
}

MHD_Result abrirFlujo(Estado& e, MHD_Connection* c) {
  auto* f = new Flujo{&e, c, e.bus.suscribir()};
  MHD_Response* r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &leerFlujo, f, &liberarFlujo);
  // No response means liberarFlujo will not be called, so the subscription and the stream are
  // undone by hand.
  if (!r) {
    e.bus.desuscribir(f->sub);
    delete f;
    return MHD_NO;
  }
  {
    std::lock_guard lk(e.mFlujos);
    // Registered before the response is queued, or the stream could fall asleep where no waker
    // would find it.
    e.flujos.insert(f);
  }
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
  MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  // Asks proxies that know this header, such as nginx, not to hold events back in a buffer.
  MHD_add_response_header(r, "X-Accel-Buffering", "no");
  // If queuing fails, the destroy below drops the last reference, and that runs liberarFlujo.
  MHD_Result ok = MHD_queue_response(c, 200, r);
  MHD_destroy_response(r);
  return ok;
}

// On a worker: everything that looks at the body's content.
Respuesta ejecutarLlamada(const Estado& e, const std::string& nombre, const std::string& cuerpo) {
  auto args = leerArgumentos(cuerpo);
  if (!args) return {400, args.error().mensaje, kTexto};
  auto r = e.ops.llamarTextoSiExiste(nombre, std::move(*args));
  // The result has two layers: an empty outer one means no such operation exists (404), an error
  // in the inner one means it ran and failed (500).
  if (!r) return {404, nombre + " no disponible", kTexto};
  if (!*r) return {500, acotarTexto(std::move(r->error().mensaje), kMaxTextoError), kTexto};
  return {200, std::move(**r), kJson};
}

std::string textoDemasiadoGrande(const Estado& e) {
  // Whole megabytes, rounded down: the default 67108864 / 1048576 gives 64.
  return "la petición supera el límite de " + std::to_string(e.opciones.maxCuerpo / (1024 * 1024)) + " MB";
}

// MHD calls this several times per request: once with the headers, once for each piece of body,
// once with size zero at the end, and again after a resume. A null context marks the first call,
// and the Peticion kept there carries the state between them.
MHD_Result atender(void* cls, MHD_Connection* c, const char* url, const char* metodo, const char*,
                   const char* datos, std::size_t* tamDatos, void** contexto) {
  Estado& e = *static_cast<Estado*>(cls);
  auto* p = static_cast<Peticion*>(*contexto);
  const std::string_view ruta = url;

  if (!p) {  // headers in
    // From here on terminada frees it, also when this same call refuses the request.
    p = new Peticion;
    p->mhd = c;
    p->conexion = conexionDe(c);
    *contexto = p;
    if (p->conexion) e.conexiones->cabecerasRecibidas(p->conexion, Reloj::now());
    if (auto r = comprobarAcceso(e, c, ruta)) return *r;
    const std::string_view m = metodo;
    // substr(5) cuts "/api/", so "/api/Guardar" names the operation "Guardar".
    if (m == MHD_HTTP_METHOD_POST && ruta.starts_with("/api/") && nombreOperacionValido(ruta.substr(5))) {
      p->esLlamada = true;
      p->operacion = std::string(ruta.substr(5));
      if (const char* largo = cabecera(c, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        char* fin = nullptr;
        const unsigned long long n = std::strtoull(largo, &fin, 10);
        // Refused on the announced size, before the body is read. Closing a socket with unread
        // input can make TCP reset it and lose the 413 on the client's side, so the connection is
        // marked for draining when it closes.
        if (n > e.opciones.maxCuerpo) {
          if (p->conexion) {
            std::lock_guard lk(e.mPorDrenar);
            e.porDrenar.insert(p->conexion);
          }
          return rechazar(c, 413, textoDemasiadoGrande(e).c_str());
        }
        p->cuerpo.reserve(static_cast<std::size_t>(n));
      }
      // Accepting without queuing a response tells MHD to go on and deliver the body.
      return MHD_YES;
    }
    // These requests are answered from their headers, so the wait for a body ends here.
    if (p->conexion) e.conexiones->cuerpoRecibido(p->conexion);
    if (m == MHD_HTTP_METHOD_GET || m == MHD_HTTP_METHOD_HEAD) {
      if (ruta == "/api/operaciones") {
        // exchange returns the old value, so the line is logged on the first such request and not
        // on later ones.
        if (!e.paginaConectada.exchange(true)) logf("[Puente] Página conectada");
        return enviar(c, 200, Json(e.ops.nombres()).dump(), kJson);
      }
      if (ruta == "/api/eventos") return abrirFlujo(e, c);
      return servirPagina(e, c, ruta);
    }
    if (m == MHD_HTTP_METHOD_POST) return enviar(c, 404, "No encontrado", kTexto);
    return enviar(c, 405, "Método no permitido", kTexto);
  }

  if (*tamDatos > 0) {  // a piece of the body
    // Counts what has really arrived, which also covers a chunked body that announced no length. A
    // body of exactly maxCuerpo bytes passes.
    if (!p->demasiadoGrande && p->cuerpo.size() + *tamDatos <= e.opciones.maxCuerpo) {
      p->cuerpo.append(datos, *tamDatos);
    } else {
      // The flag is needed besides the clearing: with the buffer empty again, a later piece would
      // otherwise fit and start a truncated body.
      p->demasiadoGrande = true;
      p->cuerpo.clear();
      p->cuerpo.shrink_to_fit();
    }
    *tamDatos = 0;
    return MHD_YES;
  }

  // Second visit, after the worker or the 503 path below resumed the connection.
  if (p->respuesta) {
    Respuesta r = std::move(*p->respuesta);
    p->respuesta.reset();
    return enviar(c, r.estado, std::move(r.cuerpo), r.tipo);
  }
  if (p->encargada) return MHD_YES;  // woken early; the worker resumes it again
  if (p->conexion) e.conexiones->cuerpoRecibido(p->conexion);
  if (p->demasiadoGrande) return rechazar(c, 413, textoDemasiadoGrande(e).c_str());

  // The body is complete: hand it to a worker and let the loop go on.
  p->encargada = true;
  // Suspended before the call is queued, since a fast worker could otherwise resume a connection
  // that is not yet suspended.
  MHD_suspend_connection(c);
  const bool encargado = e.trabajadores->encargar([&e, p] {
    p->respuesta = ejecutarLlamada(e, p->operacion, p->cuerpo);
    // Measured before the resume, because after it the loop may send the answer and terminada may
    // delete `p`.
    const std::size_t bytes = p->respuesta->cuerpo.size();
    MHD_resume_connection(p->mhd);
    // `p` may be gone from here on: the answer is on its way.
    if (e.opciones.devolverMemoriaDesde && bytes >= e.opciones.devolverMemoriaDesde) memoria::devolverLibre();
  });
  // The workers are stopping and will not run the function, so this thread writes the answer and
  // does the resume itself.
  if (!encargado) {
    p->respuesta = Respuesta{503, "el terminal se está cerrando", kTexto};
    MHD_resume_connection(c);
  }
  return MHD_YES;
}

void terminada(void* cls, MHD_Connection* c, void** contexto, MHD_RequestTerminationCode) {
  Estado& e = *static_cast<Estado*>(cls);
  delete static_cast<Peticion*>(*contexto);
  *contexto = nullptr;
  // The request is gone but its connection may stay open; the time given here starts the wait for
  // the next request.
  if (auto* cx = conexionDe(c)) e.conexiones->respondida(cx, Reloj::now());
}

void notificarConexion(void* cls, MHD_Connection* c, void** contexto, MHD_ConnectionNotificationCode que) {
  Estado& e = *static_cast<Estado*>(cls);
  if (que == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    *contexto = i ? e.conexiones->abrir(i->connect_fd, Reloj::now()) : nullptr;
  } else {
    auto* cx = static_cast<Conexiones::Conexion*>(*contexto);
    bool drenar = false;
    {
      std::lock_guard lk(e.mPorDrenar);
      // Found and removed in one step, before cerrar below, while the pointer still names this
      // connection.
      drenar = cx && e.porDrenar.erase(cx) > 0;
    }
    // The socket is still open here; a duplicate outlives the loop's close.
    if (drenar)
      if (const MHD_ConnectionInfo* i = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
        e.drenaje.agregar(::fcntl(i->connect_fd, F_DUPFD_CLOEXEC, 0));
    e.conexiones->cerrar(cx);
    *contexto = nullptr;
  }
}

}  // namespace

// Differences are gathered with OR over the full length, so the time does not tell where the first
// one lies: "ab" and "ac" leave d = 1. Strings of different length return at once.
bool secretosIguales(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

ServidorPuente::ServidorPuente(const RegistroOperaciones& ops, std::span<const ArchivoPagina> pagina,
                               OpcionesServidor opciones)
    : e_(std::make_unique<Estado>(ops, pagina, std::move(opciones))) {}

ServidorPuente::~ServidorPuente() { detener(); }

std::uint16_t ServidorPuente::puerto() const { return e_->puerto; }
std::string ServidorPuente::origen() const { return e_->origen(); }
const std::string& ServidorPuente::secreto() const { return e_->opciones.secreto; }

void ServidorPuente::emitir(const std::string& nombre, const Json& datos) {
  // With `replace`, invalid UTF-8 in the data becomes the replacement character instead of an
  // exception. Publishing must come before waking, or a stream could look, find nothing and sleep
  // again.
  e_->bus.publicar(nombre, datos.dump(-1, ' ', false, Json::error_handler_t::replace));
  e_->despertarFlujos(false);
}

Resultado<std::uint16_t> ServidorPuente::iniciar() {
  Estado& e = *e_;
  // Checked before a socket is opened: 31 characters fail, 32 pass.
  if (e.opciones.secreto.size() < 32) return fallo("el secreto del puente es demasiado corto");
  const std::string donde = e.opciones.host + (e.opciones.puerto ? ":" + std::to_string(e.opciones.puerto) : "");
  const std::string noAbre = "no se pudo abrir el puente en " + donde;

  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_port = htons(e.opciones.puerto);
  // inet_pton takes numeric IPv4 addresses only, so a host of "localhost" fails here.
  if (::inet_pton(AF_INET, e.opciones.host.c_str(), &dir.sin_addr) != 1) return fallo(noAbre);
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return fallo(noAbre);
  // SO_REUSEADDR lets a restart bind the same port while old connections are still in TIME_WAIT.
  int si = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
  if (::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || ::listen(s, 4096) != 0) {
    ::close(s);
    return fallo(noAbre + (e.opciones.puerto ? " (¿puerto en uso?)" : ""));
  }
  // With port 0 the system picks one, and getsockname reports which.
  socklen_t largo = sizeof dir;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo);
  e.fijarPuerto(ntohs(dir.sin_port));

  // A peer gone mid-write must be an error, not the end of the process: for
  // every socket of the process, as the former server library had it.
  std::signal(SIGPIPE, SIG_IGN);

  // Room for the page's connections however many strangers wait.
  const std::size_t descriptores = prepararDescriptores();
  // Keeps 128 descriptors for the rest of the process: 1024 gives 896, 200 gives the floor of 128,
  // and 65536 gives the ceiling of 16384.
  const std::size_t limite = std::clamp<std::size_t>(descriptores > 256 ? descriptores - 128 : 128, 128, 16384);

  // Fewer may wait than may connect: a limit of 896 lets 640 wait, and one of 128 lets 64.
  e.conexiones = std::make_unique<Conexiones>(PlazosConexion{
      .cabeceras = e.opciones.plazoCabeceras, .maxEsperando = limite > 512 ? limite - 256 : limite / 2});
  e.trabajadores = std::make_unique<Trabajadores>(e.opciones.hilos);
  // The daemon's thread can call the handlers as soon as it starts, so the connection table, the
  // workers and the accepted host names must exist by now.
  e.daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &atender, &e,
      MHD_OPTION_LISTEN_SOCKET, s, MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limite),
      MHD_OPTION_CONNECTION_TIMEOUT, kSilencioSeg, MHD_OPTION_NOTIFY_COMPLETED, &terminada, &e,
      MHD_OPTION_NOTIFY_CONNECTION, &notificarConexion, &e, MHD_OPTION_END);
  if (!e.daemon) {
    ::close(s);
    e.trabajadores.reset();
    return fallo(noAbre);
  }
  e.socketEscucha = s;
  // Started last, so a failed start leaves no thread to join.
  e.vigilante = std::thread([&e] { e.vigilar(); });
  return e.puerto;
}

void ServidorPuente::detener() {
  Estado& e = *e_;
  // Makes a second call harmless, as when the destructor follows an explicit detener, and covers a
  // server that never started.
  if (!e.daemon) return;
  {
    std::lock_guard lk(e.mVigilancia);
    e.parando = true;
  }
  e.cvVigilancia.notify_all();
  // The watcher resumes MHD connections, so it must be gone before the daemon is stopped.
  if (e.vigilante.joinable()) e.vigilante.join();
  // No new connections; the listening socket stays ours to close.
  MHD_quiesce_daemon(e.daemon);
  // Streams end, calls in progress finish and resume their connections:
  // nothing may stay suspended when the loop stops.
  e.bus.cerrar();
  // Woken streams find the bus closed and report their end.
  e.despertarFlujos(false);
  // Queued calls still run here and resume their connections, which needs the daemon alive.
  e.trabajadores->detener();
  MHD_stop_daemon(e.daemon);
  e.daemon = nullptr;
  if (e.socketEscucha >= 0) ::close(e.socketEscucha);
  e.socketEscucha = -1;
}

}  // namespace tarvo::puente
