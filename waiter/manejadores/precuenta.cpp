#include "waiter/manejadores/precuenta.h"

#include <nlohmann/json.hpp>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/texto/minusculas.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/servicios_pos.h"
#include "pos/venta/limites_linea.h"
#include "waiter/manejadores/lineas_precuenta.h"
#include "waiter/recepcion/acuse.h"
#include "waiter/recepcion/busqueda_cuenta.h"

namespace tarvo::waiter {

namespace {

// False when a present key holds another type than its field's.
template <class T>
bool campoPrecuenta(const nlohmann::json& j, const char* clave, T& destino) {
  auto it = j.find(clave);
  if (it == j.end() || it->is_null()) return true;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return false;
  } else {
    if (!it->is_number()) return false;
  }
  destino = it->get<T>();
  return true;
}

// The text after `marcador` up to "[", a line feed or a carriage return, trimmed.
std::optional<std::string> textoTrasMarcador(std::string_view s, std::string_view marcador) {
  auto i = s.find(marcador);
  if (i == std::string_view::npos) return std::nullopt;
  auto resto = s.substr(i + marcador.size());
  return recortar(resto.substr(0, resto.find_first_of("[\n\r")));
}

std::string solicitanteDePrecuenta(const ComandaRemota& c) {
  auto quien = textoTrasMarcador(c.comentario_general, "Solicitada por mesero ");
  if (!quien) quien = textoTrasMarcador(c.comentario_general, "Solicitada por ");
  if (quien && !quien->empty()) return *quien;
  return recortar(c.mesero_nombre);
}

std::string atendidoPorPrecuenta(const std::string& meseroCuenta, const ComandaRemota& c) {
  for (std::string v : {meseroCuenta, valorMarcador(c.comentario_general, "[MESERO_ORIGINAL:").value_or(""),
                        c.mesero_nombre})
    if (!recortar(v).empty()) return recortar(v);
  return "Mesero";
}

}  // namespace

double tasaDePrecuenta(double tasa, double puntos) {
  const double r = tasa + puntos > 1 ? tasa + puntos : tasa;
  return r > 1 ? r : 1;
}

std::vector<pos::ItemCarrito> lineasDePrecuenta(std::string_view items) {
  const auto j = nlohmann::json::parse(items, nullptr, false);
  if (!j.is_array()) return {};
  std::vector<pos::ItemCarrito> r;
  for (const auto& e : j) {
    pos::ItemCarrito l;
    if (!e.is_object() || !campoPrecuenta(e, "producto_id", l.producto_id) || !campoPrecuenta(e, "nombre", l.nombre) ||
        !campoPrecuenta(e, "cantidad", l.cantidad) || !campoPrecuenta(e, "precio_unitario", l.precio_unitario) ||
        !campoPrecuenta(e, "comentario", l.comentario))
      return {};
    r.push_back(std::move(l));
  }
  return r;
}

void imprimirPrecuentaMesero(App& app, const ComandaRemota& c) {
  std::optional<CuentaEncontrada> cuenta;
  pos::Precuenta p;
  if (auto db = app.db()) {
    if (auto con = db->prestar()) {
      // The look-up and the lines from one snapshot: the file's read lock
      // is taken once, not once a statement.
      const bool unaLectura = con->ejecutar("BEGIN").has_value();
      cuenta = buscarCuentaDeComanda(*con, c, ClaseSolicitud::precuenta);
      if (cuenta) p.lineas = lineasDePrecuentaGuardadas(*con, cuenta->id);
      if (unaLectura) (void)con->ejecutar("COMMIT");
    }
  }
  std::string nombreCuenta, meseroCuenta;
  if (cuenta) {
    p.pedido_id = cuenta->id;
    nombreCuenta = cuenta->nombre_eventual;
    meseroCuenta = cuenta->mesero_nombre;
    // None stored here: the cloud's, as the account's reader would give.
    if (p.lineas.empty()) p.lineas = orders::ObtenerDetallesPedido(app, cuenta->id);
  }
  if (p.lineas.empty() && !c.items.empty()) {
    // Lines a sale would refuse are no lines to print a total from.
    auto propias = lineasDePrecuenta(c.items);
    if (auto v = pos::validarLineasVenta(propias); !v)
      logf("[MeseroSync] Precuenta de mesa {}: se imprime sin las líneas de la solicitud: {}", c.mesa_identificador,
           v.error().mensaje);
    else
      p.lineas = std::move(propias);
  }
  // What the table is charged before any discount.
  for (const auto& l : p.lineas) p.total += l.cantidad * l.precio_unitario;
  std::string cliente = recortar(c.cliente_nombre);
  if (cliente.empty() && cuenta) cliente = nombreCuenta;
  p.cliente = c.mesa_identificador;
  if (!cliente.empty() && minusculasUnicode(cliente) != minusculasUnicode(c.mesa_identificador))
    p.cliente = c.mesa_identificador + " - " + cliente;
  const std::string mesero = atendidoPorPrecuenta(meseroCuenta, c);
  p.mesero = mesero;
  p.cajero = "Caja";
  const std::string solicitante = solicitanteDePrecuenta(c);
  p.extras = {solicitante};
  const std::string pedido = p.pedido_id;
  const double total = p.total;

  if (auto cfg = GetConfigSinClave(app)) {
    p.tasa = tasaDePrecuenta(cfg->tasa_bcv_nube, cfg->puntos_ajuste);
    // Handed over, not copied: nothing here reads the record after the print.
    if (auto r = pos::serviciosPos(app).ImprimirPrecuentaRaw(app, std::move(p), *cfg); !r)
      logf("[MeseroSync] Error imprimiendo precuenta de mesa {}: {}", c.mesa_identificador, r.error().mensaje);
    else
      logf("[MeseroSync] Precuenta de mesa {} (Atendido por {}, Solicitado por {}) impresa exitosamente",
           c.mesa_identificador, mesero, solicitante);
  }
  // Member by member: a braced list first builds every pair as an array.
  nlohmann::json aviso(nlohmann::json::value_t::object);
  aviso["mesa"] = c.mesa_identificador;
  aviso["mesero"] = mesero;
  aviso["pedido"] = pedido;
  aviso["total"] = total;
  app.emitir("precuenta_impresa_remota", aviso);
}

void manejarPrecuenta(App& app, const ComandaRemota& c) {
  imprimirPrecuentaMesero(app, c);
  marcarComandaRecibida(app, c.id);
}

}  // namespace tarvo::waiter
