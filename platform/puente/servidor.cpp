#include "platform/puente/servidor.h"

#include <httplib.h>

#include <chrono>

#include "platform/registro.h"

namespace tarvo::puente {

namespace {

constexpr const char* kCabeceraSecreto = "X-Tarvo-Secreto";

std::string tipoContenido(std::string_view ruta) {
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

}  // namespace

bool secretosIguales(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

ServidorPuente::ServidorPuente(const RegistroOperaciones& ops, std::span<const ArchivoPagina> pagina,
                               OpcionesServidor opciones)
    : ops_(ops), pagina_(pagina), opciones_(std::move(opciones)), srv_(std::make_unique<httplib::Server>()) {}

ServidorPuente::~ServidorPuente() { detener(); }

std::string ServidorPuente::origen() const { return "http://" + opciones_.host + ":" + std::to_string(puerto_); }

void ServidorPuente::emitir(const std::string& nombre, const Json& datos) {
  bus_.publicar(nombre, datos.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void ServidorPuente::configurarRutas() {
  auto& s = *srv_;
  const int hilos = opciones_.hilos;
  s.new_task_queue = [hilos] { return new httplib::ThreadPool(static_cast<std::size_t>(hilos)); };
  s.set_tcp_nodelay(true);
  s.set_keep_alive_timeout(1);
  s.set_read_timeout(10, 0);
  s.set_payload_max_length(64 * 1024 * 1024);

  // Host and Origin first: DNS rebinding and cross-site requests stop here,
  // for the page's files too.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string puerto = std::to_string(puerto_);
    const std::string host = req.get_header_value("Host");
    if (host != opciones_.host + ":" + puerto && host != "localhost:" + puerto) {
      res.status = 421;
      res.set_content("Host no permitido", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Origin")) {
      const std::string o = req.get_header_value("Origin");
      if (o != origen() && o != "http://localhost:" + puerto) {
        res.status = 403;
        res.set_content("Origen no permitido", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    if (req.path.rfind("/api/", 0) == 0) {
      std::string dado = req.get_header_value(kCabeceraSecreto);
      if (dado.empty() && req.path == "/api/eventos") dado = req.get_param_value("secreto");
      if (!secretosIguales(dado, opciones_.secreto)) {
        res.status = 403;
        res.set_content("Acceso denegado", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    res.set_header("Cache-Control", "no-store");
    return httplib::Server::HandlerResponse::Unhandled;
  });

  s.Get("/api/operaciones", [this](const httplib::Request&, httplib::Response& res) {
    if (!paginaConectada_.exchange(true)) logf("[Puente] Página conectada");
    res.set_content(Json(ops_.nombres()).dump(), "application/json");
  });

  s.Post(R"(/api/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string nombre = req.matches[1];
    Json args = Json::array();
    if (!req.body.empty()) {
      args = Json::parse(req.body, nullptr, false);
      if (!args.is_array()) {
        res.status = 400;
        res.set_content("los argumentos deben ser una lista JSON", "text/plain; charset=utf-8");
        return;
      }
    }
    if (!ops_.contiene(nombre)) {
      res.status = 404;
      res.set_content(nombre + " no disponible", "text/plain; charset=utf-8");
      return;
    }
    auto r = ops_.llamar(nombre, args);
    if (r) {
      res.set_content(r->dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
    } else {
      res.status = 500;
      res.set_content(r.error().mensaje, "text/plain; charset=utf-8");
    }
  });

  s.Get("/api/eventos", [this](const httplib::Request&, httplib::Response& res) {
    auto sub = bus_.suscribir();
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, sub, primero = true](std::size_t, httplib::DataSink& sink) mutable {
          if (primero) {
            primero = false;
            static constexpr std::string_view hola = "retry: 1000\n: abierto\n\n";
            return sink.write(hola.data(), hola.size());
          }
          if (bus_.cerrado()) {
            sink.done();
            return false;
          }
          auto trama = bus_.siguiente(sub, std::chrono::seconds(10));
          if (!trama) {
            if (bus_.cerrado()) {
              sink.done();
              return false;
            }
            static constexpr std::string_view latido = ": latido\n\n";
            return sink.write(latido.data(), latido.size());
          }
          return sink.write(trama->data(), trama->size());
        },
        [this, sub](bool) { bus_.desuscribir(sub); });
  });

  s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    std::string ruta = req.path == "/" ? "/index.html" : req.path;
    for (const auto& a : pagina_) {
      if (a.ruta == ruta) {
        res.set_content(std::string(a.datos), tipoContenido(ruta));
        return;
      }
    }
    res.status = 404;
    res.set_content("No encontrado", "text/plain; charset=utf-8");
  });
}

Resultado<std::uint16_t> ServidorPuente::iniciar() {
  if (opciones_.secreto.size() < 32) return fallo("el secreto del puente es demasiado corto");
  configurarRutas();
  if (opciones_.puerto == 0) {
    int p = srv_->bind_to_any_port(opciones_.host);
    if (p <= 0) return fallo("no se pudo abrir el puente en " + opciones_.host);
    puerto_ = static_cast<std::uint16_t>(p);
  } else {
    if (!srv_->bind_to_port(opciones_.host, opciones_.puerto))
      return fallo("no se pudo abrir el puente en " + opciones_.host + ":" + std::to_string(opciones_.puerto) +
                   " (¿puerto en uso?)");
    puerto_ = opciones_.puerto;
  }
  hilo_ = std::thread([this] { srv_->listen_after_bind(); });
  for (int i = 0; i < 500 && !srv_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return puerto_;
}

void ServidorPuente::detener() {
  // Streams first, or stop() waits for them.
  bus_.cerrar();
  if (srv_) srv_->stop();
  if (hilo_.joinable()) hilo_.join();
}

}  // namespace tarvo::puente
