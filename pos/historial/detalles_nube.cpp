// A past sale's lines: this till's, else the cloud's function, else the
// cloud's line table. It never calls back into the open accounts' reader,
// so the two never bounce a request between them.
#include <algorithm>
#include <chrono>

#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "core/nube/campos.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"
#include "pos/historial/historial.h"
#include "pos/historial/nube_historial.h"
#include "pos/registros/lineas_pedido.h"

namespace tarvo::pos {

namespace {

// The two limits add up: when the function call runs out its 8 seconds, the table is still asked
// with its own 10, so a caller can wait about 18 seconds in the worst case.
constexpr auto kLimiteRpcDetalles = std::chrono::seconds(8);
constexpr auto kLimiteRestDetalles = std::chrono::seconds(10);

// Every failure here ends in an empty list, and so does a sale without lines; ObtenerDetallesNube
// reads both as "ask the table next".
std::vector<ItemCarrito> porFuncion(const nube::DestinoNube& d, const std::string& id) {
  http::Cliente cliente(kLimiteRpcDetalles);
  // This function is public: it takes the publishable key as the bearer.
  auto r = cliente.enviar(http::Peticion{"POST", d.url + "/rest/v1/rpc/pos_obtener_detalles_venta",
                                         nube::cabecerasNube(d, d.clave, true),
                                         nlohmann::json{{"p_identificador", id}}.dump()});
  if (!r || r->estado != 200) return {};
  // With exceptions switched off, a malformed body parses to a discarded value, which is no object
  // and leaves at the next check.
  auto j = nlohmann::json::parse(r->cuerpo, nullptr, false);
  // Only a JSON true counts as success: a missing "ok" becomes null, and neither null, 1 nor
  // "true" equals true.
  if (!j.is_object() || j.value("ok", nlohmann::json()) != true) return {};
  auto it = j.find("detalles");
  if (it == j.end() || !it->is_array()) return {};
  std::vector<ItemCarrito> lineas;
  for (const auto& e : *it) {
    if (!e.is_object()) continue;
    ItemCarrito i;
    i.producto_id = nube::campoTexto(e, "producto_id");
    i.nombre = nube::campoTexto(e, "nombre");
    i.cantidad = nube::campoNumero(e, "cantidad");
    i.precio_unitario = nube::campoNumero(e, "precio_unitario");
    i.descuento = nube::campoNumero(e, "descuento");
    i.comentario = nube::campoTexto(e, "comentario");
    // "notas" is read only when "comentario" came out empty, so a line carrying both keeps its
    // "comentario".
    if (i.comentario.empty()) i.comentario = nube::campoTexto(e, "notas");
    i.impreso_cocina = true;
    lineas.push_back(std::move(i));
  }
  return lineas;
}

// The shape of a JWT, whose header, payload and signature are joined by two dots: "a.b.c" passes,
// "a.b" does not. Nothing inside the parts is looked at.
bool tieneTresPartes(const std::string& token) { return std::count(token.begin(), token.end(), '.') == 2; }

std::vector<ItemCarrito> porTabla(App& app, const std::string& id) {
  auto cfg = GetConfig(app);
  if (!cfg) return {};
  const nube::DestinoNube d = nube::destinoNube(cfg->supabase_url, cfg->supabase_key);
  if (!d.configurado()) return {};
  // productos(nombre) asks for the related product's row inside each line, so one request brings
  // the names too. The id is escaped because it becomes part of the query string.
  const std::string url = d.url +
                          "/rest/v1/ventas_detalles?select=producto_id,cantidad,precio_unitario,descuento,"
                          "productos(nombre)&factura_id=eq." +
                          nube::escaparConsulta(id);
  http::Cliente cliente(kLimiteRestDetalles);
  // A master_key shaped like a token goes as the bearer; any other value, the empty one included,
  // gives way to the publishable key.
  const std::string bearer = tieneTresPartes(cfg->master_key) ? cfg->master_key : d.clave;
  auto r = cliente.enviar(http::Peticion{"GET", url, nube::cabecerasNube(d, bearer), {}});
  if (!r) return {};
  // Whatever the status: a body that is a list of lines is read.
  auto filas = arregloDeObjetos(r->cuerpo);
  // An error answer that is a JSON object, not a list, ends here with no lines.
  if (!filas) return {};
  std::vector<ItemCarrito> lineas;
  for (const auto& f : *filas) {
    ItemCarrito i;
    i.producto_id = nube::campoTexto(f, "producto_id");
    i.cantidad = nube::campoNumero(f, "cantidad");
    i.precio_unitario = nube::campoNumero(f, "precio_unitario");
    i.descuento = nube::campoNumero(f, "descuento");
    auto p = f.find("productos");
    // The order of the tests matters: p is dereferenced only once it is known not to be end(), and
    // the name only once it is a string. A line whose product is null or absent is kept, named
    // "Producto".
    const bool conNombre = p != f.end() && p->is_object() && p->contains("nombre") && (*p)["nombre"].is_string();
    i.nombre = conNombre ? (*p)["nombre"].get<std::string>() : "Producto";
    lineas.push_back(std::move(i));
  }
  return lineas;
}

}  // namespace

// The first source with at least one line wins and the later ones are not asked. An empty result
// can mean a blank id, a sale without lines or a failure in every source, and the caller cannot
// tell which.
std::vector<ItemCarrito> ObtenerDetallesNube(App& app, const std::string& idDado) {
  const std::string id = recortar(idDado);
  if (id.empty()) return {};
  if (auto locales = leerLineasPedidoLocal(app, id); !locales.empty()) return locales;
  const nube::DestinoNube d = nube::destinoDe(app);
  if (d.configurado())
    if (auto lineas = porFuncion(d, id); !lineas.empty()) return lineas;
  return porTabla(app, id);
}

}  // namespace tarvo::pos
