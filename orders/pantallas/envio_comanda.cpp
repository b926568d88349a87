/*
 * Builds the JSON body of a kitchen order for the display screens and posts it to the cloud in a
 * single attempt. Both public sends resolve the credentials first and stop with a validation error
 * when these are incomplete. They then shape the order lines, fill in blank table and waiter
 * texts, and hand the body to one shared helper. That helper turns the outcome into a Resultado,
 * using log and error texts chosen by the caller. No state is kept between calls.
 */
#include "orders/pantallas/envio_comanda.h"

#include <unordered_map>

#include "core/nube/peticion.h"
#include "core/texto/minusculas.h"
#include "orders/pantallas/credenciales.h"
#include "orders/pantallas/nombres.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritura_json.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo::orders {

namespace {

// Keys in this order: the screens' clients read them so. The order and the
// line's round let a screen tell a repeated send from a new round.
nlohmann::ordered_json itemPayload(const pos::ItemCarrito& i, bool esEstacion, const std::string& pedidoId) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["producto_id"] = i.producto_id;
  j["nombre"] = i.nombre;
  j["cantidad"] = i.cantidad;
  j["precio_unitario"] = i.precio_unitario;
  j["comentario"] = i.comentario;
  j["es_estacion"] = esEstacion;
  j["pedido_id"] = pedidoId;
  j["ronda"] = i.ronda;
  return j;
}

// Quantities and prices are not part of it: the same dish is the same line.
std::string claveLinea(const pos::ItemCarrito& i) {
  // Case is ignored in the name only; the product id and the comment must match exactly once
  // trimmed. Product "A" named " Arepa " without a comment gives "A|arepa|".
  return recortar(i.producto_id) + "|" + minusculasUnicode(recortarEspacios(i.nombre)) + "|" + recortar(i.comentario);
}

std::string textoO(std::string_view texto, const char* siVacio) {
  std::string t = recortar(texto);
  return t.empty() ? std::string(siVacio) : t;
}

// Each send's own log lines and error texts.
struct Textos {
  // Runtime format string; its {} takes the HTTP status.
  const char* errorHttp;
  // Runtime format string; its {} takes the client's error message.
  const char* errorRed;
  // Returned to the caller as it stands, so it has no placeholder.
  const char* sinConexion;
  // Prefix put before the exception's text when the body can't be written.
  const char* preparando;
};

// The one POST both sends share; the caller logs its success.
Resultado<void> enviar(const CredencialesNube& c, const nlohmann::ordered_json& cuerpo, const Textos& t) {
  std::string texto;
  // A body that can't be written as JSON becomes an error result here, before the client exists,
  // so nothing has been sent.
  try {
    texto = puente::escribirJson(cuerpo);
  } catch (const std::exception& e) {
    return fallo(std::string(t.preparando) + ": " + e.what());
  }
  http::Cliente cliente(kLimiteEnvioPantalla);
  auto r = cliente.enviar(http::Peticion{"POST", c.destino.url + "/rest/v1/rpc/pos_enviar_comanda_kds",
                                         nube::cabecerasNube(c.destino, c.destino.clave, true), std::move(texto)});
  if (!r) {
    // A validation error is told apart from network trouble: it goes back with its own message and
    // is not logged here.
    if (r.error().tipo == TipoError::Validacion) return fallo(r.error().envolver("error creando conexión KDS"));
    // The format text is only known at run time, so the compiler can't check that its placeholders
    // match the argument.
    logf(fmt::runtime(t.errorRed), r.error().mensaje);
    return fallo(t.sinConexion, TipoError::Red);
  }
  if (!r->exito()) {
    logf(fmt::runtime(t.errorHttp), r->estado);
    return fallo(fmt::format("el servidor rechazó la comanda digital (HTTP {})", r->estado), TipoError::Servidor);
  }
  return {};
}

}  // namespace

nlohmann::ordered_json itemsParaPantalla(const std::vector<pos::ItemCarrito>& deEstacion,
                                         const std::vector<pos::ItemCarrito>& deRonda, const std::string& pedidoId) {
  auto items = nlohmann::ordered_json::array();
  // Counts the station's lines by key, so that each one cancels a single line of the round. With
  // two equal lines in the station and three in the round, two are skipped and the third is sent
  // with es_estacion false.
  std::unordered_map<std::string, int> pendientes;
  for (const auto& i : deEstacion) {
    ++pendientes[claveLinea(i)];
    items.push_back(itemPayload(i, true, pedidoId));
  }
  for (const auto& i : deRonda) {
    auto it = pendientes.find(claveLinea(i));
    if (it != pendientes.end() && it->second > 0) {
      --it->second;  // already there as the station's own
      continue;
    }
    items.push_back(itemPayload(i, false, pedidoId));
  }
  return items;
}

Resultado<void> EnviarComandaPantallaDigital(App& app, const std::string& pedidoId,
                                             const std::vector<pos::ItemCarrito>& deEstacion,
                                             const std::vector<pos::ItemCarrito>& deRonda, const std::string& mesa,
                                             const std::string& mesero, const EstacionImpresion& estacion,
                                             bool esCancelacion, const std::string& comentarioGeneral) {
  const CredencialesNube c = resolverCredencialesNube(app);
  if (!c.completas()) return fallo(kSedeIncompleta, TipoError::Validacion);
  // Empty when the printer text has no colon; the order is still sent, with an empty destination.
  const std::string pantalla = pantallaDeEnvio(estacion.Impresora);
  const std::string mesaEnviada = textoO(mesa, "Mostrador");
  nlohmann::ordered_json cuerpo{{"p_sede_id", c.sede},
                                {"p_mesa_identificador", mesaEnviada},
                                {"p_mesero_nombre", textoO(mesero, "Caja POS")},
                                {"p_items", itemsParaPantalla(deEstacion, deRonda, recortar(pedidoId))},
                                {"p_pantalla_destino", pantalla},
                                {"p_comentario_general", comentarioGeneral},
                                {"p_es_cancelacion", esCancelacion}};
  // The four texts are positional and must follow the field order of Textos: status log, network
  // log, connection error, body error.
  auto r = enviar(
      c, cuerpo,
      {"[KDS] Error HTTP {} enviando comanda a pantalla digital", "[KDS] Error enviando comanda a pantalla digital: {}",
       "sin conexión con la nube para enviar a pantalla", "error preparando comanda digital"});
  if (!r) return r;
  logf("[KDS] Comanda enviada exitosamente a pantalla '{}' (estación: {}, mesa: {})", pantalla, estacion.Nombre,
       mesaEnviada);
  return {};
}

Resultado<void> EnviarComandaDirectaKDS(App& app, const std::string& pedidoId,
                                        const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                        const std::string& mesero) {
  const CredencialesNube c = resolverCredencialesNube(app);
  if (!c.completas()) return fallo(kSedeIncompleta, TipoError::Validacion);
  // There are no reference lines here, so nothing is matched or dropped: equal lines are each
  // sent.
  auto items = nlohmann::ordered_json::array();
  for (const auto& i : lineas) items.push_back(itemPayload(i, true, recortar(pedidoId)));
  const std::string mesaEnviada = textoO(mesa, "Venta Directa");
  nlohmann::ordered_json cuerpo{{"p_sede_id", c.sede},
                                {"p_mesa_identificador", mesaEnviada},
                                {"p_mesero_nombre", textoO(mesero, "Caja POS")},
                                {"p_items", std::move(items)},
                                {"p_pantalla_destino", ""},
                                {"p_comentario_general", "[VENTA DIRECTA]"},
                                {"p_es_cancelacion", false}};
  auto r = enviar(c, cuerpo,
                  {"[KDS] Error HTTP {} enviando comanda directa a KDS",
                   "[KDS] Error enviando venta directa a pantalla digital: {}",
                   "sin conexión con la nube para enviar a pantalla KDS", "error preparando comanda digital KDS"});
  if (!r) return r;
  // The count is of lines, not units: one line with quantity 3 logs as 1.
  logf("[KDS] Venta directa enviada exitosamente a KDS (identificador: {}, {} productos)", mesaEnviada, lineas.size());
  return {};
}

}  // namespace tarvo::orders
