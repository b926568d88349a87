#pragma once
// A stand-in for the hosted cloud, on a loopback port: tables (in memory, or
// in a data file of their own) under
// /rest/v1/<tabla>, functions under /rest/v1/rpc/<nombre> that tests
// register, password and refresh-token sign-in under /auth/v1/token, public
// objects under /storage/v1/object/public/. It records every request and can
// be told to fail route by route. The kitchen display functions answer by
// default; a test may register its own over them. A test and demo tool, not the product.
//
// REST and RPC requests need `apikey` with the publishable key; their bearer
// is the key itself (no session) or a live access token. An expired or
// unknown token is answered 401. The realtime channels share the port
// (tiempo_real.h).
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/resultado.h"
#include "tools/nube_local/indices_unicos.h"
#include "tools/nube_local/plan_fallas.h"
#include "tools/nube_local/tabla.h"

namespace tarvo::nube_local {

class Almacen;
class Oyente;
class TiempoReal;
struct Salida;
struct TokenGuardado;

using Json = nlohmann::json;

struct Solicitud {
  std::string metodo;
  std::string ruta;      // decoded path, without the query
  std::string consulta;  // the query exactly as sent, without "?"
  std::vector<std::pair<std::string, std::string>> cabeceras;
  std::string cuerpo;
  int puertoRemoto = -1;  // tells connections apart
  bool conexionReusada = false;  // an earlier request came on the same connection
  std::string falla;      // the fault it got, as the log names it ("" for none)

  std::string cabecera(std::string_view nombre) const;  // "" when absent; any case
  Json json() const;                                    // the body, or null
};

struct RespuestaRpc {
  int estado = 200;
  Json cuerpo;  // null is sent as "null"
};

using ManejadorRpc = std::function<RespuestaRpc(const Json& parametros, const Solicitud&)>;

// What a route does instead of its normal answer, for the next `veces`
// requests (-1: until removed). The delay comes first; then either the
// connection is dropped, or `estado` (if not 0) is answered with `cuerpo`,
// or the route answers normally, late. `alLlegar`, when set, runs first,
// as the request arrives: a test acts there while the caller waits.
struct Falla {
  int estado = 0;
  std::string cuerpo;
  std::chrono::milliseconds demora{0};
  bool cortarConexion = false;
  int veces = -1;
  std::function<void()> alLlegar;
  // The route runs (and keeps what it wrote), then the connection drops
  // with no byte of the answer: the caller cannot tell it was applied.
  bool tragarRespuesta = false;
  // Only for a request on a connection an earlier request already used (a
  // client that re-sends on such a close would write twice); other requests
  // pass untouched and do not count against `veces`.
  bool soloReusada = false;
  // Instead of dropping it silently, the connection starts an answer and
  // closes in the middle of its body (the route does not run).
  bool cortarAMitad = false;
};

struct Sesion {
  std::string access_token;
  std::string refresh_token;
  std::string usuario_id;
};

class NubeLocal {
 public:
  // An empty key draws a random one.
  explicit NubeLocal(std::string clavePublica = {});
  ~NubeLocal();
  NubeLocal(const NubeLocal&) = delete;
  NubeLocal& operator=(const NubeLocal&) = delete;

  // Port 0 picks a free one. Returns the port once serving.
  Resultado<std::uint16_t> iniciar(std::uint16_t puerto = 0, const std::string& host = "127.0.0.1");
  void detener();

  // Keeps the tables and sessions in the SQLite file `ruta` from now on,
  // each request's writes committed before its answer. A file that already
  // holds tables replaces the ones in memory (true); a new one takes them.
  Resultado<bool> abrirDatos(const std::string& ruta);

  std::string url() const;  // "http://127.0.0.1:PORT"
  const std::string& clave() const { return clave_; }

  // Tables. `claves` is the primary key used when a write names no
  // on_conflict (default: "id"). Inserting creates the table and keeps the
  // rows as given; rows written through the REST routes get `updated_at`
  // set to now when the table's rows carry it, as the cloud's triggers do.
  void crearTabla(const std::string& tabla, std::vector<std::string> claves = {"id"});
  void insertar(const std::string& tabla, const Json& filaOFilas);
  std::vector<Json> filas(const std::string& tabla) const;
  // Several tables changed together, as one statement of the cloud would:
  // `f` gets their rows (missing tables are made, keyed by "id") under the
  // stand-in's lock, so it must not call back into the stand-in.
  void editar(const std::vector<std::string>& tablas, const std::function<void(std::vector<std::vector<Json>*>&)>& f);
  // The same through the tables' indexes, so the cost does not grow with them.
  void editarTablas(const std::vector<std::string>& tablas, const std::function<void(std::vector<Tabla*>&)>& f);
  // A live access token, or the publishable key.
  bool credencialValida(const std::string& token) const;
  // Merges `cambios` into the row whose id is `id`; false when there is none.
  bool actualizar(const std::string& tabla, const std::string& id, const Json& cambios);
  // Merges `cambios` into the rows `cumple` accepts; how many it changed.
  std::size_t actualizar(const std::string& tabla, const std::function<bool(const Json&)>& cumple,
                         const Json& cambios);

  // Sign-in.
  void agregarUsuario(const std::string& correo, const std::string& contrasena, const std::string& id);
  Sesion emitirSesion(const std::string& usuarioId);
  // The user of a live access token; nothing for an unknown or expired one.
  std::optional<std::string> usuarioDeToken(const std::string& accessToken) const;
  void expirarToken(const std::string& accessToken);
  void expirarTokens();  // every access token issued so far

  void registrarRpc(const std::string& nombre, ManejadorRpc manejador);
  void ponerObjeto(const std::string& bucket, const std::string& nombre, std::string datos,
                   std::string tipo = "application/octet-stream");
  // A plain page at `ruta` ("/api/pos/version") answering GET: stands in
  // for the makers' web application beside the cloud.
  void ponerPagina(const std::string& ruta, std::string datos, std::string tipo = "application/json");

  // Faults by method ("" for any) and exact path ("/rest/v1/sedes").
  void fallar(const std::string& metodo, const std::string& ruta, Falla f);
  void quitarFallas();
  // A seeded plan over the faults above (which come first on their route);
  // it replaces the previous plan, and `quitarFallas` ends it.
  void planificarFallas(PlanFallas plan);

  // The answer to `s` as the routes give it, without the listener (bench/
  // weighs the transport against it).
  std::pair<int, std::string> responder(const Solicitud& s) {
    auto r = despachar(s);
    return {r.estado, std::move(r.cuerpo)};
  }

  std::vector<Solicitud> solicitudes() const;
  std::vector<Solicitud> solicitudes(const std::string& metodo, const std::string& ruta) const;
  void limpiarSolicitudes();

 private:
  struct Usuario {
    std::string contrasena;
    std::string id;
  };
  struct Objeto {
    std::string datos;
    std::string tipo;
  };
  struct Respuesta {
    int estado = 200;
    std::string cuerpo;
    std::string tipo = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> cabeceras;
  };

  // The kitchen display functions every stand-in answers: screens by branch
  // and name in `pantallas_kds`, their categories in
  // `pantallas_kds_categorias`, each order sent in `comandas_kds`.
  void instalarFuncionesPantallas();
  Salida atender(const Solicitud& s, bool esMejora);
  Respuesta despachar(const Solicitud& s);
  Respuesta rest(const Solicitud& s, const std::string& tabla);
  Respuesta rpc(const Solicitud& s, const std::string& nombre);
  Respuesta token(const Solicitud& s);
  Respuesta almacenamiento(const std::string& ruta);
  // Empty when the request may go on; else the 401 to answer.
  std::optional<Respuesta> autorizar(const Solicitud& s);
  Json nuevaSesion(const std::string& usuarioId, const std::string& correo);
  // Under the lock: the explicit fault of the route, else the plan's draw.
  bool tomarFalla(const Solicitud& s, Falla& f, std::string& nombre);
  Falla fallaPlanificada(ClaseFalla c);
  // Under the lock: what changed goes to the data file, if there is one.
  bool persistir();
  void anotarToken(const std::string& token, const std::string& tipo, const std::string& usuario);
  // Under the lock: a text column of the row whose id is `id`, "" when none.
  std::string campoDe(const std::string& tabla, const std::string& id, const char* columna);

  std::string clave_;
  std::unique_ptr<TiempoReal> tiempoReal_;
  std::unique_ptr<Oyente> oyente_;
  std::uint16_t puerto_ = 0;
  std::string host_;

  mutable std::mutex m_;
  std::map<std::string, Tabla> tablas_;
  std::map<std::string, std::vector<IndiceUnico>> unicos_;  // by table
  std::map<std::string, Usuario> usuarios_;     // by e-mail
  std::map<std::string, std::string> accesos_;  // live access token -> user id
  std::set<std::string> vencidos_;
  std::map<std::string, std::string> refrescos_;  // unused refresh token -> user id
  std::map<std::string, ManejadorRpc> rpcs_;
  std::map<std::string, Objeto> objetos_;  // "bucket/nombre"
  std::map<std::string, Objeto> paginas_;  // by path
  std::vector<std::pair<std::pair<std::string, std::string>, Falla>> fallas_;
  std::optional<SorteoFallas> sorteo_;
  std::vector<Solicitud> registro_;
  std::unique_ptr<Almacen> almacen_;
  std::vector<TokenGuardado> tokensCambiados_;
};

}  // namespace tarvo::nube_local
