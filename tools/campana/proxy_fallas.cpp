/*
 * Listens on a loopback port, forwards HTTP requests to a destination port and spoils a drawn
 * share of them on the way. One thread accepts; a detached thread per connection reads its
 * requests in turn, draws a fault from the seed and the request number, then cuts, answers or
 * forwards. m_ guards the open sockets, the count of live handlers and both logs, while cv_ wakes
 * waiting handlers on a stop and tells detener when the last one has gone. iniciar has to come
 * first, and detener waits for the handlers because they use this object.
 */
#include "proxy_fallas.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

#include "azar.h"

namespace campana {

// These names go to the log, but atender also parses the status ones as numbers to build its
// answer, so "502" must stay the bare code.
const char* nombreFalla(Falla f) {
  switch (f) {
    case Falla::Ninguna: return "-";
    case Falla::Estado500: return "500";
    case Falla::Estado502: return "502";
    case Falla::Estado503: return "503";
    case Falla::Estado429: return "429";
    case Falla::Estado401: return "401";
    case Falla::Colgar: return "colgar";
    case Falla::Cortar: return "cortar";
    case Falla::Tragar: return "tragar";
    case Falla::TragarReuso: return "tragar-reuso";
    case Falla::RespuestaCortada: return "respuesta-cortada";
    case Falla::Demora: return "demora";
  }
  return "?";
}

// The generator is built afresh from semilla and n, so connections share no draw state. With tasa
// 0.1 and cuelgues 0.2, about 2% of requests hang and the other 8% spread over eight classes,
// about 1% each.
Falla fallaDe(uint64_t semilla, double tasa, double cuelgues, uint64_t n, bool reusada) {
  Azar az(semilla * 0x100000001b3ULL ^ n);
  if (!az.prob(tasa)) return Falla::Ninguna;
  // A hang holds the till's sender for its whole time-out: its share is
  // set apart, the other classes share the rest evenly.
  if (az.prob(cuelgues)) return Falla::Colgar;
  static const Falla clases[] = {Falla::Estado500, Falla::Estado502, Falla::Estado503, Falla::Estado429,
                                 Falla::Estado401, Falla::Cortar,    Falla::Tragar,    Falla::TragarReuso};
  Falla f = clases[az.siguiente() % std::size(clases)];
  // A connection's first request has no reuse to lose, so there Tragar takes two of the eight
  // slots.
  if (f == Falla::TragarReuso && !reusada) f = Falla::Tragar;
  return f;
}

namespace {

bool enviarTodo(int fd, const std::string& s) {
  size_t hecho = 0;
  while (hecho < s.size()) {
    // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, a peer that has
    // closed would raise SIGPIPE, which ends the process by default.
    const ssize_t n = ::send(fd, s.data() + hecho, s.size() - hecho, MSG_NOSIGNAL);
    if (n <= 0) return false;
    hecho += static_cast<size_t>(n);
  }
  return true;
}

std::string minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A message's head (up to the blank line) and its headers by lower-case name.
struct Cabeza {
  std::string primera;
  std::vector<std::pair<std::string, std::string>> campos;
  // nombre must be given in lower case, as leerCabeza stores the keys. The first of repeated
  // headers wins, and a missing one looks the same as an empty one.
  std::string valor(const std::string& nombre) const {
    for (const auto& [k, v] : campos)
      if (k == nombre) return v;
    return "";
  }
};

Cabeza leerCabeza(const std::string& texto) {
  Cabeza c;
  size_t pos = texto.find("\r\n");
  c.primera = texto.substr(0, pos);
  // pos stays on the line break before the next header. In "GET / HTTP/1.1\r\nHost: a\r\n\r\n" it
  // starts at 14, the header is read from 16 to 23 and stored as host = a, and the empty line
  // after it ends the loop.
  while (pos != std::string::npos && pos + 2 < texto.size()) {
    const size_t sig = texto.find("\r\n", pos + 2);
    const std::string linea = texto.substr(pos + 2, sig == std::string::npos ? std::string::npos : sig - pos - 2);
    pos = sig;
    if (linea.empty()) break;
    const size_t dos = linea.find(':');
    if (dos == std::string::npos) continue;
    std::string v = linea.substr(dos + 1);
    // For a value of blanks only the search gives npos, and the erase then clears it all.
    v.erase(0, v.find_first_not_of(" \t"));
    c.campos.emplace_back(minusculas(linea.substr(0, dos)), v);
  }
  return c;
}

// Reads into `buf` until it holds `n` bytes; false on close or error.
bool leerHasta(int fd, std::string& buf, size_t n) {
  char tmp[65536];
  // One recv can bring more than n bytes; the surplus stays in buf for whoever reads next.
  while (buf.size() < n) {
    const ssize_t r = ::recv(fd, tmp, sizeof tmp, 0);
    if (r <= 0) return false;
    buf.append(tmp, static_cast<size_t>(r));
  }
  return true;
}

// Reads one head into `buf`; returns its end (after the blank line) or npos.
size_t leerFinCabeza(int fd, std::string& buf) {
  char tmp[65536];
  for (;;) {
    const size_t fin = buf.find("\r\n\r\n");
    if (fin != std::string::npos) return fin + 4;
    // Gives up on a head that has not ended after 1 MiB. The test comes before the read, so buf
    // can pass the limit by one read.
    if (buf.size() > (1u << 20)) return std::string::npos;
    const ssize_t r = ::recv(fd, tmp, sizeof tmp, 0);
    if (r <= 0) return std::string::npos;
    buf.append(tmp, static_cast<size_t>(r));
  }
}

// A chunked body from `buf` (more read from fd as needed), decoded.
bool leerTrozos(int fd, std::string& buf, std::string& cuerpo) {
  // pos is the offset of a chunk's size line. For "4\r\nabcd\r\n0\r\n\r\n", fin is 1, the data
  // starts at 3 and the next pos is 9, where the zero chunk ends the body. buf is not trimmed
  // here; that is left to the caller.
  size_t pos = 0;
  for (;;) {
    size_t fin;
    while ((fin = buf.find("\r\n", pos)) == std::string::npos)
      if (!leerHasta(fd, buf, buf.size() + 1)) return false;
    // strtoul stops at the first character that is not a hex digit, so "1a;x" gives 26 and a chunk
    // extension is ignored.
    const size_t largo = std::strtoul(buf.substr(pos, fin - pos).c_str(), nullptr, 16);
    // The first 2 is the break after the size line, the second the one after the data.
    if (!leerHasta(fd, buf, fin + 2 + largo + 2)) return false;
    cuerpo.append(buf, fin + 2, largo);
    pos = fin + 2 + largo + 2;
    if (largo == 0) return true;
  }
}

int conectar(int puerto) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(puerto));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Both ways until either side closes: the realtime socket, never faulted.
void tunel(int a, int b, const std::string& inicio) {
  // inicio holds the head and the bytes already taken from a, so it must reach b before anything
  // else does.
  if (!enviarTodo(b, inicio)) return;
  pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  char tmp[65536];
  for (;;) {
    // A time-out leaves revents at 0 for both sockets, so the loop just polls again.
    if (::poll(p, 2, 1000) < 0) return;
    for (int i = 0; i < 2; ++i) {
      // Hang-ups and errors are read too: recv then returns 0 or less and the tunnel ends.
      if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t r = ::recv(p[i].fd, tmp, sizeof tmp, 0);
        if (r <= 0 || !enviarTodo(p[1 - i].fd, std::string(tmp, static_cast<size_t>(r)))) return;
      }
    }
  }
}

std::string textoEstado(long e) {
  switch (e) {
    case 401: return "Unauthorized";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

std::string sinSaltos(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  // Keeps each record of cuerpos_ on one line, with its tab only after the number.
  for (char c : s) r += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return r;
}

}  // namespace

ProxyFallas::ProxyFallas(AjustesProxy a) : a_(std::move(a)), tasa_(a_.tasa) {
  registro_.open(a_.registro, std::ios::app);
  cuerpos_.open(a_.cuerpos, std::ios::app);
}

ProxyFallas::~ProxyFallas() { detener(); }

bool ProxyFallas::iniciar(int puertoDestino) {
  // Set before the accepting thread starts, since its handlers read it.
  destino_ = puertoDestino;
  escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int uno = 1;
  ::setsockopt(escucha_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escucha_, 128) != 0) return false;
  // The port was left at 0 in the bind, so the system picked a free one; getsockname tells which.
  socklen_t l = sizeof a;
  ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &l);
  puerto_ = ntohs(a.sin_port);
  aceptador_ = std::thread([this] { aceptar(); });
  return true;
}

void ProxyFallas::detener() {
  // Lets the destructor run after an explicit call without stopping twice.
  if (parar_.exchange(true)) return;
  ::shutdown(escucha_, SHUT_RDWR);
  ::close(escucha_);
  // Joined before abiertos_ is walked, so no handler can be added after the walk.
  if (aceptador_.joinable()) aceptador_.join();
  {
    std::lock_guard g(m_);
    // Shut down but not closed: that wakes a handler blocked in recv, and the handler closes its
    // own descriptor.
    for (int fd : abiertos_) ::shutdown(fd, SHUT_RDWR);
  }
  cv_.notify_all();
  std::unique_lock g(m_);
  // Handlers are detached, so this count stands in for a join. parar_ was set before m_ was taken
  // above, so a handler waiting on cv_ either sees it or gets the notification.
  cv_.wait(g, [this] { return vivos_ == 0; });
}

void ProxyFallas::aceptar() {
  for (;;) {
    const int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (parar_) return;
      continue;
    }
    std::lock_guard g(m_);
    if (parar_) {
      ::close(fd);
      return;
    }
    abiertos_.insert(fd);
    // Counted before the thread exists; if the thread counted itself, detener could see 0 and
    // return while it was starting.
    ++vivos_;
    std::thread([this, fd] { atender(fd); }).detach();
  }
}

void ProxyFallas::anotar(uint64_t n, int conexion, int uso, const std::string& linea, Falla f, long estado,
                         const std::string& cuerpo) {
  // One lock covers both files, so their records come in the same order and n links them. A line
  // "#7 c2/3 POST /x HTTP/1.1 falla=502 destino=no" is request 7 overall, the third on connection
  // 2, with no status from the destination.
  std::lock_guard g(m_);
  registro_ << fmt::format("#{} c{}/{} {} falla={} destino={}\n", n, conexion, uso, linea, nombreFalla(f),
                           estado < 0 ? std::string("no") : std::to_string(estado));
  registro_.flush();
  cuerpos_ << n << '\t' << linea << ' ' << sinSaltos(cuerpo) << '\n';
  cuerpos_.flush();
}

void ProxyFallas::atender(int fd) {
  const int conexion = ++conexiones_;
  int uso = 0;
  bool armada = false;
  // Lives across requests: bytes read past the end of one are the start of the next.
  std::string buf;
  for (;;) {
    const size_t finCabeza = leerFinCabeza(fd, buf);
    if (finCabeza == std::string::npos) break;
    const Cabeza cab = leerCabeza(buf.substr(0, finCabeza));
    buf.erase(0, finCabeza);
    // An upgrade takes no request number, draws no fault and is not logged. Its headers go on as
    // they came, apart from the lower-case names, and the connection ends with the tunnel.
    if (minusculas(cab.valor("upgrade")) == "websocket") {
      const int arriba = conectar(destino_);
      if (arriba >= 0) {
        std::string inicio = cab.primera + "\r\n";
        for (const auto& [k, v] : cab.campos) inicio += k + ": " + v + "\r\n";
        tunel(fd, arriba, inicio + "\r\n" + buf);
        ::close(arriba);
      }
      break;
    }
    // Such a client may hold its body back until it gets this line, so it is sent before the body
    // is read.
    if (minusculas(cab.valor("expect")) == "100-continue" && !enviarTodo(fd, "HTTP/1.1 100 Continue\r\n\r\n")) break;
    std::string cuerpo;
    if (minusculas(cab.valor("transfer-encoding")).find("chunked") != std::string::npos) {
      if (!leerTrozos(fd, buf, cuerpo)) break;
      buf.erase(0, buf.find("0\r\n\r\n") + 5);
    } else {
      // Without the header this is 0 and the body is empty.
      const size_t largo = std::strtoul(cab.valor("content-length").c_str(), nullptr, 10);
      if (!leerHasta(fd, buf, largo)) break;
      cuerpo = buf.substr(0, largo);
      buf.erase(0, largo);
    }
    // Taken once the whole request is in, so one that breaks off uses no number. Across
    // connections, numbers follow the order in which requests are completed.
    const uint64_t n = ++contador_;
    const bool reusada = uso++ > 0;
    Falla f = activo_ ? fallaDe(a_.semilla, tasa_.load(), a_.cuelgues, n, reusada) : Falla::Ninguna;
    // Drawn on a fresh connection, the kept-alive loss waits for its next
    // request: most of the till's connections serve a few requests only.
    if (f == Falla::Tragar && !reusada && Azar(a_.semilla ^ (n << 1)).prob(0.5)) {
      // This request is let through here, though the draws below can still pick it. The next one
      // on the connection becomes TragarReuso whatever fallaDe draws for it, provided activo_ is
      // on.
      armada = true;
      f = Falla::Ninguna;
    } else if (armada && activo_) {
      f = Falla::TragarReuso;
    }
    // From here on, each draw applies only to a request still without a fault, so the order of
    // these tests is their precedence. Each has its own multiplier on the seed, to keep its result
    // apart from what fallaDe drew for the same n.
    if (f == Falla::Ninguna && activo_ && cab.primera.rfind("POST /rest/v1/rpc/", 0) == 0 &&
        Azar(a_.semilla * 0x9e3779b97f4a7c15ULL ^ n).prob(a_.respuestasCortadas))
      f = Falla::RespuestaCortada;
    if (f == Falla::Ninguna && activo_ && reusada &&
        Azar(a_.semilla * 0xc2b2ae3d27d4eb4fULL ^ n).prob(a_.perdidasReuso))
      f = Falla::TragarReuso;
    if (f == Falla::Ninguna && activo_ && Azar(a_.semilla * 0x165667b19e3779f9ULL ^ n).prob(a_.demoras))
      f = Falla::Demora;
    if (f != Falla::Ninguna) ++fallas_;
    const bool cerrarPedido = minusculas(cab.valor("connection")) == "close";

    // Neither reaches the destination, hence the -1 in the log. Cortar closes at once; Colgar
    // keeps the socket open and silent until a_.colgar has passed or the proxy stops, and the wait
    // releases m_ meanwhile.
    if (f == Falla::Cortar || f == Falla::Colgar) {
      anotar(n, conexion, uso, cab.primera, f, -1, cuerpo);
      if (f == Falla::Colgar) {
        std::unique_lock g(m_);
        cv_.wait_for(g, a_.colgar, [this] { return parar_.load(); });
      }
      break;
    }
    // A range test on the enum: the status faults must stay together in Falla, from Estado500 to
    // Estado401.
    if (f >= Falla::Estado500 && f <= Falla::Estado401) {
      anotar(n, conexion, uso, cab.primera, f, -1, cuerpo);
      const long estado = std::strtol(nombreFalla(f), nullptr, 10);
      // Content-Length needs bytes, which is what size() counts: the ñ is two in UTF-8.
      const std::string cuerpoError = R"({"message":"falla inyectada por la campaña"})";
      const std::string r = fmt::format(
          "HTTP/1.1 {} {}\r\nContent-Type: application/json\r\nContent-Length: {}\r\n\r\n{}", estado,
          textoEstado(estado), cuerpoError.size(), cuerpoError);
      if (!enviarTodo(fd, r) || cerrarPedido) break;
      // The request's body was read in full, so the connection is ready for another.
      continue;
    }

    if (f == Falla::Demora) {
      // A count of 2000 gives a wait drawn between 500 and 2000 ms.
      const int hasta = static_cast<int>(a_.demora.count());
      const auto espera = std::chrono::milliseconds(Azar(a_.semilla ^ (n << 3)).entre(hasta / 4, hasta));
      std::unique_lock g(m_);
      // True means the proxy is stopping, and the request is dropped without being forwarded or
      // logged. The block also ends the lock, which anotar takes again below.
      if (cv_.wait_for(g, espera, [this] { return parar_.load(); })) break;
    }

    // Forwarded on a connection of its own that closes after the answer.
    std::string pedido = cab.primera + "\r\n";
    // These headers describe the client's connection and framing. The body has been decoded by
    // now, so its length is written anew, and the expectation was already answered above.
    for (const auto& [k, v] : cab.campos)
      if (k != "connection" && k != "expect" && k != "transfer-encoding" && k != "content-length" &&
          k != "keep-alive")
        pedido += k + ": " + v + "\r\n";
    pedido += fmt::format("content-length: {}\r\nconnection: close\r\n\r\n", cuerpo.size()) + cuerpo;
    const int arriba = conectar(destino_);
    std::string resp;
    // Stays 0 unless a complete answer arrives; a body that breaks off counts as no answer.
    long estado = 0;
    std::string salida;
    if (arriba >= 0 && enviarTodo(arriba, pedido)) {
      const size_t fin = leerFinCabeza(arriba, resp);
      if (fin != std::string::npos) {
        const Cabeza rc = leerCabeza(resp.substr(0, fin));
        resp.erase(0, fin);
        std::string rcuerpo;
        bool completo = true;
        if (minusculas(rc.valor("transfer-encoding")).find("chunked") != std::string::npos) {
          completo = leerTrozos(arriba, resp, rcuerpo);
        } else if (!rc.valor("content-length").empty()) {
          const size_t largo = std::strtoul(rc.valor("content-length").c_str(), nullptr, 10);
          completo = leerHasta(arriba, resp, largo);
          rcuerpo = resp.substr(0, largo);
        } else {
          // With neither framing header the body runs until the close. The size can't be reached,
          // so false is the normal end here and is ignored.
          leerHasta(arriba, resp, SIZE_MAX);
          rcuerpo = resp;
        }
        if (completo) {
          // "HTTP/1.1 200 OK" is cut after its first space, and strtol reads 200 from "200 OK".
          estado = std::strtol(rc.primera.substr(rc.primera.find(' ') + 1).c_str(), nullptr, 10);
          salida = rc.primera + "\r\n";
          for (const auto& [k, v] : rc.campos)
            if (k != "connection" && k != "transfer-encoding" && k != "content-length" && k != "keep-alive")
              salida += k + ": " + v + "\r\n";
          // The explicit length lets the client's connection stay open although the one to the
          // destination has closed.
          salida += fmt::format("content-length: {}\r\n\r\n", rcuerpo.size()) + rcuerpo;
        }
      }
    }
    if (arriba >= 0) ::close(arriba);
    // Logged before the client is answered, so a swallowed request still shows the status the
    // destination gave.
    anotar(n, conexion, uso, cab.primera, f, estado == 0 ? -1 : estado, cuerpo);
    // No answer from the stand-in (stopped, killed): the caller sees a cut.
    if (estado == 0 || f == Falla::Tragar || f == Falla::TragarReuso) break;
    // The head and half the body, then the close: a client takes a head cut
    // short for a whole answer, a body cut short for none. With no body,
    // nothing at all.
    if (f == Falla::RespuestaCortada) {
      // With a 10-byte body the client gets 5 bytes under a content-length of 10.
      const size_t cuerpoDesde = salida.find("\r\n\r\n") + 4;
      if (salida.size() > cuerpoDesde)
        (void)enviarTodo(fd, salida.substr(0, cuerpoDesde + (salida.size() - cuerpoDesde) / 2));
      break;
    }
    if (!enviarTodo(fd, salida) || cerrarPedido) break;
  }
  // Every way out of the loop ends here. Erasing and closing under one lock keeps detener from
  // shutting down a descriptor number already reused, and notifying while m_ is held keeps detener
  // from returning before this thread is done with the object's fields.
  std::lock_guard g(m_);
  abiertos_.erase(fd);
  ::close(fd);
  --vivos_;
  cv_.notify_all();
}

}  // namespace campana
