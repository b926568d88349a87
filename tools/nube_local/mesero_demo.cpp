/*
 * Turns command-line arguments into one row of `comandas_mesero` and posts it over REST.
 * archivarSolicitudMesero parses and validates first, so bad arguments cost no network call; it
 * then reads the branches to find a terminal code, reads the products if the request names one,
 * and builds and posts the row. Problems come back as an exit code with a message for the user.
 */
#include "tools/nube_local/mesero_demo.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "tools/nube_local/campo_texto.h"
#include "tools/nube_local/marca.h"

namespace tarvo::nube_local {

// A const at namespace scope has internal linkage by default; the header's `extern` declaration,
// included above, is what makes this visible to other sources.
const char* const kUsoMeseroDemo =
    "uso: mesero-demo [--mesero NOMBRE] [--cliente NOMBRE] SOLICITUD\n"
    "  ronda MESA PRODUCTO CANTIDAD\n"
    "  cancelar MESA PRODUCTO CANTIDAD [MOTIVO]\n"
    "  alerta MESA METODO\n"
    "  pagado MESA METODO MONTO [PROPINA]   (MONTO 0: lo que queda por pagar)\n"
    "  precuenta MESA\n"
    "  liberar MESA\n";

namespace {

using Json = nlohmann::json;

// Which fields are filled depends on `clase`; the others keep the defaults given here. `mesero`
// and `cliente` come from options, the rest from positional arguments.
struct SolicitudDemo {
  std::string clase, mesa, producto, metodo, motivo;
  double cantidad = 0, monto = 0, propina = 0;
  std::string mesero = "Mesero Demo", cliente;
};

ResultadoMeseroDemo malUsoDemo(const std::string& motivo) { return {2, motivo + "\n" + kUsoMeseroDemo}; }

std::optional<double> numeroDemo(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* fin = nullptr;
  const double v = std::strtod(s.c_str(), &fin);
  // The whole text must be consumed, so `3x` fails. Writing the test as !(v >= 0) also turns away
  // NaN, and the upper bound turns away infinity.
  if (*fin || !(v >= 0) || v > 1e9) return std::nullopt;
  return v;
}

// The kind's positional arguments: how many are required, how many may follow.
struct FormaDemo {
  const char* clase;
  std::size_t requeridos, opcionales;
};
// Counts leave out the kind itself: `pagado` takes a table, a method and an amount, and may add a
// tip, so 3 or 4 arguments.
constexpr FormaDemo kFormasDemo[] = {{"ronda", 3, 0},  {"cancelar", 3, 1},  {"alerta", 2, 0},
                             {"pagado", 3, 1}, {"precuenta", 1, 0}, {"liberar", 1, 0}};

// Returns nothing and fills `mal` with the reason when the arguments do not fit. Options are taken
// out first wherever they stand, so the positions below count only the request's own words.
std::optional<SolicitudDemo> leerSolicitudDemo(const std::vector<std::string>& args, std::string& mal) {
  SolicitudDemo o;
  std::vector<std::string> pos;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--mesero" || args[i] == "--cliente") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        mal = "Falta el valor de " + args[i] + ".";
        return std::nullopt;
      }
      std::string& destino = args[i] == "--mesero" ? o.mesero : o.cliente;
      destino = args[++i];
    } else {
      pos.push_back(args[i]);
    }
  }
  if (pos.empty()) {
    mal = "Falta la solicitud.";
    return std::nullopt;
  }
  o.clase = pos[0];
  const FormaDemo* forma = nullptr;
  for (const auto& f : kFormasDemo)
    if (o.clase == f.clase) forma = &f;
  if (!forma) {
    mal = "Solicitud desconocida: " + o.clase + ".";
    return std::nullopt;
  }
  const std::size_t n = pos.size() - 1;
  // This check is what makes the fixed indexes into `pos` below valid: `pagado` has at least
  // pos[1] to pos[3], and pos[4] exists only when n is 4.
  if (n < forma->requeridos || n > forma->requeridos + forma->opcionales) {
    mal = "Argumentos de más o de menos para " + o.clase + ".";
    return std::nullopt;
  }
  o.mesa = pos[1];
  if (o.mesa.find_first_not_of(' ') == std::string::npos) {
    mal = "La mesa no puede quedar vacía.";
    return std::nullopt;
  }
  if (o.clase == "ronda" || o.clase == "cancelar") {
    o.producto = pos[2];
    auto c = numeroDemo(pos[3]);
    if (!c || *c <= 0) {
      mal = "La cantidad debe ser un número mayor que cero: " + pos[3] + ".";
      return std::nullopt;
    }
    o.cantidad = *c;
    // Only `cancelar` can reach n == 4 here, since `ronda` takes exactly three arguments.
    if (n == 4) o.motivo = pos[4];
  } else if (o.clase == "alerta" || o.clase == "pagado") {
    o.metodo = pos[2];
    if (o.clase == "pagado") {
      auto m = numeroDemo(pos[3]);
      auto p = n == 4 ? numeroDemo(pos[4]) : std::optional<double>(0);
      // An amount of 0 asks the till to charge what is left plus the tip.
      if (!m || !p) {
        mal = "El monto y la propina deben ser números sin signo (monto 0: lo que queda por pagar).";
        return std::nullopt;
      }
      o.monto = *m;
      o.propina = *p;
    }
  }
  return o;
}

std::string idDemo() {
  unsigned char b[16] = {};
  std::ifstream f("/dev/urandom", std::ios::binary);
  f.read(reinterpret_cast<char*>(b), sizeof b);
  // Sets the version and variant bits of a random (version 4) UUID: a byte 0xff becomes 0x4f here
  // and 0xbf on the next line.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // 32 hex digits, 4 hyphens and the terminating zero make 37.
  char t[37];
  std::snprintf(t, sizeof t, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return t;
}

// `producto` is read only for `ronda` and `cancelar`; the other kinds leave `items` an empty list
// and are told apart by `tipo` and, for payments, the comment.
Json filaDemo(const SolicitudDemo& o, const std::string& sede, const std::string& codigo, const Json& producto) {
  Json f{{"id", idDemo()},
         {"sede_id", sede},
         {"terminal_code", codigo},
         {"estado", "pendiente"},
         {"mesa_identificador", o.mesa},
         {"mesero_id", "mesero-demo"},
         {"mesero_nombre", o.mesero},
         {"cliente_nombre", o.cliente},
         {"comentario_general", ""},
         {"metodo_pago_sugerido", ""},
         {"items", Json::array()},
         {"created_at", ahoraUTC()}};
  if (o.clase == "ronda" || o.clase == "cancelar") {
    f["tipo"] = "comanda";
    f["items"] = Json::array({{{"producto_id", campoTexto(producto, "id")},
                               {"nombre", campoTexto(producto, "nombre")},
                               {"cantidad", o.cantidad},
                               {"precio_unitario", producto.value("precio_venta", 0.0)},
                               {"comentario", ""}}});
    // A cancellation is the same `comanda` row as a round; the tag at the start of the general
    // comment is the only mark that sets it apart.
    if (o.clase == "cancelar")
      f["comentario_general"] = o.motivo.empty() ? "[CANCELACION]" : "[CANCELACION] Motivo: " + o.motivo;
  } else if (o.clase == "alerta" || o.clase == "pagado") {
    f["tipo"] = "alerta_pago";
    f["metodo_pago_sugerido"] = o.metodo;
    if (o.clase == "pagado") {
      f["comentario_general"] = "[PAGADO EN MESA]";
      f["monto_pago"] = o.monto;
      f["propina"] = o.propina;
    }
  } else {
    f["tipo"] = o.clase == "precuenta" ? "precuenta" : "liberar_mesa";
  }
  return f;
}

}  // namespace

ResultadoMeseroDemo archivarSolicitudMesero(const std::string& url, const std::string& clave,
                                            const std::vector<std::string>& argumentos) {
  std::string mal;
  auto orden = leerSolicitudDemo(argumentos, mal);
  if (!orden) return malUsoDemo(mal);

  httplib::Client cli(url);
  cli.set_connection_timeout(5);
  cli.set_read_timeout(10);
  const httplib::Headers cab{{"apikey", clave}, {"Authorization", "Bearer " + clave}};
  // Gives back the error message, or nothing on success, with the parsed list in `destino`.
  // Parsing does not throw; a malformed body becomes a discarded value, which the array test
  // catches.
  auto leer = [&](const std::string& ruta, Json& destino) -> std::optional<std::string> {
    auto r = cli.Get(ruta, cab);
    if (!r) return "No se pudo conectar con la nube de demostración en " + url + ". ¿Está corriendo `make run`?";
    if (r->status != 200) return "La nube de demostración respondió " + std::to_string(r->status) + ": " + r->body;
    destino = Json::parse(r->body, nullptr, false);
    if (!destino.is_array()) return "La nube de demostración respondió algo que no es una lista.";
    return std::nullopt;
  };

  Json sedes, productos;
  if (auto e = leer("/rest/v1/sedes", sedes)) return {1, *e};
  std::string sede, codigo;
  // The first branch with a terminal code is used, and its id and code are taken together so that
  // the row names a matching pair.
  for (const auto& s : sedes)
    if (!campoTexto(s, "codigo_terminal").empty()) {
      sede = campoTexto(s, "id");
      codigo = campoTexto(s, "codigo_terminal");
      break;
    }
  if (codigo.empty())
    return {1, "Ninguna sede tiene aún un código de terminal: abra la terminal con `make run` y espere a que lo suba."};

  Json producto = Json::object();
  if (!orden->producto.empty()) {
    if (auto e = leer("/rest/v1/productos", productos)) return {1, *e};
    const std::string buscado = minusculasAscii(orden->producto);
    // The name must match in full, ignoring ASCII case. Without a break, the last of several equal
    // names is the one kept.
    for (const auto& p : productos)
      if (minusculasAscii(campoTexto(p, "nombre")) == buscado) producto = p;
    if (producto.empty()) return {1, "Producto desconocido: " + orden->producto + "."};
  }

  const Json fila = filaDemo(*orden, sede, codigo, producto);
  httplib::Headers escritura = cab;
  // A copy of the read headers, so the preference goes only with the write.
  escritura.emplace("Prefer", "return=minimal");
  auto r = cli.Post("/rest/v1/comandas_mesero", escritura, fila.dump(), "application/json");
  if (!r) return {1, "No se pudo conectar con la nube de demostración en " + url + "."};
  if (r->status < 200 || r->status >= 300)
    return {1, "La nube de demostración rechazó la solicitud (" + std::to_string(r->status) + "): " + r->body};
  // The id was generated on this side, so it can be reported without reading the response body.
  return {0, campoTexto(fila, "id")};
}

}  // namespace tarvo::nube_local
