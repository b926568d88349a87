#pragma once
// The stand-in's realtime service, at /realtime/v1/websocket on the REST
// port: the channel protocol the page's client library speaks (its 2.0.0
// framing: JSON arrays, and binary frames for broadcasts). Joins and their
// replies, leave, heartbeat, access-token updates, broadcast to the topic's
// other members, presence, and the REST routes' writes as database changes.
//
// A private topic admits only a live session of a user whose company owns
// the branch the topic names; private and public joins of one name are
// apart. Database changes reach only joins made with a live session token,
// except those of `comandas_mesero`, which the waiter devices read with the
// publishable key; a session hears only rows of its user's company.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tools/nube_local/oyente.h"

namespace tarvo::nube_local {

// What the service asks of the stand-in.
struct Portero {
  std::string clave;  // the publishable key
  std::function<std::optional<std::string>(const std::string& token)> usuario;  // of a live session
  std::function<bool(const std::string& usuario, const std::string& tema)> admitePrivado;
  // The company of a live session's user; nothing for a dead session.
  std::function<std::optional<std::string>(const std::string& token)> empresaDeToken;
  // The company a row belongs to (its own, or its branch's); "" when none.
  std::function<std::string(const std::string& tabla, const Json& fila)> empresaDeFila;
};

// A row written through the REST routes.
struct Cambio {
  std::string tabla;
  std::string tipo;  // "INSERT", "UPDATE", "DELETE"
  Json nueva;        // null on DELETE
  Json vieja;        // null on INSERT
  std::string marca;
};

// The private topics' policy: the user's profile belongs to the company of
// the branch whose id ends the topic ("caja-sync-" + branch).
bool admitePorEmpresa(const std::vector<Json>& perfiles, const std::vector<Json>& sedes, const std::string& usuario,
                      const std::string& tema);

class TiempoReal {
 public:
  static constexpr std::string_view kRuta = "/realtime/v1/websocket";
  static constexpr std::size_t kLimiteMensaje = 1 << 20;

  explicit TiempoReal(Portero portero);
  ~TiempoReal();
  TiempoReal(const TiempoReal&) = delete;
  TiempoReal& operator=(const TiempoReal&) = delete;

  // The answer to an upgrade that may not go on (no key, another protocol
  // version, not an upgrade); nothing when it may.
  std::optional<Salida> revisar(const Solicitud& s, bool esMejora) const;
  void aceptar(boost::asio::ip::tcp::socket s, PeticionHttp req);
  void publicar(const std::vector<Cambio>& cambios);
  // Drops every socket at once (the connection fault).
  void cortarTodas();
  // Lets go of every socket; the I/O thread has stopped.
  void olvidar();

 private:
  class Conexion;
  struct Vigilancia {
    int id = 0;
    std::string evento, esquema, tabla, columna, valor;
  };
  struct Union {
    std::string joinRef;
    std::string token;
    bool sesion = false;
    bool propio = false;  // broadcasts come back to the sender too
    bool acuse = false;   // a broadcast is answered
    bool presencia = false;
    std::string clavePresencia;
    Json meta;  // tracked presence, null until tracked
    std::vector<Vigilancia> cambios;
  };
  using Tema = std::pair<std::string, bool>;  // topic, private

  void recibirTexto(Conexion& c, const std::string& texto);
  void recibirBinario(Conexion& c, const std::string& datos);
  void unirse(Conexion& c, const Json& joinRef, const Json& ref, const std::string& tema, const Json& carga);
  void salir(Conexion& c, const std::string& tema);
  void presencia(Conexion& c, const Json& ref, const std::string& tema, const Json& carga);
  void difundir(Conexion& c, const std::string& tema, const std::string& texto, bool binario, const Json& ref,
                const std::string& joinRef);
  void quitarConexion(std::uint64_t id);
  // A presence change to every member of `tema`; under m_.
  void avisarPresencia(const Tema& tema, const Json& entradas, const Json& salidas);
  std::vector<std::shared_ptr<Conexion>> miembros(const Tema& tema, std::uint64_t excepto);

  Portero portero_;
  std::mutex m_;
  std::uint64_t siguiente_ = 1;
  int siguienteVigilancia_ = 1;
  std::mt19937_64 azar_;
  std::map<std::uint64_t, std::weak_ptr<Conexion>> conexiones_;
  std::map<Tema, std::map<std::uint64_t, Union>> temas_;
};

}  // namespace tarvo::nube_local
