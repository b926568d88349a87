/*
 * Serves the realtime WebSocket protocol: topics with broadcasts and presence, and table changes
 * pushed to those who asked for them. revisar vets the handshake, aceptar makes a Conexion, and
 * each message it reads goes to recibirTexto or recibirBinario, which answer through the
 * connection's own queue. Members are kept in temas_, by topic name and privacy and then by
 * connection id; that map, conexiones_ and the counters are guarded by m_. Writes to the tables
 * enter through publicar, which matches them against the members' requests and checks each session
 * again before sending.
 */
#include "tools/nube_local/tiempo_real.h"
#include "tools/nube_local/campo_texto.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <deque>

#include "tools/nube_local/filtros.h"

namespace tarvo::nube_local {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::string_view kPrefijoTema = "realtime:";
constexpr unsigned char kEmpujeDifusion = 3;  // a member's broadcast, as the client sends it
constexpr unsigned char kDifusion = 4;        // as the members receive it

// The name without its prefix, as permissions see it: realtime:caja-sync-sede-1 gives
// caja-sync-sede-1. A topic without the prefix is returned whole.
std::string subtema(const std::string& tema) {
  return tema.rfind(kPrefijoTema, 0) == 0 ? tema.substr(kPrefijoTema.size()) : tema;
}

Json textoONulo(const Json& v) { return v.is_string() ? v : Json(nullptr); }

// Builds the five-part text message. Messages that answer no request carry null in both refs, and
// anything other than a text becomes null too.
std::string marco(const Json& joinRef, const Json& ref, const std::string& tema, std::string_view evento,
                  const Json& carga) {
  return Json::array({textoONulo(joinRef), textoONulo(ref), tema, evento, carga}).dump();
}

std::string respuesta(const Json& joinRef, const Json& ref, const std::string& tema, bool ok, const Json& cuerpo) {
  return marco(joinRef, ref, tema, "phx_reply", Json{{"status", ok ? "ok" : "error"}, {"response", cuerpo}});
}

std::string rechazo(const Json& joinRef, const Json& ref, const std::string& tema, const std::string& motivo) {
  return respuesta(joinRef, ref, tema, false, Json{{"reason", motivo}});
}

// A missing key or a value of another type counts as false. A search in JSON that is not an object
// finds nothing, so o may be of any type.
bool booleano(const Json& o, const char* clave) {
  auto it = o.find(clave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// Lets a user into a topic that ends in a hyphen and the id of a branch of the user's own company.
// An unknown user, a profile without a company or a topic that names no branch is refused.
bool admitePorEmpresa(const std::vector<Json>& perfiles, const std::vector<Json>& sedes, const std::string& usuario,
                      const std::string& tema) {
  std::string empresa;
  for (const auto& p : perfiles)
    if (p.is_object() && campoTexto(p, "id") == usuario) empresa = campoTexto(p, "empresa_id");
  if (empresa.empty()) return false;
  for (const auto& s : sedes) {
    const std::string id = s.is_object() ? campoTexto(s, "id") : std::string();
    // Needs at least one character before the hyphen, and also keeps the subtractions below from
    // wrapping round.
    if (id.empty() || tema.size() <= id.size() + 1) continue;
    // For caja-sync-sede-1, 16 characters, and sede-1, 6, the id is compared from position 10 and
    // the hyphen looked for at 9.
    const bool nombrada = tema.compare(tema.size() - id.size(), id.size(), id) == 0 && tema[tema.size() - id.size() - 1] == '-';
    // The first branch named decides, even when the answer is no.
    if (nombrada) return campoTexto(s, "empresa_id") == empresa;
  }
  return false;
}

// One socket. Everything it does runs on the listener's one I/O thread;
// other threads hand it messages through `enviar`.
class TiempoReal::Conexion : public std::enable_shared_from_this<Conexion> {
 public:
  Conexion(TiempoReal& tr, std::uint64_t id, tcp::socket s) : id(id), tr_(tr), ws_(std::move(s)) {}

  void iniciar(PeticionHttp req) {
    // The request is kept as a member so that it outlives this call while the handshake is under
    // way.
    req_ = std::move(req);
    // A longer message makes the read fail, and the connection ends through terminar.
    ws_.read_message_max(kLimiteMensaje);
    // A broadcast goes out as one frame: cut into 4 KB frames, a count of
    // 2,000 rows takes ten times longer to reach the other till.
    ws_.auto_fragment(false);
    // Each pending operation holds a shared pointer to the connection. The service keeps only weak
    // ones, so these handlers are what keeps the object alive between events.
    ws_.async_accept(req_, [self = shared_from_this()](boost::system::error_code ec) {
      if (ec) return self->terminar();
      self->leer();
    });
  }

  // Posting puts the queue and its flags on the I/O thread, and the work is not run inside the
  // call, so this may be called with m_ held. The text is shared, so a broadcast to many members
  // is stored once. Messages that reach a finished connection are dropped.
  void enviar(std::shared_ptr<const std::string> datos, bool binario = false) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), datos = std::move(datos), binario] {
      if (self->terminada_) return;
      self->cola_.push_back({datos, binario});
      if (!self->escribiendo_) self->escribir();
    });
  }
  void enviar(std::string datos) { enviar(std::make_shared<const std::string>(std::move(datos))); }

  // Drops the connection without a closing handshake, as a lost network would.
  void cortar() {
    // Only closes the socket: the pending read then fails and terminar does the clean-up, along
    // the same path as a real loss.
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      boost::system::error_code ec;
      self->ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
      self->ws_.next_layer().close(ec);
    });
  }

  const std::uint64_t id;
  std::map<std::string, bool> unidos;  // topic -> private; on the I/O thread only

 private:
  struct Saliente {
    std::shared_ptr<const std::string> datos;
    bool binario;
  };

  void leer() {
    ws_.async_read(buf_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (ec) return self->terminar();
      std::string datos = boost::beast::buffers_to_string(self->buf_.data());
      // Without this the next message would be appended to the one just read.
      self->buf_.consume(self->buf_.size());
      if (self->ws_.got_text())
        self->tr_.recibirTexto(*self, datos);
      else
        self->tr_.recibirBinario(*self, datos);
      // The next read starts once this message is handled, so a client's messages are processed
      // one by one and in order.
      self->leer();
    });
  }

  // One write at a time; the message in flight stays owned by its handler.
  void escribir() {
    escribiendo_ = true;
    auto datos = std::move(cola_.front().datos);
    // The kind of frame is read from the entry before it is removed, and has to be set before the
    // write starts.
    ws_.binary(cola_.front().binario);
    cola_.pop_front();
    ws_.async_write(asio::buffer(*datos), [self = shared_from_this(), datos](boost::system::error_code ec, std::size_t) {
      // After a failed write the rest of the queue is useless; the flag is lowered below.
      if (ec) self->cola_.clear();
      if (ec || self->terminada_ || self->cola_.empty()) {
        // With the flag down, the next enviar starts the chain again.
        self->escribiendo_ = false;
        return;
      }
      self->escribir();
    });
  }

  void terminar() {
    // Runs once, whether the handshake or a read failed. The mark comes first so that messages
    // already posted are discarded. It must not be called with m_ held, because quitarConexion
    // takes it.
    if (terminada_) return;
    terminada_ = true;
    cola_.clear();
    tr_.quitarConexion(id);
    boost::system::error_code ec;
    ws_.next_layer().close(ec);
  }

  // A plain reference: the service has to outlive its connections.
  TiempoReal& tr_;
  websocket::stream<tcp::socket> ws_;
  PeticionHttp req_;
  boost::beast::flat_buffer buf_;
  std::deque<Saliente> cola_;
  bool escribiendo_ = false;
  bool terminada_ = false;
};

TiempoReal::TiempoReal(Portero portero) : portero_(std::move(portero)), azar_(std::random_device{}()) {}

TiempoReal::~TiempoReal() = default;

// An empty result lets the handshake go on; otherwise the answer to send in its place is returned.
// A request without vsn counts as 2.0.0, and when a parameter is repeated the last one wins.
std::optional<Salida> TiempoReal::revisar(const Solicitud& s, bool esMejora) const {
  auto error = [](int estado, std::string mensaje) {
    return Salida{.estado = estado, .cuerpo = Json{{"message", std::move(mensaje)}}.dump()};
  };
  if (!esMejora) return error(400, "se esperaba una conexión WebSocket");
  std::string clave, vsn = "2.0.0";
  for (const auto& [k, v] : parametrosDeConsulta(s.consulta)) {
    if (k == "apikey") clave = v;
    if (k == "vsn") vsn = v;
  }
  if (clave != portero_.clave) return error(401, "Invalid API key");
  if (vsn != "2.0.0") return error(400, "versión del protocolo no admitida: " + vsn);
  return std::nullopt;
}

void TiempoReal::aceptar(tcp::socket s, PeticionHttp req) {
  std::shared_ptr<Conexion> c;
  {
    std::lock_guard lk(m_);
    c = std::make_shared<Conexion>(*this, siguiente_++, std::move(s));
    // Stored as a weak pointer. The local c keeps the connection alive until iniciar leaves a
    // handler holding it.
    conexiones_[c->id] = c;
  }
  c->iniciar(std::move(req));
}

// A message that does not have the five-part shape closes the connection, as its refs cannot be
// relied on for a reply. One with the right shape but an unknown event or topic gets an error
// reply and the connection stays open.
void TiempoReal::recibirTexto(Conexion& c, const std::string& datos) {
  // With exceptions off, a text that is not JSON gives a discarded value, caught by the check
  // below.
  Json m = Json::parse(datos, nullptr, false);
  const bool forma = !m.is_discarded() && m.is_array() && m.size() == 5 && (m[0].is_null() || m[0].is_string()) &&
                     (m[1].is_null() || m[1].is_string()) && m[2].is_string() && m[3].is_string();
  if (!forma) return c.cortar();
  const Json& joinRef = m[0];
  const Json& ref = m[1];
  const std::string tema = m[2].get<std::string>();
  const std::string evento = m[3].get<std::string>();
  const Json& carga = m[4];
  // The phoenix topic belongs to the connection itself and needs no join.
  if (tema == "phoenix") {
    if (evento == "heartbeat") return c.enviar(respuesta(nullptr, ref, tema, true, Json::object()));
    return c.enviar(rechazo(nullptr, ref, tema, "evento desconocido: " + evento));
  }
  if (evento == "phx_join") return unirse(c, joinRef, ref, tema, carga);
  // Past this point the topic is in unidos, so reading c.unidos[tema] finds its privacy instead of
  // adding an entry.
  if (!c.unidos.count(tema)) return c.enviar(rechazo(joinRef, ref, tema, "tema no unido: " + tema));
  if (evento == "phx_leave") {
    salir(c, tema);
    return c.enviar(respuesta(joinRef, ref, tema, true, Json::object()));
  }
  // Replaces the token of a join with a renewed one under the same conditions as joining: a public
  // topic accepts a live session or the publishable key, a private one needs a session allowed in
  // it. If the new token fails, the member leaves the topic and is told by an error reply and then
  // a phx_close.
  if (evento == "access_token") {
    const std::string token = carga.is_object() ? campoTexto(carga, "access_token") : std::string();
    const auto usuario = portero_.usuario(token);
    const bool privado = c.unidos[tema];
    bool sigue = usuario.has_value() || token == portero_.clave;
    if (sigue && privado) sigue = usuario && portero_.admitePrivado(*usuario, subtema(tema));
    if (!sigue) {
      salir(c, tema);
      c.enviar(rechazo(joinRef, ref, tema, "token de acceso inválido o vencido"));
      return c.enviar(marco(joinRef, nullptr, tema, "phx_close", Json::object()));
    }
    {
      // publicar reads both fields from other threads, so they change together under the lock.
      std::lock_guard lk(m_);
      auto& u = temas_[{tema, privado}][c.id];
      u.token = token;
      u.sesion = usuario.has_value();
    }
    return c.enviar(respuesta(joinRef, ref, tema, true, Json::object()));
  }
  if (evento == "presence") return presencia(c, ref, tema, carga);
  if (evento == "broadcast") {
    // The rest of the payload is passed on as it came; only the event name is required.
    if (!carga.is_object() || !carga.contains("event"))
      return c.enviar(rechazo(joinRef, ref, tema, "difusión sin evento"));
    return difundir(c, tema, marco(nullptr, nullptr, tema, "broadcast", carga), false, ref,
                    joinRef.is_string() ? joinRef.get<std::string>() : std::string());
  }
  c.enviar(rechazo(joinRef, ref, tema, "evento desconocido: " + evento));
}

// The client's broadcast: kind, the lengths of join ref, ref, topic, event
// and metadata, the payload's encoding, those texts, then the payload.
// Members receive it re-framed without the refs; the payload is not read.
void TiempoReal::recibirBinario(Conexion& c, const std::string& d) {
  // The fixed part is 7 bytes: the kind, five lengths and the encoding.
  if (d.size() < 7 || static_cast<unsigned char>(d[0]) != kEmpujeDifusion) return c.cortar();
  std::size_t largos[5];
  std::size_t total = 7;
  // The bytes are taken as unsigned, or lengths above 127 would turn negative. With join ref 1, no
  // ref, a topic of 13, an event of 12 and no metadata, total is 7 + 1 + 13 + 12 = 33, where the
  // payload starts.
  for (int i = 0; i < 5; ++i) total += largos[i] = static_cast<unsigned char>(d[1 + i]);
  // Checked before any text is cut out. A total equal to the size is accepted and means an empty
  // payload.
  if (total > d.size()) return c.cortar();
  std::size_t p = 7;
  // Each call moves p forward, so the five texts must be taken in the order of their lengths. When
  // they are done, p points to the payload.
  auto tomar = [&](std::size_t n) {
    std::string r = d.substr(p, n);
    p += n;
    return r;
  };
  const std::string joinRef = tomar(largos[0]), ref = tomar(largos[1]), tema = tomar(largos[2]),
                    evento = tomar(largos[3]), meta = tomar(largos[4]);
  const Json refJ = ref.empty() ? Json(nullptr) : Json(ref);
  const Json joinRefJ = joinRef.empty() ? Json(nullptr) : Json(joinRef);
  if (!c.unidos.count(tema)) return c.enviar(rechazo(joinRefJ, refJ, tema, "tema no unido: " + tema));
  std::string salida;
  salida.reserve(5 + tema.size() + evento.size() + meta.size() + (d.size() - p));
  salida.push_back(static_cast<char>(kDifusion));
  // These lengths fit in one byte because they arrived in one.
  salida.push_back(static_cast<char>(tema.size()));
  salida.push_back(static_cast<char>(evento.size()));
  salida.push_back(static_cast<char>(meta.size()));
  salida.push_back(d[6]);
  salida.append(tema).append(evento).append(meta).append(d, p, std::string::npos);
  difundir(c, tema, salida, true, refJ, joinRef);
}

// Sends a ready message to the members of the topic, leaving out the sender unless it asked for
// its own. An acknowledgement goes back only if the join requested it and the message carries a
// ref.
void TiempoReal::difundir(Conexion& c, const std::string& tema, const std::string& datos, bool binario,
                          const Json& ref, const std::string& joinRef) {
  const Tema clave{tema, c.unidos[tema]};
  bool propio = false, acuse = false;
  {
    // Released before miembros is called, since that takes m_ itself.
    std::lock_guard lk(m_);
    const auto& u = temas_[clave][c.id];
    propio = u.propio;
    acuse = u.acuse;
  }
  auto mensaje = std::make_shared<const std::string>(datos);
  // A 0 stands for leaving nobody out, so no connection may carry that id.
  for (auto& otro : miembros(clave, propio ? 0 : c.id)) otro->enviar(mensaje, binario);
  if (acuse && ref.is_string())
    c.enviar(respuesta(joinRef.empty() ? Json(nullptr) : Json(joinRef), ref, tema, true, Json::object()));
}

// Returns strong pointers, so the caller can send after the lock is released without a connection
// disappearing meanwhile. Those already gone are skipped, and a topic with no members gives an
// empty list.
std::vector<std::shared_ptr<TiempoReal::Conexion>> TiempoReal::miembros(const Tema& tema, std::uint64_t excepto) {
  std::vector<std::shared_ptr<Conexion>> r;
  std::lock_guard lk(m_);
  auto t = temas_.find(tema);
  if (t == temas_.end()) return r;
  for (const auto& [id, _] : t->second) {
    if (id == excepto) continue;
    auto it = conexiones_.find(id);
    if (it == conexiones_.end()) continue;
    if (auto c = it->second.lock()) r.push_back(std::move(c));
  }
  return r;
}

// Checks the whole request before touching the member lists, so a refused join leaves an earlier
// one of the same topic as it was.
void TiempoReal::unirse(Conexion& c, const Json& joinRef, const Json& ref, const std::string& tema, const Json& carga) {
  auto rehusar = [&](const std::string& motivo) { c.enviar(rechazo(joinRef, ref, tema, motivo)); };
  if (!carga.is_object()) return rehusar("unión sin configuración");
  const Json config = carga.value("config", Json::object());
  if (!config.is_object()) return rehusar("unión sin configuración");
  const bool privado = booleano(config, "private");

  // Without a token the join counts as made with the publishable key: enough for a public topic,
  // not for a private one.
  const std::string token = campoTexto(carga, "access_token", portero_.clave);
  const auto usuario = portero_.usuario(token);
  if (!usuario && token != portero_.clave) return rehusar("token de acceso inválido o vencido");
  if (privado && !(usuario && portero_.admitePrivado(*usuario, subtema(tema))))
    return rehusar("sin permiso para el tema privado: " + subtema(tema));

  Union u;
  u.joinRef = joinRef.is_string() ? joinRef.get<std::string>() : std::string();
  u.token = token;
  u.sesion = usuario.has_value();
  const Json difusion = config.value("broadcast", Json::object());
  const Json pres = config.value("presence", Json::object());
  if (difusion.is_object()) {
    u.propio = booleano(difusion, "self");
    u.acuse = booleano(difusion, "ack");
  }
  if (pres.is_object()) {
    u.presencia = booleano(pres, "enabled");
    u.clavePresencia = campoTexto(pres, "key");
  }
  Json vigiladas = Json::array();
  const Json cambios = config.value("postgres_changes", Json::array());
  if (!cambios.is_array()) return rehusar("postgres_changes debe ser una lista");
  for (const auto& pedido : cambios) {
    if (!pedido.is_object()) return rehusar("cada cambio pedido debe ser un objeto");
    Vigilancia v;
    v.evento = campoTexto(pedido, "event");
    v.esquema = campoTexto(pedido, "schema", "public");
    v.tabla = campoTexto(pedido, "table", "*");
    if (v.evento != "*" && v.evento != "INSERT" && v.evento != "UPDATE" && v.evento != "DELETE")
      return rehusar("evento de cambios no admitido: " + v.evento);
    const std::string filtro = campoTexto(pedido, "filter");
    if (!filtro.empty()) {
      auto igual = filtro.find('=');
      std::string mal;
      // For sede_id=eq.sede-1 the column is sede_id and the value eq.sede-1. It is interpreted
      // here only to refuse a bad filter at once; publicar interprets the stored pair again for
      // each change.
      auto consulta = igual == std::string::npos || igual == 0
                          ? std::nullopt
                          : interpretarConsulta({{filtro.substr(0, igual), filtro.substr(igual + 1)}}, mal);
      if (!consulta || consulta->y.size() != 1) return rehusar("filtro no admitido: " + filtro);
      v.columna = consulta->y[0].columna;
      v.valor = filtro.substr(igual + 1);
    }
    // The reply repeats each request with the number given to it, which later events quote so the
    // client knows which of its requests matched.
    Json eco = pedido;
    {
      // The counter also feeds the presence marks, so it is read and advanced under the lock.
      std::lock_guard lk(m_);
      v.id = siguienteVigilancia_++;
    }
    eco["id"] = v.id;
    vigiladas.push_back(std::move(eco));
    u.cambios.push_back(std::move(v));
  }

  salir(c, tema);  // a join again replaces the earlier one
  Json estado = Json::object();
  {
    std::lock_guard lk(m_);
    // A member that gives no key gets a random one of 32 hex digits; the extra place in b is for
    // the terminator.
    if (u.clavePresencia.empty()) {
      char b[33];
      std::snprintf(b, sizeof b, "%016llx%016llx", static_cast<unsigned long long>(azar_()),
                    static_cast<unsigned long long>(azar_()));
      u.clavePresencia = b;
    }
    auto& miembrosTema = temas_[{tema, privado}];
    // The snapshot is taken before the newcomer is added and under the same lock, so no difference
    // can slip in between. Members sharing a key are gathered in the same metas list.
    for (const auto& [_, otra] : miembrosTema)
      if (!otra.meta.is_null()) estado[otra.clavePresencia]["metas"].push_back(otra.meta);
    miembrosTema[c.id] = std::move(u);
  }
  c.unidos[tema] = privado;
  c.enviar(respuesta(joinRef, ref, tema, true, Json{{"postgres_changes", vigiladas}}));
  // Sent after the reply to the join. It looks at pres because u has been moved from by now.
  if (booleano(pres, "enabled")) c.enviar(marco(joinRef, nullptr, tema, "presence_state", estado));
}

// Removes one membership and does nothing if the topic was not joined. The member is erased before
// the notice goes out, so it does not hear of its own departure.
void TiempoReal::salir(Conexion& c, const std::string& tema) {
  auto it = c.unidos.find(tema);
  if (it == c.unidos.end()) return;
  const Tema clave{tema, it->second};
  c.unidos.erase(it);
  std::lock_guard lk(m_);
  auto t = temas_.find(clave);
  if (t == temas_.end()) return;
  auto u = t->second.find(c.id);
  if (u == t->second.end()) return;
  Json salidas = Json::object();
  if (!u->second.meta.is_null()) salidas[u->second.clavePresencia]["metas"].push_back(u->second.meta);
  t->second.erase(u);
  if (!salidas.empty()) avisarPresencia(clave, Json::object(), salidas);
  // An empty topic is dropped after the notice, which still looks it up in the map.
  if (t->second.empty()) temas_.erase(t);
}

// Each member has at most one tracked object. Tracking again sends a single difference with the
// old object among the leaves and the new one among the joins. An untrack with nothing tracked
// sends no difference and is still answered ok.
void TiempoReal::presencia(Conexion& c, const Json& ref, const std::string& tema, const Json& carga) {
  const std::string evento = carga.is_object() ? campoTexto(carga, "event") : std::string();
  if (evento != "track" && evento != "untrack")
    return c.enviar(rechazo(nullptr, ref, tema, "evento de presencia desconocido: " + evento));
  const Json datos = evento == "track" ? carga.value("payload", Json::object()) : Json();
  if (evento == "track" && !datos.is_object())
    return c.enviar(rechazo(nullptr, ref, tema, "la presencia debe ser un objeto"));
  const Tema clave{tema, c.unidos[tema]};
  {
    std::lock_guard lk(m_);
    auto& u = temas_[clave][c.id];
    Json entradas = Json::object(), salidas = Json::object();
    if (!u.meta.is_null()) salidas[u.clavePresencia]["metas"].push_back(u.meta);
    u.meta = nullptr;
    if (evento == "track") {
      u.meta = datos;
      // Connection 3 with the counter at 7 gives 3-7. The counter moves on each time, so two
      // tracks get different marks.
      u.meta["phx_ref"] = std::to_string(c.id) + "-" + std::to_string(siguienteVigilancia_++);
      entradas[u.clavePresencia]["metas"].push_back(u.meta);
    }
    if (!entradas.empty() || !salidas.empty()) avisarPresencia(clave, entradas, salidas);
  }
  // Queued after the difference, so a tracking client reads its own join before this reply.
  c.enviar(respuesta(nullptr, ref, tema, true, Json::object()));
}

// The caller must hold m_, as the maps are read here without locking. That is possible because
// enviar only posts. Any member still in the topic is told, including the one that caused the
// change.
void TiempoReal::avisarPresencia(const Tema& tema, const Json& entradas, const Json& salidas) {
  auto mensaje = std::make_shared<const std::string>(
      marco(nullptr, nullptr, tema.first, "presence_diff", Json{{"joins", entradas}, {"leaves", salidas}}));
  auto t = temas_.find(tema);
  if (t == temas_.end()) return;
  for (const auto& [id, _] : t->second) {
    auto it = conexiones_.find(id);
    if (it == conexiones_.end()) continue;
    if (auto c = it->second.lock()) c->enviar(mensaje);
  }
}

void TiempoReal::quitarConexion(std::uint64_t id) {
  std::lock_guard lk(m_);
  // Removed first, so that none of the notices below is addressed to the connection that ended.
  conexiones_.erase(id);
  for (auto t = temas_.begin(); t != temas_.end();) {
    auto u = t->second.find(id);
    if (u != t->second.end()) {
      Json salidas = Json::object();
      if (!u->second.meta.is_null()) salidas[u->second.clavePresencia]["metas"].push_back(u->second.meta);
      t->second.erase(u);
      if (!salidas.empty()) avisarPresencia(t->first, Json::object(), salidas);
    }
    // Erasing gives the next position, so the loop can drop empty topics while walking the map.
    t = t->second.empty() ? temas_.erase(t) : std::next(t);
  }
}

// Works in three steps: finds each row's company, collects under the lock who asked for which
// change, and then, with the lock released, checks the sessions and sends. The calls to portero_
// thus stay outside the lock.
void TiempoReal::publicar(const std::vector<Cambio>& cambios) {
  // Keeps the connection alive and copies what the last step needs, since the member lists may
  // change once the lock is released.
  struct Envio {
    std::shared_ptr<Conexion> conexion;
    std::string token;
    bool abierto;
    std::string datos;
    bool sesion;
    std::string empresa;  // the row's
  };
  std::vector<Envio> envios;
  // Each row's company, found before the service's lock is taken.
  std::vector<std::string> empresas;
  for (const auto& cambio : cambios)
    empresas.push_back(portero_.empresaDeFila(cambio.tabla, cambio.tipo == "DELETE" ? cambio.vieja : cambio.nueva));
  {
    std::lock_guard lk(m_);
    for (const auto& [tema, uniones] : temas_) {
      for (const auto& [id, u] : uniones) {
        if (u.cambios.empty()) continue;
        auto c = conexiones_.count(id) ? conexiones_[id].lock() : nullptr;
        if (!c) continue;
        // Changes are gone through in order for each member, so a client hears them as they were
        // written.
        for (std::size_t k = 0; k < cambios.size(); ++k) {
          const Cambio& cambio = cambios[k];
          // The waiter devices read their orders with the publishable key.
          const bool abierto = cambio.tabla == "comandas_mesero";
          if (!abierto && !u.sesion) continue;
          // A deletion is matched by the row that was removed.
          const Json& fila = cambio.tipo == "DELETE" ? cambio.vieja : cambio.nueva;
          Json ids = Json::array();
          // All of the member's matching requests go into one message, so a change that fits two
          // of them arrives once with two numbers.
          for (const auto& v : u.cambios) {
            if (v.tabla != "*" && v.tabla != cambio.tabla) continue;
            if (v.evento != "*" && v.evento != cambio.tipo) continue;
            if (v.esquema != "*" && v.esquema != "public") continue;
            if (!v.columna.empty()) {
              std::string mal;
              auto consulta = interpretarConsulta({{v.columna, v.valor}}, mal);
              if (!consulta || !cumple(fila, *consulta)) continue;
            }
            ids.push_back(v.id);
          }
          if (ids.empty()) continue;
          Json datos{{"schema", "public"},       {"table", cambio.tabla}, {"commit_timestamp", cambio.marca},
                     {"type", cambio.tipo},      {"columns", Json::array()}, {"errors", nullptr}};
          // A side that is null is left out of the message instead of being sent as null.
          if (!cambio.nueva.is_null()) datos["record"] = cambio.nueva;
          if (!cambio.vieja.is_null()) datos["old_record"] = cambio.vieja;
          envios.push_back({c, u.token, abierto,
                            marco(nullptr, nullptr, tema.first, "postgres_changes", Json{{"ids", ids}, {"data", datos}}),
                            u.sesion, empresas[k]});
        }
      }
    }
  }
  // A session that ended since the join hears nothing more, and a session
  // hears only rows of its own company.
  std::map<std::string, std::optional<std::string>> empresaDe;  // by token
  for (auto& e : envios) {
    if (e.sesion) {
      // The company is looked up once for each token in this call, however many messages are
      // waiting for it.
      auto [it, nueva] = empresaDe.try_emplace(e.token);
      if (nueva) it->second = portero_.empresaDeToken(e.token);
      // An ended session gives no value. An empty company is refused too, or a user without one
      // would match rows that have none. This also applies to sessions listening to
      // comandas_mesero.
      if (!it->second || it->second->empty() || *it->second != e.empresa) continue;
    } else if (!e.abierto) {
      continue;
    }
    e.conexion->enviar(std::move(e.datos));
  }
}

void TiempoReal::cortarTodas() {
  std::vector<std::shared_ptr<Conexion>> todas;
  {
    // Strong pointers are taken under the lock and the sockets cut outside it. The member lists
    // are not touched here: each connection leaves them when its read fails.
    std::lock_guard lk(m_);
    for (auto& [_, w] : conexiones_)
      if (auto c = w.lock()) todas.push_back(std::move(c));
  }
  for (auto& c : todas) c->cortar();
}

// Only empties the lists: it closes no socket and sends no presence notice.
void TiempoReal::olvidar() {
  std::lock_guard lk(m_);
  conexiones_.clear();
  temas_.clear();
}

}  // namespace tarvo::nube_local
