/*
 * Serves a local imitation of a Supabase-style backend from memory: sign-in, REST tables, remote
 * procedures, public storage and static pages. The listener hands each non-preflight request to
 * atender, which logs it, applies any injected fault and passes it to despachar for routing;
 * realtime sockets go to TiempoReal. Tables, tokens, faults and the log share the mutex m_, and
 * helpers such as campoDe, nuevaSesion, tomarFalla and persistir expect the caller to hold it.
 * Methods that change tables or tokens end in persistir, which writes to the data file if one was
 * opened with abrirDatos.
 */
#include "tools/nube_local/nube_local.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>

#include "tools/nube_local/almacen.h"
#include "tools/nube_local/claves_foraneas.h"
#include "tools/nube_local/cors.h"
#include "tools/nube_local/filtros.h"
#include "tools/nube_local/marca.h"
#include "tools/nube_local/incrustados.h"
#include "tools/nube_local/oyente.h"
#include "tools/nube_local/tiempo_real.h"

namespace tarvo::nube_local {

namespace {

// Returns two hex digits per byte, so 16 gives 32 characters. The generator is shared by all
// threads, hence its own mutex, separate from m_.
std::string aleatorioHex(std::size_t bytes) {
  static std::mutex m;
  static std::mt19937_64 gen{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::lock_guard lk(m);
  std::string r;
  for (std::size_t i = 0; i < bytes; ++i) {
    auto b = static_cast<unsigned>(gen() & 0xff);
    r.push_back(hex[b >> 4]);
    r.push_back(hex[b & 0xf]);
  }
  return r;
}

// Columns the cloud's database fills on insert when a row leaves them out:
// a new UUID, or the registration time.
struct ColumnaGenerada {
  const char* tabla;
  const char* columna;
  bool marca;
};
// Tables may appear several times, once per column; `marca` chooses the time over a UUID.
constexpr ColumnaGenerada kColumnasGeneradas[] = {
    {"cierres_caja", "id", false},
    {"cierres_caja", "fecha_registro", true},
    {"cierres_transacciones", "id", false},
    {"delivery_asignaciones_preventivas", "id", false},
    {"ventas_pagos", "id", false}};

void completarGeneradas(const std::string& tabla, Json& fila, const std::string& ahora) {
  for (const auto& g : kColumnasGeneradas) {
    if (tabla != g.tabla) continue;
    const auto it = fila.find(g.columna);
    // A value sent by the caller is kept; an explicit null is filled just like a missing column.
    if (it != fila.end() && !it->is_null()) continue;
    if (g.marca) {
      fila[g.columna] = ahora;
    } else {
      const std::string h = aleatorioHex(16);
      // Digits 12 and 16 of the 32 are skipped and replaced by a fixed `4` and `a`, giving the
      // 8-4-4-4-12 layout with the version and variant of a random UUID.
      fila[g.columna] = h.substr(0, 8) + "-" + h.substr(8, 4) + "-4" + h.substr(13, 3) + "-a" + h.substr(17, 3) + "-" +
                        h.substr(20, 12);
    }
  }
}

std::string minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool empiezaCon(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

// "Range: N-M" with "Range-Unit: items", as the paged reads send it: rows N
// to M, unless the query names its own offset or limit.
std::optional<std::pair<std::size_t, std::size_t>> rangoPedido(const Solicitud& s, Consulta& c) {
  const std::string rango = s.cabecera("Range");
  // Returning nothing makes the caller answer a plain 200 instead of a 206, so a malformed range
  // is ignored, not refused.
  if (rango.empty() || s.cabecera("Range-Unit") != "items") return std::nullopt;
  std::size_t desde = 0, hasta = 0;
  char guion = 0;
  std::istringstream in(rango);
  if (!(in >> desde >> guion >> hasta) || guion != '-' || hasta < desde) return std::nullopt;
  if (!c.desde) c.desde = desde;
  // Both ends are inclusive: `0-999` asks for 1000 rows. This changes the query itself, so it has
  // to run before the query is applied.
  if (!c.limite) c.limite = hasta - desde + 1;
  return std::pair{*c.desde, *c.limite};
}

std::string rangoContenido(const std::pair<std::size_t, std::size_t>& rango, const std::string& cuerpo) {
  const std::size_t n = Json::parse(cuerpo, nullptr, false).size();
  if (n == 0) return "*/*";
  return std::to_string(rango.first) + "-" + std::to_string(rango.first + n - 1) + "/*";
}

// Every key is present, with null for the unused ones, so a client can read the four fields
// without testing for them.
std::string error(std::string_view codigo, std::string_view mensaje) {
  return Json{{"code", codigo}, {"message", mensaje}, {"details", nullptr}, {"hint", nullptr}}.dump();
}

// Two rows clash when they agree on every key column.
bool mismaClave(const Json& a, const Json& b, const std::vector<std::string>& claves) {
  for (const auto& k : claves) {
    auto ia = a.find(k);
    auto ib = b.find(k);
    if (ia == a.end() || ib == b.end() || ia->is_null() || *ia != *ib) return false;
  }
  // A table without keys has no clashes: every row is then a new one.
  return !claves.empty();
}

// The row of `t` that agrees with `fila` on every column of `claves`.
std::optional<std::size_t> buscarPorClave(Tabla& t, const Json& fila, const std::vector<std::string>& claves) {
  std::vector<Json> valores;
  for (const auto& k : claves) valores.push_back(fila.value(k, Json()));
  // The index only narrows the search; mismaClave decides, so extra candidates do no harm.
  for (auto pos : t.candidatas(claves, valores))
    if (mismaClave(t.fila(pos), fila, claves)) return pos;
  return std::nullopt;
}

// An `eq` on the table's own column (not on an embedded one's).
const Condicion* condicionIndexable(const Consulta& c) {
  // Only the first such condition is used; the rest of the query must still be tested on the rows
  // it leads to.
  for (const auto& cond : c.y)
    if (cond.operador == "eq" && cond.columna.find('.') == std::string::npos) return &cond;
  return nullptr;
}

// The positions a filter may keep: through the index of its first
// indexable condition, else every row.
std::vector<std::size_t> posicionesDe(Tabla& t, const Consulta& c) {
  if (const Condicion* cond = condicionIndexable(c)) return t.candidatasTexto(cond->columna, cond->valor);
  // Without an indexable condition this is 0 to size - 1. Being a separate list of numbers, it is
  // not disturbed when rows are replaced during a loop over it.
  std::vector<std::size_t> todas(t.tamano());
  for (std::size_t i = 0; i < todas.size(); ++i) todas[i] = i;
  return todas;
}

std::vector<std::string> columnasDe(const std::string& lista) {
  std::vector<std::string> r;
  std::string actual;
  for (char c : lista) {
    if (c == ',') {
      if (!actual.empty()) r.push_back(actual);
      actual.clear();
    } else if (c != ' ') {
      actual.push_back(c);
    }
  }
  if (!actual.empty()) r.push_back(actual);
  return r;
}

}  // namespace

// Header names are compared without regard to case. The first match wins, and an absent header
// reads the same as one with no value.
std::string Solicitud::cabecera(std::string_view nombre) const {
  std::string buscado = minusculas(std::string(nombre));
  for (const auto& [n, v] : cabeceras)
    if (minusculas(n) == buscado) return v;
  return {};
}

// Does not throw on malformed input: the discarded value it yields is neither object nor array,
// which is what the callers test for.
Json Solicitud::json() const { return Json::parse(cuerpo, nullptr, false); }

// Wires the parts together: the built-in procedures and unique rules first, then the callbacks
// through which the realtime service asks about keys, tokens and companies, and last the listener
// that feeds both. The callbacks capture `this`, so the object must stay at one address for as
// long as they can run.
NubeLocal::NubeLocal(std::string clavePublica)
    : clave_(clavePublica.empty() ? "nl-publica-" + aleatorioHex(16) : std::move(clavePublica)) {
  instalarFuncionesPantallas();
  for (auto& [tabla, indice] : indicesUnicosIniciales()) unicos_[tabla].push_back(std::move(indice));
  Portero portero{clave_,
                  [this](const std::string& token) -> std::optional<std::string> {
                    std::lock_guard lk(m_);
                    auto it = accesos_.find(token);
                    if (it == accesos_.end()) return std::nullopt;
                    return it->second;
                  },
                  [this](const std::string& usuario, const std::string& tema) {
                    // filas takes m_ itself, once per call, so no lock is held here.
                    return admitePorEmpresa(filas("perfiles"), filas("sedes"), usuario, tema);
                  },
                  [this](const std::string& token) -> std::optional<std::string> {
                    std::lock_guard lk(m_);
                    auto it = accesos_.find(token);
                    if (it == accesos_.end()) return std::nullopt;
                    // campoDe reads the tables without locking, so the lock above has to cover
                    // this call.
                    return campoDe("perfiles", it->second, "empresa_id");
                  },
                  [this](const std::string&, const Json& fila) {
                    if (!fila.is_object()) return std::string();
                    const auto texto = [&](const char* columna) {
                      auto c = fila.find(columna);
                      return c != fila.end() && c->is_string() ? c->get<std::string>() : std::string();
                    };
                    // The row's own company settles it before the lock is needed. Otherwise the
                    // branch is looked up, and after that the invoice, by its company and then by
                    // its branch; an empty result means no company was found.
                    if (auto e = texto("empresa_id"); !e.empty()) return e;
                    std::lock_guard lk(m_);
                    if (auto sede = texto("sede_id"); !sede.empty()) return campoDe("sedes", sede, "empresa_id");
                    // A payment is its invoice's, as the cloud's row policy reads it.
                    const std::string factura = texto("factura_id");
                    if (factura.empty()) return std::string();
                    if (auto e = campoDe("ventas_facturas", factura, "empresa_id"); !e.empty()) return e;
                    return campoDe("sedes", campoDe("ventas_facturas", factura, "sede_id"), "empresa_id");
                  }};
  tiempoReal_ = std::make_unique<TiempoReal>(std::move(portero));
  oyente_ = std::make_unique<Oyente>(Oyente::Manejo{
      [this](const Solicitud& s, bool esMejora) {
        // A browser's preflight is not a request of the caller: no log, no fault.
        if (auto previa = respuestaPrevia(s)) return *previa;
        // The request is answered in full before conOrigen adjusts the response, so faulty answers
        // go through it as well.
        Salida r = atender(s, esMejora);
        conOrigen(s, r);
        return r;
      },
      [this](boost::asio::ip::tcp::socket sock, PeticionHttp req) { tiempoReal_->aceptar(std::move(sock), std::move(req)); }});
}

void NubeLocal::instalarFuncionesPantallas() {
  tablas_["pantallas_kds"].claves = {"sede_id", "nombre"};
  tablas_["pantallas_kds_categorias"].claves = {"sede_id", "nombre_pantalla"};
  tablas_["comandas_kds"].claves = {"id"};
  // Replaces the row that agrees on the table's keys, or adds it.
  auto guardar = [this](const std::string& tabla, Json fila) {
    // Search and write share one lock, so two registrations of the same screen cannot both find it
    // absent.
    std::lock_guard lk(m_);
    auto& t = tablas_[tabla];
    if (auto pos = buscarPorClave(t, fila, t.claves)) {
      // A stored id outlives the replacement: a screen that registers again gets a fresh id in its
      // new row, which is overwritten here by the old one.
      if (t.fila(*pos).contains("id")) fila["id"] = t.fila(*pos)["id"];
      t.cambiar(*pos, std::move(fila));
    } else {
      t.agregar(std::move(fila));
    }
    persistir();
  };
  auto texto = [](const Json& p, const char* clave) {
    auto it = p.find(clave);
    return it != p.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  // Captures by value because `guardar` and `texto` are locals of this function and are gone by
  // the time a request arrives.
  rpcs_["registrar_pantalla_kds"] = [=](const Json& p, const Solicitud&) {
    guardar("pantallas_kds", Json{{"id", aleatorioHex(16)},
                                  {"sede_id", texto(p, "p_sede_id")},
                                  {"nombre", texto(p, "p_nombre")},
                                  {"tipo_estacion", texto(p, "p_tipo_estacion")},
                                  {"activa", true},
                                  {"ultima_conexion", ahoraUTC()}});
    return RespuestaRpc{200, Json{{"ok", true}}};
  };
  rpcs_["pos_sincronizar_categorias_pantalla_kds"] = [=](const Json& p, const Solicitud&) {
    guardar("pantallas_kds_categorias", Json{{"sede_id", texto(p, "p_sede_id")},
                                             {"nombre_pantalla", texto(p, "p_nombre_pantalla")},
                                             {"categorias_ids", p.value("p_categorias_ids", Json::array())},
                                             {"categorias_nombres", p.value("p_categorias_nombres", Json::array())}});
    return RespuestaRpc{200, Json{{"ok", true}}};
  };
  rpcs_["pos_enviar_comanda_kds"] = [this](const Json& p, const Solicitud&) {
    // Unlike the screens, an order is not matched with earlier rows: sending the same one twice
    // stores two, each with its own id.
    Json fila = p;
    fila["id"] = aleatorioHex(16);
    fila["recibida_en"] = ahoraUTC();
    std::lock_guard lk(m_);
    tablas_["comandas_kds"].agregar(std::move(fila));
    persistir();
    return RespuestaRpc{200, Json{{"ok", true}}};
  };
}

// An explicit detener followed by destruction runs the sequence twice, so the calls inside it must
// tolerate repetition.
NubeLocal::~NubeLocal() { detener(); }

Resultado<std::uint16_t> NubeLocal::iniciar(std::uint16_t puerto, const std::string& host) {
  host_ = host;
  auto p = oyente_->iniciar(puerto, host);
  // Keeps the port the listener reports, not the one asked for: url() needs the real one when 0
  // was passed to pick a free port. On failure the previous value stays.
  if (p) puerto_ = *p;
  return p;
}

void NubeLocal::detener() {
  oyente_->parar();
  tiempoReal_->olvidar();
  oyente_->liberar();
}

std::string NubeLocal::url() const { return "http://" + host_ + ":" + std::to_string(puerto_); }

// A fault is taken first and its effects are tested in a fixed order: callback, delay, hidden
// execution, cut halfway, cut, fixed status. A fault with only a delay or a callback matches none
// of the returns and goes on to a normal answer.
Salida NubeLocal::atender(const Solicitud& s, bool esMejora) {
  Falla f;
  bool conFalla = false;
  {
    // The draw and the log under one lock: the log's order is the draw's.
    std::lock_guard lk(m_);
    std::string nombre;
    conFalla = tomarFalla(s, f, nombre);
    registro_.push_back(s);
    registro_.back().falla = std::move(nombre);
  }
  // Runs after m_ is released, as does the sleep below, so a slow route does not hold up the
  // others.
  if (conFalla && f.alLlegar) f.alLlegar();
  if (conFalla && f.demora.count() > 0) std::this_thread::sleep_for(f.demora);
  // Answered but not acknowledged: the route runs and keeps what it wrote.
  if (conFalla && f.tragarRespuesta) (void)despachar(s);
  if (conFalla && f.cortarAMitad) return Salida{.cortarAMitad = true};
  if (conFalla && (f.cortarConexion || f.tragarRespuesta)) return Salida{.cortar = true};
  if (conFalla && f.estado != 0) return Salida{.estado = f.estado, .cuerpo = f.cuerpo};
  // The realtime route is tested after the faults, so a cut also works on a connection attempt. A
  // refusal from revisar is sent as an ordinary answer; otherwise the listener is told to upgrade.
  if (s.ruta == TiempoReal::kRuta) {
    if (auto no = tiempoReal_->revisar(s, esMejora)) return *no;
    return Salida{.mejorar = true};
  }
  Respuesta r = despachar(s);
  return Salida{.estado = r.estado, .cuerpo = std::move(r.cuerpo), .tipo = std::move(r.tipo), .cabeceras = std::move(r.cabeceras)};
}

// Looks for a registered fault first, in the order they were added, and turns to the random plan
// only if none applies. The caller must hold m_, because counters and list are changed here.
bool NubeLocal::tomarFalla(const Solicitud& s, Falla& f, std::string& nombre) {
  const std::string& metodo = s.metodo;
  const std::string& ruta = s.ruta;
  for (auto it = fallas_.begin(); it != fallas_.end(); ++it) {
    const auto& [m, r] = it->first;
    if ((m.empty() || m == metodo) && r == ruta) {
      // Skipped without using up one of its `veces`, so it waits for a request on a reused
      // connection.
      if (it->second.soloReusada && !s.conexionReusada) continue;
      f = it->second;
      // A count of 0 is not decremented, so such a fault stays until quitarFallas. With 2, the
      // second use brings it to 0 and erases it; `f` was copied beforehand because the erase
      // invalidates `it`.
      if (it->second.veces > 0 && --it->second.veces == 0) fallas_.erase(it);
      // Gives the log one name even when several effects are set: the first that applies in this
      // order.
      nombre = f.soloReusada       ? "reusada"
               : f.tragarRespuesta ? "tragar"
               : f.cortarAMitad    ? "a_mitad"
               : f.cortarConexion ? "corte"
               : f.estado != 0    ? std::to_string(f.estado)
               : f.demora.count() > 0 ? "demora"
                                      : "";
      return true;
    }
  }
  if (!sorteo_) return false;
  const ClaseFalla c = sorteo_->sortear(metodo, ruta);
  // The draw has already been made, so a `reusada` drawn for a new connection is used up with no
  // effect.
  if (c == ClaseFalla::ninguna || (c == ClaseFalla::reusada && !s.conexionReusada)) return false;
  nombre = nombreFalla(c);
  f = fallaPlanificada(c);
  return true;
}

Falla NubeLocal::fallaPlanificada(ClaseFalla c) {
  switch (c) {
    case ClaseFalla::error5xx: return Falla{.estado = 503, .cuerpo = error("PGRST503", "falla planificada")};
    // A planned delay ends in a cut connection, so the caller gets no answer at all, unlike a
    // delay set with fallar alone.
    case ClaseFalla::demora: return Falla{.demora = sorteo_->demora(), .cortarConexion = true};
    case ClaseFalla::corte: return Falla{.cortarConexion = true};
    case ClaseFalla::tragar: return Falla{.tragarRespuesta = true};
    // tomarFalla has already checked that the connection is reused; the flag is carried along with
    // the fault. Like `tragar`, the request is executed and its answer withheld.
    case ClaseFalla::reusada: return Falla{.tragarRespuesta = true, .soloReusada = true};
    case ClaseFalla::sesionVencida:
      // What an expired session is answered; the token itself stays live,
      // since a real one never dies seconds after its renewal and the till
      // hands out a token renewed in the last 5 s again.
      return Falla{.estado = 401, .cuerpo = error("PGRST301", "JWT expired")};
    case ClaseFalla::ninguna: break;
  }
  return {};
}

// Chooses the handler by path. Sign-in checks the key itself, public storage and pages need none,
// and everything under the REST prefix passes autorizar first.
NubeLocal::Respuesta NubeLocal::despachar(const Solicitud& s) {
  static constexpr std::string_view kRpc = "/rest/v1/rpc/";
  static constexpr std::string_view kRest = "/rest/v1/";
  static constexpr std::string_view kPublico = "/storage/v1/object/public/";
  if (s.ruta == "/auth/v1/token") return token(s);
  if (empiezaCon(s.ruta, kPublico) && (s.metodo == "GET" || s.metodo == "HEAD"))
    return almacenamiento(s.ruta.substr(kPublico.size()));
  if (empiezaCon(s.ruta, kRest)) {
    if (auto no = autorizar(s)) return *no;
    // The procedure prefix begins with the REST prefix, so it has to be tested before the rest is
    // read as a table name.
    if (empiezaCon(s.ruta, kRpc)) {
      if (s.metodo != "POST") return {405, error("PGRST117", "Unsupported HTTP method")};
      return rpc(s, s.ruta.substr(kRpc.size()));
    }
    std::string tabla = s.ruta.substr(kRest.size());
    // An empty name or one with a further slash is not a table; it falls through to the pages and
    // then to the 404.
    if (!tabla.empty() && tabla.find('/') == std::string::npos) return rest(s, tabla);
  }
  if (s.metodo == "GET" || s.metodo == "HEAD") {
    std::lock_guard lk(m_);
    if (auto it = paginas_.find(s.ruta); it != paginas_.end()) return {200, it->second.datos, it->second.tipo};
  }
  return {404, error("PGRST000", "ruta desconocida: " + s.ruta)};
}

// Returns nothing when the request may go on, otherwise the refusal. The public key is needed in
// `apikey` in all cases; a bearer token is optional and may be that same key.
std::optional<NubeLocal::Respuesta> NubeLocal::autorizar(const Solicitud& s) {
  if (s.cabecera("apikey") != clave_) return Respuesta{401, error("PGRST301", "Invalid API key")};
  std::string auth = s.cabecera("Authorization");
  if (auth.empty()) return std::nullopt;
  if (!empiezaCon(auth, "Bearer ")) return Respuesta{401, error("PGRST301", "Authorization mal formada")};
  std::string t = auth.substr(7);
  if (t == clave_) return std::nullopt;
  std::lock_guard lk(m_);
  // Expired tokens have been taken out of accesos_, so testing this set first is what makes the
  // answer say expired and not invalid.
  if (vencidos_.count(t)) return Respuesta{401, error("PGRST301", "JWT expired")};
  if (!accesos_.count(t)) return Respuesta{401, error("PGRST301", "JWT inválido")};
  return std::nullopt;
}

// Handles one table request under a single hold of m_, from looking up the table to saving it, so
// other requests see all of a write or none of it. Reads return early; writes finish through
// `hecho`, which saves first and then queues the realtime changes.
NubeLocal::Respuesta NubeLocal::rest(const Solicitud& s, const std::string& tabla) {
  Parametros params = parametrosDeConsulta(s.consulta);
  std::string mal;
  auto consulta = interpretarConsulta(params, mal);
  if (!consulta) return {400, error("PGRST100", mal)};
  const std::string prefer = s.cabecera("Prefer");
  const bool representacion = prefer.find("return=representation") != std::string::npos;
  // Profiles carry each user's company and role: the row policy lets no
  // caller without a session write them.
  if (tabla == "perfiles" && s.metodo != "GET" && s.metodo != "HEAD") {
    const std::string auth = s.cabecera("Authorization");
    // Cutting 7 characters is valid because autorizar has already refused a non-empty header that
    // does not start with `Bearer `.
    if (auth.empty() || auth.substr(7) == clave_)
      return {401, error("42501", "new row violates row-level security policy for table \"perfiles\"")};
  }

  // The writes reach the realtime joins once the tables' lock is released.
  struct Avisos {
    TiempoReal& tr;
    std::vector<Cambio> cambios;
    ~Avisos() {
      if (!cambios.empty()) tr.publicar(cambios);
    }
  } avisos{*tiempoReal_, {}};
  // Declared after `avisos` on purpose: locals are destroyed in reverse order, so m_ is released
  // before the destructor publishes. Swapping the two would publish with m_ held, while the
  // realtime callbacks lock it themselves.
  std::lock_guard lk(m_);
  auto it = tablas_.find(tabla);
  if (it == tablas_.end()) return {404, error("42P01", "relation \"public." + tabla + "\" does not exist")};
  Tabla& t = it->second;
  // The parent rows a written row names, looked up under the same lock.
  auto existe = [&](const std::string& referida, const std::string& columna, const Json& valor) {
    // A parent table that does not exist counts as having no matching row, so the reference is
    // refused.
    auto r = tablas_.find(referida);
    if (r == tablas_.end()) return false;
    for (auto pos : r->second.candidatas({columna}, {valor}))
      if (r->second.fila(pos).value(columna, Json()) == valor) return true;
    return false;
  };
  auto refusarForanea = [](const ClaveForanea& c, const Json& fila) {
    return Respuesta{409, errorForaneo(c, fila.value(c.columna, Json())).dump()};
  };
  // Answered only once the data file has it.
  auto hecho = [&](Respuesta r, std::vector<Cambio> cambios) {
    // If saving fails, the prepared response is dropped for a 500 and `cambios` is not handed
    // over, so nothing is published.
    if (!persistir()) return Respuesta{500, error("XX000", "no se pudo guardar en el archivo de datos")};
    avisos.cambios = std::move(cambios);
    return r;
  };

  if (s.metodo == "GET") {
    // Static because filasDe returns a reference, which must outlive the call.
    static const std::vector<Json> ninguna;
    auto filasDe = [&](const std::string& otra) -> const std::vector<Json>& {
      auto o = tablas_.find(otra);
      return o == tablas_.end() ? ninguna : o->second.filas();
    };
    // A look-up by an indexed column reads only the rows it may keep.
    std::vector<Json> elegidas;
    // Copies rows only when an index can narrow them; otherwise the table's own list is used
    // without copying.
    const bool acotada = condicionIndexable(*consulta) != nullptr;
    if (acotada)
      for (auto pos : posicionesDe(t, *consulta)) elegidas.push_back(t.fila(pos));
    const std::vector<Json>& base = acotada ? elegidas : t.filas();
    std::string malIncrustado;
    auto ampliadas = incrustar(tabla, base, *consulta, filasDe, malIncrustado);
    if (!malIncrustado.empty()) return {400, error("PGRST200", malIncrustado)};
    // Must come before aplicarTexto, since it writes the offset and limit into the query, and
    // after incrustar, so that the page is cut from rows already joined.
    auto rango = rangoPedido(s, *consulta);
    std::string cuerpo = aplicarTexto(ampliadas ? *ampliadas : base, *consulta);
    if (!rango) return {200, std::move(cuerpo)};
    Respuesta r{206, std::move(cuerpo)};
    // Reads r.cuerpo because `cuerpo` was moved from on the line before.
    r.cabeceras.emplace_back("Content-Range", rangoContenido(*rango, r.cuerpo));
    return r;
  }
  // Taken once, so rows and realtime changes of one request share the same time.
  const std::string ahora = ahoraUTC();
  auto marcar = [&](Json& f) {
    if (t.conMarca() || f.contains("updated_at")) f["updated_at"] = ahora;
  };

  if (s.metodo == "POST") {
    Json cuerpo = s.json();
    // A single object is treated as a list of one, so the code below has one shape to handle.
    if (cuerpo.is_object()) cuerpo = Json::array({cuerpo});
    if (!cuerpo.is_array() || !std::all_of(cuerpo.begin(), cuerpo.end(), [](const Json& f) { return f.is_object(); }))
      return {400, error("PGRST102", "cuerpo JSON inválido")};
    // `on_conflict` replaces the table's keys for this request only, both when looking for the row
    // to merge with and when excusing a row from the unique rules.
    std::vector<std::string> claves = t.claves;
    for (const auto& [clave, valor] : params)
      if (clave == "on_conflict" && !valor.empty()) claves = columnasDe(valor);
    const bool fusionar = prefer.find("resolution=merge-duplicates") != std::string::npos;
    const bool ignorar = prefer.find("resolution=ignore-duplicates") != std::string::npos;
    // All or nothing, as one statement would be: every row is weighed
    // against the table and the rows before it, then all are written.
    std::map<std::size_t, Json> cambiadas;  // by position, their new value
    std::vector<Json> nuevas;
    struct Escrita {
      bool nueva;
      std::size_t i;  // a position in the table, or in `nuevas`
      Json antes;
    };
    std::vector<Escrita> escritas;
    const auto& unicos = unicos_[tabla];
    // Reads a row as it will be after the earlier rows of this request, so later ones are weighed
    // against pending values.
    auto actual = [&](std::size_t pos) -> const Json& {
      auto c = cambiadas.find(pos);
      return c == cambiadas.end() ? t.fila(pos) : c->second;
    };
    // The pointers lead into the table, `cambiadas` or `nuevas`, so they are good only until one
    // of these changes; violacionUnica is done with them before that.
    auto candidatas = [&](const IndiceUnico& i, const Json& fila) {
      std::vector<Json> valores;
      for (const auto& c : i.columnas) valores.push_back(fila.value(c, Json()));
      std::vector<const Json*> r;
      for (auto pos : t.candidatas(i.columnas, valores)) r.push_back(&actual(pos));
      for (const auto& n : nuevas) r.push_back(&n);
      return r;
    };
    for (const auto& recibida : cuerpo) {
      Json nueva = recibida;
      // Runs before the checks, so that generated ids take part in the key search below.
      completarGeneradas(tabla, nueva, ahora);
      if (const auto* f = violacionForanea(tabla, nueva, existe)) return refusarForanea(*f, nueva);
      if (auto indice = violacionUnica(unicos, candidatas, nueva, claves); !indice.empty())
        return {409, error("23505", "duplicate key value violates unique constraint \"" + indice + "\"")};
      auto enTabla = buscarPorClave(t, nueva, claves);
      auto enNuevas = std::find_if(nuevas.begin(), nuevas.end(), [&](const Json& f) { return mismaClave(f, nueva, claves); });
      if (!enTabla && enNuevas == nuevas.end()) {
        marcar(nueva);
        nuevas.push_back(std::move(nueva));
        escritas.push_back({true, nuevas.size() - 1, nullptr});
      } else if (fusionar) {
        // try_emplace copies the stored row only the first time; a second row with the same key
        // merges on top of the first one's result.
        Json& destino = enTabla ? cambiadas.try_emplace(*enTabla, t.fila(*enTabla)).first->second : *enNuevas;
        // The state before this merge, which the realtime change carries as the old row.
        Json antes = destino;
        destino.update(nueva);
        marcar(destino);
        escritas.push_back(enTabla ? Escrita{false, *enTabla, std::move(antes)}
                                   : Escrita{true, static_cast<std::size_t>(enNuevas - nuevas.begin()), nullptr});
      } else if (!ignorar) {
        return {409, error("23505", "duplicate key value violates unique constraint \"" + tabla + "_pkey\"")};
      }
    }
    // First change to the table in this branch: the refusals above return with it untouched.
    for (auto& [pos, fila] : cambiadas) t.cambiar(pos, fila);
    std::vector<std::size_t> posNuevas;
    // Entry k holds the table position given to nuevas[k], which is how an Escrita with `nueva`
    // set finds its row after the move.
    for (auto& n : nuevas) posNuevas.push_back(t.agregar(std::move(n)));
    Json cuerpoEscritas = Json::array();
    std::vector<Cambio> cambios;
    for (auto& e : escritas) {
      const Json& fila = t.fila(e.nueva ? posNuevas[e.i] : e.i);
      cuerpoEscritas.push_back(fila);
      if (e.nueva)
        cambios.push_back({tabla, "INSERT", fila, nullptr, ahora});
      else
        cambios.push_back({tabla, "UPDATE", fila, std::move(e.antes), ahora});
    }
    return hecho(representacion ? Respuesta{201, cuerpoEscritas.dump()} : Respuesta{201, ""}, std::move(cambios));
  }

  if (s.metodo == "PATCH" || s.metodo == "DELETE") {
    // A deletion uses an empty object so that it can share the checks below; a PATCH body that
    // does not parse fails the object test.
    Json cambios = s.metodo == "PATCH" ? s.json() : Json::object();
    if (!cambios.is_object()) return {400, error("PGRST102", "cuerpo JSON inválido")};
    if (const auto* f = violacionForanea(tabla, cambios, existe)) return refusarForanea(*f, cambios);
    Json tocadas = Json::array();
    std::vector<Cambio> avisar;
    std::vector<std::size_t> quitar;
    for (auto pos : posicionesDe(t, *consulta)) {
      // Repeats the whole filter, since the index may have brought in rows that fail its other
      // conditions.
      if (!cumple(t.fila(pos), *consulta)) continue;
      if (s.metodo == "PATCH") {
        Json f = t.fila(pos);
        // Copied before the update, because the realtime change needs the row from both before and
        // after.
        Json antes = f;
        f.update(cambios);
        marcar(f);
        tocadas.push_back(f);
        avisar.push_back({tabla, "UPDATE", f, std::move(antes), ahora});
        t.cambiar(pos, std::move(f));
      } else {
        tocadas.push_back(t.fila(pos));
        avisar.push_back({tabla, "DELETE", nullptr, t.fila(pos), ahora});
        // Removal waits until the loop has ended, so the positions still to be visited keep
        // meaning the same rows.
        quitar.push_back(pos);
      }
    }
    t.quitar(std::move(quitar));
    return hecho(representacion ? Respuesta{200, tocadas.dump()} : Respuesta{204, ""}, std::move(avisar));
  }
  return {405, error("PGRST117", "Unsupported HTTP method")};
}

NubeLocal::Respuesta NubeLocal::rpc(const Solicitud& s, const std::string& nombre) {
  ManejadorRpc manejador;
  {
    std::lock_guard lk(m_);
    // Copies the handler, so registering another under the same name during the call does not pull
    // it away.
    if (auto it = rpcs_.find(nombre); it != rpcs_.end()) manejador = it->second;
  }
  if (!manejador) return {404, error("PGRST202", "Could not find the function public." + nombre)};
  // An empty body stands for a call without parameters, whereas a body that is not an object is
  // refused.
  Json params = s.cuerpo.empty() ? Json::object() : s.json();
  if (!params.is_object()) return {400, error("PGRST102", "cuerpo JSON inválido")};
  // Outside the lock: handlers may read and write the tables.
  RespuestaRpc r = manejador(params, s);
  return {r.estado, r.cuerpo.dump()};
}

// Creates an access and a refresh token and notes both for the data file. The caller must hold m_
// and call persistir afterwards, since nothing is saved here.
Json NubeLocal::nuevaSesion(const std::string& usuarioId, const std::string& correo) {
  // Shaped as the cloud's tokens (three parts at "."), still known only by the table.
  std::string acceso = "nl-acceso-" + aleatorioHex(16) + "." + aleatorioHex(8) + "." + aleatorioHex(8);
  std::string refresco = "nl-refresco-" + aleatorioHex(16);
  accesos_[acceso] = usuarioId;
  refrescos_[refresco] = usuarioId;
  anotarToken(acceso, "acceso", usuarioId);
  anotarToken(refresco, "refresco", usuarioId);
  return Json{{"access_token", acceso},
              {"token_type", "bearer"},
              {"expires_in", 3600},
              {"refresh_token", refresco},
              {"user", {{"id", usuarioId}, {"email", correo}}}};
}

// Handles sign-in by password and by refresh token. It checks the key on its own because this path
// does not go through autorizar.
NubeLocal::Respuesta NubeLocal::token(const Solicitud& s) {
  auto invalido = [](std::string_view descripcion) {
    return Respuesta{400, Json{{"error", "invalid_grant"}, {"error_description", descripcion}}.dump()};
  };
  if (s.cabecera("apikey") != clave_) return {401, Json{{"message", "Invalid API key"}}.dump()};
  if (s.metodo != "POST") return {405, ""};
  Json cuerpo = s.json();
  if (!cuerpo.is_object()) return {400, Json{{"error", "invalid_request"}}.dump()};
  std::string grant;
  for (const auto& [clave, valor] : parametrosDeConsulta(s.consulta))
    if (clave == "grant_type") grant = valor;
  std::lock_guard lk(m_);
  if (grant == "password") {
    // Lowercased to match agregarUsuario, which stores addresses that way.
    std::string correo = minusculas(cuerpo.value("email", ""));
    auto it = usuarios_.find(correo);
    if (it == usuarios_.end() || it->second.contrasena != cuerpo.value("password", ""))
      return invalido("Invalid login credentials");
    Json sesion = nuevaSesion(it->second.id, correo);
    persistir();
    return {200, sesion.dump()};
  }
  if (grant == "refresh_token") {
    auto it = refrescos_.find(cuerpo.value("refresh_token", ""));
    if (it == refrescos_.end()) return invalido("Invalid Refresh Token: Refresh Token Not Found");
    std::string id = it->second;
    // Comes before the erase, like the copy of the id above, because both read through `it`.
    anotarToken(it->first, "", "");
    refrescos_.erase(it);  // each refresh token serves once
    std::string correo;
    // Users are indexed by address, so finding one by id takes a scan. If no user has the id, the
    // session is still issued, with an empty address.
    for (const auto& [c, u] : usuarios_)
      if (u.id == id) correo = c;
    Json sesion = nuevaSesion(id, correo);
    persistir();
    return {200, sesion.dump()};
  }
  return {400, Json{{"error", "unsupported_grant_type"}}.dump()};
}

NubeLocal::Respuesta NubeLocal::almacenamiento(const std::string& ruta) {
  std::lock_guard lk(m_);
  // Keys have the form `bucket/nombre`, as ponerObjeto builds them, and the path after the public
  // prefix has the same shape.
  auto it = objetos_.find(ruta);
  if (it == objetos_.end())
    return {404, Json{{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}}.dump()};
  return {200, it->second.datos, it->second.tipo};
}

// For a table that already exists this replaces the keys and keeps the rows.
void NubeLocal::crearTabla(const std::string& tabla, std::vector<std::string> claves) {
  std::lock_guard lk(m_);
  auto& t = tablas_[tabla];
  t.claves = std::move(claves);
  t.tocar();
  persistir();
}

// Adds rows as they are: none of the key, unique, foreign or generated-column handling of a POST
// applies, and no realtime change is published. A missing table is created without keys.
void NubeLocal::insertar(const std::string& tabla, const Json& filaOFilas) {
  std::lock_guard lk(m_);
  auto [it, nueva] = tablas_.try_emplace(tabla);
  if (nueva) it->second.tocar();
  if (filaOFilas.is_array()) {
    for (const auto& f : filaOFilas) it->second.agregar(f);
  } else {
    it->second.agregar(filaOFilas);
  }
  persistir();
}

void NubeLocal::editar(const std::vector<std::string>& tablas,
                       const std::function<void(std::vector<std::vector<Json>*>&)>& f) {
  std::lock_guard lk(m_);
  std::vector<std::vector<Json>> copias;
  // The pointers given to `f` lead into this vector, so they are collected only once it is
  // complete.
  copias.reserve(tablas.size());
  for (const auto& t : tablas) copias.push_back(tablas_[t].filas());
  std::vector<std::vector<Json>*> filas;
  for (auto& c : copias) filas.push_back(&c);
  f(filas);
  // Only tables whose rows differ are replaced, so an untouched one is not marked as changed. `f`
  // works on copies while m_ is held.
  for (std::size_t i = 0; i < tablas.size(); ++i)
    if (copias[i] != tablas_[tablas[i]].filas()) tablas_[tablas[i]].reemplazar(std::move(copias[i]));
  persistir();
}

// Gives `f` the tables themselves instead of copies, creating those that do not exist, and holds
// m_ while it runs.
void NubeLocal::editarTablas(const std::vector<std::string>& tablas, const std::function<void(std::vector<Tabla*>&)>& f) {
  std::lock_guard lk(m_);
  std::vector<Tabla*> t;
  for (const auto& n : tablas) t.push_back(&tablas_[n]);
  f(t);
  persistir();
}

bool NubeLocal::credencialValida(const std::string& token) const {
  if (token == clave_) return true;
  std::lock_guard lk(m_);
  return !vencidos_.count(token) && accesos_.count(token);
}

// Returns a copy, so the caller can read it after the lock is gone; later writes do not show in
// it.
std::vector<Json> NubeLocal::filas(const std::string& tabla) const {
  std::lock_guard lk(m_);
  auto it = tablas_.find(tabla);
  return it == tablas_.end() ? std::vector<Json>{} : it->second.filas();
}

// Merges into the first row with this id and stops. Neither `updated_at` nor the realtime joins
// are touched here, unlike in a PATCH.
bool NubeLocal::actualizar(const std::string& tabla, const std::string& id, const Json& cambios) {
  std::lock_guard lk(m_);
  auto it = tablas_.find(tabla);
  if (it == tablas_.end()) return false;
  for (auto pos : it->second.candidatas({"id"}, {Json(id)}))
    if (it->second.fila(pos).value("id", Json()) == id) {
      Json f = it->second.fila(pos);
      f.update(cambios);
      it->second.cambiar(pos, std::move(f));
      persistir();
      return true;
    }
  return false;
}

// Changes all rows the predicate accepts and returns how many. The parameter hides the filter
// function of the same name inside this body.
std::size_t NubeLocal::actualizar(const std::string& tabla, const std::function<bool(const Json&)>& cumple,
                                  const Json& cambios) {
  std::lock_guard lk(m_);
  auto it = tablas_.find(tabla);
  if (it == tablas_.end()) return 0;
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < it->second.tamano(); ++pos)
    if (cumple(it->second.fila(pos))) {
      Json f = it->second.fila(pos);
      f.update(cambios);
      it->second.cambiar(pos, std::move(f));
      ++n;
    }
  persistir();
  return n;
}

// Adding an address again, in whatever case, replaces its password and id. Users are not written
// to the data file here.
void NubeLocal::agregarUsuario(const std::string& correo, const std::string& contrasena, const std::string& id) {
  std::lock_guard lk(m_);
  usuarios_[minusculas(correo)] = Usuario{contrasena, id};
}

Sesion NubeLocal::emitirSesion(const std::string& usuarioId) {
  std::lock_guard lk(m_);
  Json s = nuevaSesion(usuarioId, "");
  persistir();
  // The index operators convert JSON to strings; the session carries no address because only the
  // id is known.
  return Sesion{s["access_token"], s["refresh_token"], usuarioId};
}

std::optional<std::string> NubeLocal::usuarioDeToken(const std::string& accessToken) const {
  std::lock_guard lk(m_);
  auto it = accesos_.find(accessToken);
  if (it == accesos_.end()) return std::nullopt;
  return it->second;
}

// Moves the token from the live to the expired set, which autorizar answers differently from an
// unknown one. A token that was not live is marked as expired too.
void NubeLocal::expirarToken(const std::string& accessToken) {
  std::lock_guard lk(m_);
  accesos_.erase(accessToken);
  vencidos_.insert(accessToken);
  anotarToken(accessToken, "vencido", "");
  persistir();
}

// Affects access tokens only; refresh tokens stay usable, so a client can renew its session.
void NubeLocal::expirarTokens() {
  std::lock_guard lk(m_);
  for (const auto& [t, _] : accesos_) {
    vencidos_.insert(t);
    anotarToken(t, "vencido", "");
  }
  accesos_.clear();
  persistir();
}

// Returns the text of one column of the row with this id, or an empty string if table, row or
// column is missing or the value is not text. It takes no lock: callers hold m_.
std::string NubeLocal::campoDe(const std::string& tabla, const std::string& id, const char* columna) {
  auto t = tablas_.find(tabla);
  if (t == tablas_.end()) return {};
  for (auto pos : t->second.candidatas({"id"}, {Json(id)})) {
    const Json& f = t->second.fila(pos);
    if (f.value("id", Json()) == id) {
      auto c = f.find(columna);
      return c != f.end() && c->is_string() ? c->get<std::string>() : std::string();
    }
  }
  return {};
}

void NubeLocal::anotarToken(const std::string& token, const std::string& tipo, const std::string& usuario) {
  // Without a data file nothing is noted, so the list does not grow; abrirDatos gathers the
  // existing tokens when a file is opened later.
  if (almacen_) tokensCambiados_.push_back({token, tipo, usuario});
}

bool NubeLocal::persistir() {
  if (!almacen_) {
    // Without a data file the recorded changes are taken and dropped, so they do not pile up over
    // a long run.
    for (auto& [_, t] : tablas_)
      if (t.conCambios()) (void)t.tomarCambios();
    return true;
  }
  auto r = almacen_->guardar(tablas_, tokensCambiados_);
  tokensCambiados_.clear();
  if (!r) std::fprintf(stderr, "nube local: %s\n", r.error().mensaje.c_str());
  return r.has_value();
}

// Attaches a data file and returns whether it already held data. A file with data is loaded into
// memory; an empty one receives what is in memory. Call it after creating the tables and before
// seeding, as loaded tables replace those of the same name.
Resultado<bool> NubeLocal::abrirDatos(const std::string& ruta) {
  auto a = Almacen::abrir(ruta);
  if (!a) return fallo(a.error());
  std::lock_guard lk(m_);
  const bool conDatos = !(*a)->vacio();
  if (conDatos) {
    auto tablas = (*a)->tablas();
    if (!tablas) return fallo(tablas.error());
    // Tables and tokens are both read before anything is assigned, so a failed read leaves memory
    // as it was.
    auto tokens = (*a)->tokens();
    if (!tokens) return fallo(tokens.error());
    for (auto& [nombre, t] : *tablas) tablas_[nombre] = std::move(t);
    for (const auto& k : *tokens) {
      if (k.tipo == "acceso") accesos_[k.token] = k.usuario;
      if (k.tipo == "refresco") refrescos_[k.token] = k.usuario;
      if (k.tipo == "vencido") vencidos_.insert(k.token);
    }
    // Loaded rows are already in the file, so their change marks are cleared before persistir runs
    // below.
    for (auto& [_, t] : tablas_)
      if (t.conCambios()) (void)t.tomarCambios();
  } else {
    for (auto& [_, t] : tablas_) t.tocar();
    // These tokens were issued before there was a file to note them for, so they are listed now.
    for (const auto& [k, u] : accesos_) tokensCambiados_.push_back({k, "acceso", u});
    for (const auto& [k, u] : refrescos_) tokensCambiados_.push_back({k, "refresco", u});
    for (const auto& k : vencidos_) tokensCambiados_.push_back({k, "vencido", ""});
  }
  // Set before saving, because persistir writes nothing while almacen_ is empty.
  almacen_ = std::move(*a);
  if (!persistir()) return fallo("no se pudo escribir el archivo de datos " + ruta);
  return conDatos;
}

void NubeLocal::registrarRpc(const std::string& nombre, ManejadorRpc manejador) {
  std::lock_guard lk(m_);
  rpcs_[nombre] = std::move(manejador);
}

void NubeLocal::ponerObjeto(const std::string& bucket, const std::string& nombre, std::string datos, std::string tipo) {
  std::lock_guard lk(m_);
  objetos_[bucket + "/" + nombre] = Objeto{std::move(datos), std::move(tipo)};
}

void NubeLocal::ponerPagina(const std::string& ruta, std::string datos, std::string tipo) {
  std::lock_guard lk(m_);
  paginas_[ruta] = Objeto{std::move(datos), std::move(tipo)};
}

void NubeLocal::fallar(const std::string& metodo, const std::string& ruta, Falla f) {
  // A cut on the realtime route also drops the sockets already open.
  const bool cortarTiempoReal = ruta == TiempoReal::kRuta && f.cortarConexion;
  {
    std::lock_guard lk(m_);
    // Added at the end, so an earlier fault for the same route is used up first.
    fallas_.emplace_back(std::make_pair(metodo, ruta), std::move(f));
  }
  // Runs after the lock is released, since the realtime callbacks take m_ themselves.
  if (cortarTiempoReal) tiempoReal_->cortarTodas();
}

void NubeLocal::quitarFallas() {
  std::lock_guard lk(m_);
  fallas_.clear();
  // Drops the random plan as well, so requests are answered normally afterwards.
  sorteo_.reset();
}

void NubeLocal::planificarFallas(PlanFallas plan) {
  std::lock_guard lk(m_);
  sorteo_.emplace(std::move(plan));
}

std::vector<Solicitud> NubeLocal::solicitudes() const {
  std::lock_guard lk(m_);
  return registro_;
}

// An empty `metodo` matches any method, while the route must be equal in full. The order is that
// of arrival in the log, and requests that met a fault are included.
std::vector<Solicitud> NubeLocal::solicitudes(const std::string& metodo, const std::string& ruta) const {
  std::lock_guard lk(m_);
  std::vector<Solicitud> r;
  for (const auto& s : registro_)
    if ((metodo.empty() || s.metodo == metodo) && s.ruta == ruta) r.push_back(s);
  return r;
}

void NubeLocal::limpiarSolicitudes() {
  std::lock_guard lk(m_);
  registro_.clear();
}

}  // namespace tarvo::nube_local
