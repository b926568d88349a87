// tarvo-campana: the exactly-once campaign. Starts the cloud stand-in and the
// till headless behind a fault proxy, links the till to the demo company,
// runs the seeded mixed load through the bridge while killing the till (and
// the stand-in, when it keeps its tables in a file) at seeded moments, then
// turns the faults off, lets the outbox drain and compares the cloud with
// the till and with what the till acknowledged. Exit status 1 when anything
// acknowledged is missing, doubled or different, or the outbox kept rows.
#include <curl/curl.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "avisos.h"
#include "azar.h"
#include "caja.h"
#include "carga.h"
#include "http.h"
#include "proceso.h"
#include "proxy_fallas.h"
#include "puente.h"
#include "verificacion.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace campana;

namespace {

const char* kSede = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01";  // the demo's "Sede Principal"

struct Opciones {
  uint64_t semilla = 1;
  int operaciones = 300, clientes = 4, cajas = 2, muertes = 3, cuadreCada = 60, drenaje = 240;
  double tasa = 0.2, credito = 0.05, cuelgues = 0.05, respuestasCortadas = 0, perdidasReuso = 0, demoras = 0,
         mesasAjenas = 0.02;
  double tasaCola = -1;  // below zero: as --tasa-fallas
  int colgar = 40, cola = 40, abonosTardios = 0;
  std::string binarios, carpeta;
  bool conservar = false;
};

void uso() {
  std::fprintf(stderr,
               "uso: tarvo-campana --binarios DIR [--semilla N] [--operaciones N] [--clientes N] [--cajas N]\n"
               "                   [--muertes N] [--tasa-fallas R] [--cuelgues R] [--credito R] [--cuadre-cada N]\n"
               "                   [--colgar S] [--cola S] [--tasa-cola R] [--drenaje S]\n"
               "                   [--respuestas-cortadas R] [--perdidas-reuso R] [--demoras R] [--mesas-ajenas R]\n"
               "                   [--abonos-tardios N] [--carpeta DIR] [--conservar]\n"
               "  DIR tiene tarvo-pos y tarvo-nube-local. Sin --carpeta se usa una temporal, borrada al final\n"
               "  salvo con --conservar o cuando algo falla.\n");
}

bool leerOpciones(int argc, char** argv, Opciones& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--conservar") {
      o.conservar = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    if (a == "--semilla") o.semilla = std::stoull(v);
    else if (a == "--operaciones") o.operaciones = std::stoi(v);
    else if (a == "--clientes") o.clientes = std::stoi(v);
    else if (a == "--cajas") o.cajas = std::stoi(v);
    else if (a == "--muertes") o.muertes = std::stoi(v);
    else if (a == "--tasa-fallas") o.tasa = std::stod(v);
    else if (a == "--credito") o.credito = std::stod(v);
    else if (a == "--cuelgues") o.cuelgues = std::stod(v);
    else if (a == "--respuestas-cortadas") o.respuestasCortadas = std::stod(v);
    else if (a == "--perdidas-reuso") o.perdidasReuso = std::stod(v);
    else if (a == "--demoras") o.demoras = std::stod(v);
    else if (a == "--mesas-ajenas") o.mesasAjenas = std::stod(v);
    else if (a == "--cuadre-cada") o.cuadreCada = std::stoi(v);
    else if (a == "--colgar") o.colgar = std::stoi(v);
    else if (a == "--drenaje") o.drenaje = std::stoi(v);
    else if (a == "--cola") o.cola = std::stoi(v);
    else if (a == "--abonos-tardios") o.abonosTardios = std::stoi(v);
    else if (a == "--tasa-cola") o.tasaCola = std::stod(v);
    else if (a == "--binarios") o.binarios = v;
    else if (a == "--carpeta") o.carpeta = v;
    else return false;
  }
  return !o.binarios.empty() && o.clientes > 0 && o.operaciones > 0 && o.cajas > 0 && o.cajas <= o.clientes;
}

void decir(const std::string& s) {
  static const auto inicio = std::chrono::steady_clock::now();
  const auto s_ = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();
  std::cout << fmt::format("[campaña {:>4} s] ", s_) << s << std::endl;
}

// The stand-in, with its tables in a file when the tool accepts --datos.
class Nube {
 public:
  Nube(const Opciones& o, const std::string& carpeta, std::string clave)
      : clave_(std::move(clave)), datos_(carpeta + "/nube.db"), registro_(carpeta + "/nube.log"),
        binario_(o.binarios + "/tarvo-nube-local") {}

  bool iniciar(bool conDatos) {
    std::vector<std::string> orden = {binario_, "--puerto", "0", "--clave", clave_};
    if (conDatos) orden.insert(orden.end(), {"--datos", datos_});
    p_ = std::make_unique<Proceso>(orden, std::map<std::string, std::string>{{"TARVO_NUBE_FALLAS", ""}}, registro_);
    if (!p_->iniciar()) return false;
    std::string salida;
    // Late in a full run it loads tens of megabytes of tables before it
    // listens, on a machine the run keeps busy.
    auto m = p_->esperar(std::regex(R"(SUPABASE_URL=http://127\.0\.0\.1:(\d+)\n)"), std::chrono::seconds(180), salida);
    if (!m) return false;
    puerto_ = std::stoi((*m)[1]);
    conDatos_ = conDatos;
    return true;
  }
  bool conDatos() const { return conDatos_; }
  int puerto() const { return puerto_; }
  std::string url() const { return fmt::format("http://127.0.0.1:{}", puerto_); }
  void matar() { p_->matar(); }
  void terminar() { p_->terminar(); }

 private:
  std::string clave_, datos_, registro_, binario_;
  std::unique_ptr<Proceso> p_;
  int puerto_ = 0;
  bool conDatos_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Opciones o;
  try {
    if (!leerOpciones(argc, argv, o)) {
      uso();
      return 2;
    }
  } catch (const std::exception&) {
    uso();
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const bool temporal = o.carpeta.empty();
  if (temporal) {
    char plantilla[] = "/tmp/tarvo-campana-XXXXXX";
    o.carpeta = ::mkdtemp(plantilla);
  }
  fs::create_directories(o.carpeta);
  decir(fmt::format("semilla {}, {} operaciones, {} clientes en {} cajas, {} muertes, fallas {:.0f} %, carpeta {}",
                    o.semilla, o.operaciones, o.clientes, o.cajas, o.muertes, o.tasa * 100, o.carpeta));

  Azar az(o.semilla);
  const std::string clave = fmt::format("campana-{:016x}{:016x}", az.siguiente(), az.siguiente());
  Nube nube(o, o.carpeta, clave);
  if (!nube.iniciar(true)) {
    decir("la nube local no acepta --datos: sin muertes de la nube");
    if (!nube.iniciar(false)) {
      decir("la nube local no arrancó (ver nube.log)");
      return 2;
    }
  }

  ProxyFallas proxy({o.semilla, o.tasa, o.cuelgues, std::chrono::seconds(o.colgar), o.respuestasCortadas,
                     o.perdidasReuso, o.demoras, std::chrono::milliseconds(3000),
                     o.carpeta + "/proxy.log", o.carpeta + "/proxy-cuerpos.log"});
  if (!proxy.iniciar(nube.puerto())) {
    decir("el proxy no arrancó");
    return 2;
  }

  std::vector<std::unique_ptr<Caja>> cajas;
  for (int i = 1; i <= o.cajas; ++i) {
    cajas.push_back(std::make_unique<Caja>(o.binarios, o.carpeta, i, proxy.puerto(), clave));
    if (!cajas.back()->arrancar()) {
      decir(fmt::format("el terminal {} no arrancó (ver {}.log)", i, cajas.back()->nombre()));
      return 2;
    }
    // Linking, as the setup wizard does, with the demo admin's session.
    const auto sesion = pedir("POST", nube.url() + "/auth/v1/token?grant_type=password",
                              {"apikey: " + clave, "Content-Type: application/json"},
                              R"({"email":"admin@demo.tarvo","password":"TarvoDemo2026"})", std::chrono::seconds(20));
    const json s = json::parse(sesion.cuerpo, nullptr, false);
    if (sesion.estado != 200 || !s.is_object()) {
      decir("la cuenta de demostración no inicia sesión: " + sesion.cuerpo);
      return 2;
    }
    const Llamada vinculo = cajas.back()->puente().llamar(
        "SetupPaso2", json{s.value("access_token", ""), s.value("refresh_token", ""), kSede, 0});
    if (!vinculo.acuse) {
      decir("SetupPaso2 falló: " + vinculo.error);
      return 2;
    }
  }

  AjustesCarga a;
  a.semilla = o.semilla;
  a.operaciones = o.operaciones;
  a.clientes = o.clientes;
  a.cuadreCada = o.cuadreCada;
  a.credito = o.credito;
  a.mesasAjenas = o.mesasAjenas;
  a.sede = kSede;
  a.usuario = "a7d4c2e1-9b3f-4e5a-8c6d-1e2f3a4b5c01";
  a.clienteCredito = "2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f01";
  a.nombreCredito = "María Fernández";
  a.cedulaCredito = "V-12345678";
  a.pinGerente = "1357";
  {
    const auto r = pedir("GET", nube.url() + "/rest/v1/productos?select=id,nombre,precio_venta,estado_activo",
                         {"apikey: " + clave, "Authorization: Bearer " + clave}, "", std::chrono::seconds(20));
    const json j = json::parse(r.cuerpo, nullptr, false);
    if (j.is_array())
      for (const auto& p : j)
        if (p.value("estado_activo", true) && p.value("precio_venta", 0.0) > 0 && p["id"].is_string())
          a.productos.push_back({p["id"], p.value("nombre", ""), p["precio_venta"]});
  }
  if (a.productos.empty()) {
    decir("la nube no tiene productos");
    return 2;
  }

  // Kill points: operation numbers drawn from the seed, each of one till
  // or (when it keeps its tables) of the stand-in (-1).
  // The last kill, when the stand-in keeps its tables, is the stand-in's
  // halfway through the faults after the load, once the outbox has put most
  // of the load in its tables.
  const bool nubeEnLaCola = nube.conDatos() && o.muertes >= 2;
  std::map<int, int> muertes;
  while (static_cast<int>(muertes.size()) < std::min(o.muertes - (nubeEnLaCola ? 1 : 0), o.operaciones - 1)) {
    const int n = az.entre(1, o.operaciones - 1);
    const int quien = nube.conDatos() && az.prob(0.3) ? -1 : az.entre(0, o.cajas - 1);
    muertes.emplace(n, quien);
  }
  int muertesHechas = 0;
  std::vector<std::string> integridadMal;
  std::mutex mMuerte;

  auto matarCaja = [&](int n, Caja& caja) {
    // A random moment: a little after the n-th operation, with calls in flight.
    std::this_thread::sleep_for(std::chrono::milliseconds(Azar(o.semilla ^ static_cast<uint64_t>(n)).entre(0, 400)));
    caja.disponibilidad().caida();
    caja.matar();
    const std::string base = caja.base();
    const std::string ok = base.empty() ? "sin base de datos" : integridad(base);
    decir(fmt::format("kill -9 de {} tras la operación {}: integridad {}", caja.nombre(), n, ok));
    if (ok != "ok") integridadMal.push_back(fmt::format("{} tras la operación {}: {}", caja.nombre(), n, ok));
    if (!caja.arrancar()) decir(caja.nombre() + " no volvió a arrancar");
    caja.disponibilidad().lista();
  };
  // Rows the stand-in had stored before a kill and lacked after its restart.
  std::vector<Hallazgo> nubePerdio;
  auto matarNube = [&](const std::string& cuando) {
    // Read straight before the kill, and again before the tills can reach
    // the restarted stand-in: nothing may write in between but what was in
    // flight at the kill.
    const auto antes = filasGuardadas(nube.url(), clave);
    nube.matar();
    if (!nube.iniciar(true)) decir("la nube no volvió a arrancar");
    const auto despues = filasGuardadas(nube.url(), clave);
    proxy.destino(nube.puerto());
    std::string sobre = antes ? "no se pudieron leer sus tablas al volver a arrancar"
                              : "no se pudieron leer sus tablas antes del kill";
    if (antes && despues) {
      std::size_t guardadas = 0;
      for (const auto& [tabla, ids] : *antes) guardadas += ids.size();
      const auto faltan = perdidas(*antes, *despues);
      for (const auto& f : faltan)
        nubePerdio.push_back(
            {"falta", "nube", f, "guardada antes del kill -9 " + cuando + ", ausente al volver a arrancar", ""});
      sobre = fmt::format("{} filas guardadas, {} perdidas", guardadas, faltan.size());
    } else {
      nubePerdio.push_back({"falta", "nube", "kill -9 " + cuando, sobre, ""});
    }
    decir(fmt::format("kill -9 de la nube {}: {}", cuando, sobre));
  };

  // Each till's notices, as its page would show them.
  std::vector<std::unique_ptr<OyenteAvisos>> oyentes;
  for (auto& c : cajas)
    oyentes.push_back(std::make_unique<OyenteAvisos>(c->puente(), [&proxy] { return proxy.solicitudes(); }));

  Registro reg;
  std::vector<Terminal> terminales;
  for (auto& c : cajas) terminales.push_back(c->terminal());
  proxy.activar(true);
  decir("carga en marcha");
  Carga carga(a, terminales, reg);
  carga.ejecutar([&](int n) {
    const auto it = muertes.find(n);
    if (it == muertes.end()) return;
    std::lock_guard g(mMuerte);
    ++muertesHechas;
    if (it->second < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(Azar(o.semilla ^ static_cast<uint64_t>(n)).entre(0, 400)));
      matarNube(fmt::format("tras la operación {}", n));
    } else {
      matarCaja(n, *cajas[static_cast<size_t>(it->second)]);
    }
  });

  // The tills' outbox works on its own cadence (a pass every ten seconds):
  // the faults stay on a while after the load so that its passes meet them.
  // At a milder rate the breaker lets the passes through, and the backlog
  // goes out under faults rather than in the fault-free drain.
  if (o.tasaCola >= 0) proxy.tasa(o.tasaCola);
  decir(fmt::format("carga terminada; fallas activas {} s más al {:.0f} %", o.cola,
                    (o.tasaCola >= 0 ? o.tasaCola : o.tasa) * 100));
  // Late debt payments on any owed sale (most still queued), on sales the
  // cloud holds whose answer was lost (the outbox will send them again),
  // and on sales the cloud holds (sent at once). Twice, so that some meet a
  // sale whose answer was lost a moment before.
  auto abonosTardios = [&] {
    if (o.abonosTardios <= 0) return;
    const int antes = reg.operaciones;
    const auto guardadas = filasGuardadas(nube.url(), clave);
    const std::set<std::string> enNube = guardadas ? guardadas->at("ventas_facturas") : std::set<std::string>{};
    std::set<std::string> enCola;
    for (auto& c : cajas) enCola.merge(ventasReintentadas(c->base()));
    carga.abonarTarde(o.abonosTardios,
                      {{},
                       [&](const std::string& v) { return enNube.contains(v) && enCola.contains(v); },
                       [&](const std::string& v) { return enNube.contains(v); }});
    decir(fmt::format("{} abonos tardíos bajo fallas", reg.operaciones - antes));
  };
  std::this_thread::sleep_for(std::chrono::seconds(o.cola / 2));
  if (nubeEnLaCola) {
    ++muertesHechas;
    matarNube(fmt::format("{} s tras la carga", o.cola / 2));
  }
  abonosTardios();
  std::this_thread::sleep_for(std::chrono::seconds(o.cola / 4));
  abonosTardios();
  std::this_thread::sleep_for(std::chrono::seconds(o.cola - o.cola / 2 - o.cola / 4));

  // The drain: faults off, one orderly restart of each till (a fresh
  // breaker, the start-up flush), then the sync-now operation until every
  // outbox is empty.
  proxy.activar(false);
  decir(fmt::format("{} operaciones, {} acusadas, {} sin respuesta, {} rechazadas; fallas apagadas, drenando",
                    reg.operaciones, reg.acusadas, reg.sinAcuse, reg.rechazadas));
  for (auto& c : cajas) {
    c->terminar();
    if (!c->arrancar()) decir(c->nombre() + " no volvió a arrancar para el drenaje");
  }
  const auto finDrenaje = std::chrono::steady_clock::now() + std::chrono::seconds(o.drenaje);
  for (;;) {
    bool vacias = true;
    for (auto& c : cajas) {
      (void)c->puente().llamar("SincronizarVentasPendientes", json::array());
      bool leida = false;
      // Rows the till keeps once sent, or has given up on, do not move: they
      // are listed at the end.
      vacias = filasSalida(c->base(), leida, true).empty() && leida && vacias;
    }
    if (vacias || std::chrono::steady_clock::now() > finDrenaje) break;
    std::this_thread::sleep_for(std::chrono::seconds(5));
  }
  // Live removals and copies go in the background: a last pass settles them.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  for (auto& c : cajas) (void)c->puente().llamar("SincronizarVentasPendientes", json::array());

  for (auto& l : oyentes) l->detener();
  std::vector<std::pair<std::string, std::string>> bases;
  for (auto& c : cajas) bases.emplace_back(c->nombre(), c->base());
  FuentesVerificacion fv{nube.url(), clave, kSede, bases, o.carpeta + "/proxy.log", o.carpeta + "/proxy-cuerpos.log",
                         nubePerdio, {}};
  for (const auto& l : oyentes) fv.oyentes.push_back(l.get());
  Resultado r = verificar(fv, reg);
  r.integridad = integridadMal;
  for (auto& c : cajas) c->terminar();
  proxy.detener();
  nube.terminar();

  for (const auto& e : reg.rechazos) decir("rechazada por el terminal: " + e);
  {
    int credito = 0, anuladas = 0, abonos = 0, abiertas = 0, cobradas = 0;
    for (const auto& v : reg.ventas) {
      credito += v.credito;
      anuladas += v.anulada;
      abonos += static_cast<int>(v.abonos.size());
    }
    for (const auto& q : reg.cuentas) {
      abiertas += q.estado == Cuenta::Estado::Abierta;
      cobradas += q.estado == Cuenta::Estado::Cobrada;
    }
    decir(fmt::format("acusadas: {} ventas ({} a crédito, {} anuladas), {} abonos, {} cuentas abiertas y {} cobradas, "
                      "{} cuadres",
                      reg.ventas.size(), credito, anuladas, abonos, abiertas, cobradas, reg.cuadres.size()));
  }
  {
    std::size_t avisos = 0;
    for (const auto& l : oyentes)
      for (const auto& a : l->avisos()) avisos += a.texto.find("ya está abierta en otra caja") != std::string::npos;
    decir(fmt::format("avisos al cajero de una mesa abierta en otra caja: {}", avisos));
  }
  for (const auto& h : r.hallazgos)
    std::cout << fmt::format("{:<9} {:<10} {}\n          {}\n          traza: {}\n", h.clase, h.entidad, h.id, h.detalle,
                             h.traza);
  for (const auto& q : r.salidaRestante) std::cout << "en la salida: " << q << "\n";
  for (const auto& q : r.integridad) std::cout << "integridad: " << q << "\n";
  std::cout << fmt::format("\n{:>8} {:>11} {:>7} {:>9} {:>12} {:>7} {:>7} {:>9} {:>14}\n", "semilla", "operaciones",
                           "muertes", "acusadas", "nube 1 vez", "faltan", "dobles", "distintas", "salida queda");
  std::cout << fmt::format("{:>8} {:>11} {:>7} {:>9} {:>12} {:>7} {:>7} {:>9} {:>14}\n", o.semilla, reg.operaciones,
                           muertesHechas, r.acusadas, r.unaVez, r.faltan, r.dobles, r.distintas,
                           r.salidaRestante.size());
  std::cout << fmt::format("solicitudes al proxy: {}, con falla: {}; registros en {}\n", proxy.solicitudes(),
                           proxy.conFalla(), o.carpeta);
  const bool bien = r.bien();
  if (temporal && bien && !o.conservar) fs::remove_all(o.carpeta);
  return bien ? 0 : 1;
}
