#pragma once
// A small client of the stand-in's realtime endpoint, for tests and bench/:
// the framing the page's client library uses (JSON arrays; broadcasts as
// binary frames). Reads wait at most `espera`, so a missing message fails
// the test instead of hanging it.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvo::nube_local::prueba {

using Json = nlohmann::json;

struct Mensaje {
  bool binario = false;
  std::string datos;
  Json json() const { return binario ? Json() : Json::parse(datos, nullptr, false); }
};

class ClienteTiempoReal {
 public:
  // `consulta` as the page's client sends it: "apikey=…&vsn=2.0.0".
  bool conectar(std::uint16_t puerto, const std::string& consulta) {
    boost::system::error_code ec;
    ws_.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), puerto}, ec);
    if (ec) return false;
    ws_.read_message_max(64u << 20);
    ws_.handshake("127.0.0.1:" + std::to_string(puerto), "/realtime/v1/websocket?" + consulta, ec);
    return !ec;
  }

  bool enviar(const std::string& texto) {
    boost::system::error_code ec;
    ws_.text(true);
    ws_.write(boost::asio::buffer(texto), ec);
    return !ec;
  }
  bool enviar(const Json& joinRef, const Json& ref, const std::string& tema, const std::string& evento,
              const Json& carga) {
    return enviar(Json::array({joinRef, ref, tema, evento, carga}).dump());
  }
  bool enviarBinario(const std::string& datos) {
    boost::system::error_code ec;
    ws_.binary(true);
    ws_.write(boost::asio::buffer(datos), ec);
    return !ec;
  }

  // A broadcast as the client library frames it (JSON payload).
  static std::string difusion(const std::string& joinRef, const std::string& ref, const std::string& tema,
                              const std::string& evento, const std::string& cargaJson) {
    std::string d;
    d.push_back(3);
    for (std::size_t n : {joinRef.size(), ref.size(), tema.size(), evento.size(), std::size_t{0}})
      d.push_back(static_cast<char>(n));
    d.push_back(1);
    d += joinRef + ref + tema + evento + cargaJson;
    return d;
  }

  // Nothing when the socket closed or nothing came within `espera`.
  std::optional<Mensaje> leer(std::chrono::milliseconds espera = std::chrono::seconds(10)) {
    std::optional<Mensaje> r;
    bool listo = false;
    ws_.async_read(buf_, [&](boost::system::error_code ec, std::size_t) {
      listo = true;
      if (ec) return;
      r = Mensaje{!ws_.got_text(), boost::beast::buffers_to_string(buf_.data())};
      buf_.consume(buf_.size());
    });
    io_.restart();
    io_.run_for(espera);
    if (!listo) {
      boost::beast::get_lowest_layer(ws_).close();
      io_.restart();
      io_.run();
    }
    return r;
  }

  // The next JSON message; null when none came.
  Json leerJson() {
    auto m = leer();
    return m && !m->binario ? m->json() : Json();
  }

  void cerrar() {
    boost::system::error_code ec;
    boost::beast::get_lowest_layer(ws_).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    boost::beast::get_lowest_layer(ws_).close();
  }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_{io_};
  boost::beast::flat_buffer buf_;
};

}  // namespace tarvo::nube_local::prueba
