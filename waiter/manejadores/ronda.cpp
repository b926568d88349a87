/*
 * Turns a waiter's request into lines on an account and saves them together with the request's own
 * handled mark. A round takes the account's stored lines, puts the request's items after them,
 * checks the new lines and the amounts, and settles the customer before the save begins. The save
 * calls back on its own connection, where the request is claimed first and the customer, table,
 * note and link follow. Only after a successful save do the account's tasks start, the cloud get
 * its acknowledgement and the page its event.
 */
#include "waiter/manejadores/ronda.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/app/app.h"
#include "core/app/punto_caida.h"
#include "core/base_datos/pool.h"
#include "core/texto/limites.h"
#include "core/texto/minusculas.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "platform/aleatorio.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/resolucion/resolver_producto.h"
#include "pos/venta/limites_linea.h"
#include "waiter/manejadores/cliente_mesero.h"
#include "waiter/manejadores/nombre_cuenta.h"
#include "waiter/recepcion/acuse.h"

namespace tarvo::waiter {

namespace {

constexpr std::string_view kCuentaDeRonda =
    "SELECT IFNULL(nombre_eventual, ''), IFNULL(cliente_id, '') FROM Pedidos WHERE id = ?";
// Each value is bound twice, once to test it and once to write it, so an empty one leaves its
// column alone. A stored 'Cliente 123' gives way to 'Ana', while a stored 'Luis' stays.
constexpr std::string_view kActualizarClienteRonda =
    "UPDATE Clientes SET telefono = CASE WHEN ? <> '' THEN ? ELSE telefono END, "
    "nombre = CASE WHEN ? <> '' AND (nombre IS NULL OR nombre = '' OR nombre LIKE 'Cliente %') THEN ? ELSE nombre END "
    "WHERE id = ?";
constexpr std::string_view kRegistrarClienteRonda =
    "INSERT INTO Clientes (id, nombre, rif_cedula, telefono) VALUES (?, ?, ?, ?)";
constexpr std::string_view kClientesPorNombre =
    "SELECT id, nombre FROM Clientes WHERE IFNULL(nombre, '') <> '' ORDER BY rowid";
constexpr std::string_view kMesaYNotaRonda =
    "UPDATE Pedidos SET mesa_identificador = CASE WHEN ? <> '' THEN ? ELSE mesa_identificador END, "
    "nota = CASE WHEN ? <> '' THEN ? ELSE nota END WHERE id = ?";
// Clears the closing date along with the state, so a closed account is open again for the round;
// one already paid at the table matches no row and keeps both.
constexpr std::string_view kReabrirRonda =
    "UPDATE Pedidos SET estado = 'abierto', fecha_cierre = NULL WHERE id = ? AND "
    "IFNULL(estado_mesa, '') <> 'PAGADA_EN_MESA'";
constexpr std::string_view kEnlazarRonda = "UPDATE Comandas_Externas SET pedido_id = ? WHERE id = ?";
constexpr std::string_view kSinClienteRonda = "UPDATE Pedidos SET cliente_id = '' WHERE id = ?";

// `parte` must not be empty: an empty one is found at every position and the loop would not end.
void quitarTodas(std::string& s, std::string_view parte) {
  for (auto i = s.find(parte); i != std::string::npos; i = s.find(parte, i)) s.erase(i, parte.size());
}

// A discount larger than the line makes it free, not a credit to the other lines: 2 × 5 with 12
// off gives 0, not -2.
double importeLinea(const pos::ItemCarrito& l) {
  return std::max(0.0, l.cantidad * l.precio_unitario - l.descuento);
}

struct ClienteRonda {
  std::string id, nombreGuardado;
};

// The customer a round names, and what must be written for it; the write
// goes with the save, so a crash leaves neither or both.
struct ClienteDeRonda {
  enum class Escritura { ninguna, completar, registrar } escritura = Escritura::ninguna;
  std::string id, nombre;
};

// The only customer of that name, when exactly one has it.
std::string clientePorNombre(bd::Pool& db, const std::string& nombre) {
  // Compared here and not in SQL because SQLite's built-in lower() folds ASCII only. Stored names
  // are trimmed first; the searched one is taken as it comes.
  const std::string buscado = minusculasUnicode(nombre);
  std::string id;
  int iguales = 0;
  (void)db.consultar(kClientesPorNombre, {}, [&](const bd::Fila& f) {
    if (minusculasUnicode(recortar(f.texto(1))) != buscado) return;
    // Counting goes on after the first match, since a second makes the name ambiguous: two rows
    // named 'Ana' give 2 and an empty result.
    if (++iguales == 1) id = f.texto(0);
  });
  return iguales == 1 ? id : std::string();
}

// With a document the customer is found (and completed) or registered;
// without one, the account's own or the only one of that name. Written
// locally only: the cloud learns of customers from its own sync.
ClienteDeRonda clienteDeRonda(App& app, bd::Pool& db, const ClienteMesero& cli, const std::string& clienteCuenta) {
  using E = ClienteDeRonda::Escritura;
  if (!cli.documento.empty()) {
    std::string id = buscarClientePorCedulaExacta(app, cli.documento);
    if (!id.empty()) return {E::completar, id, cli.nombre};
    // The id is drawn before the save, so the account can carry it while the customer's row waits
    // for the callback. Without a name, document 123 yields 'Cliente 123', which a later round
    // that brings a name can replace.
    return {E::registrar, nuevoUUID(), cli.nombre.empty() ? "Cliente " + cli.documento : cli.nombre};
  }
  if (!clienteCuenta.empty()) return {E::ninguna, clienteCuenta, ""};
  return {E::ninguna, cli.nombre.empty() ? std::string() : clientePorNombre(db, cli.nombre), ""};
}

// A customer that cannot be registered leaves the account without one.
void escribirCliente(bd::Enlace& e, const ClienteDeRonda& k, const ClienteMesero& cli, const std::string& pedido) {
  using E = ClienteDeRonda::Escritura;
  if (k.escritura == E::completar) {
    (void)e.ejecutar(kActualizarClienteRonda, {cli.telefono, cli.telefono, cli.nombre, cli.nombre, k.id});
  } else if (k.escritura == E::registrar) {
    // The save was given this id as the account's customer, so a refused insert has to blank it
    // again, or the account would point to a customer that does not exist.
    if (auto r = e.ejecutar(kRegistrarClienteRonda, {k.id, k.nombre, cli.documento, cli.telefono}); !r) {
      logf("[MeseroSync] Error registrando cliente {}: {}", cli.documento, r.error().mensaje);
      (void)e.ejecutar(kSinClienteRonda, {pedido});
      return;
    }
    logf("[MeseroSync] Cliente nuevo registrado localmente: {} (CI: {}, ID: {})", k.nombre, cli.documento, k.id);
  }
}

// The waiter's new lines pass the cashier's sale's bounds; a waiter has no
// business pricing below zero or sending a line that names nothing.
Resultado<void> validarRonda(const std::vector<pos::ItemCarrito>& nuevas, double total, double propina) {
  // Only the request's lines are checked one by one, numbered from 1 in the messages; the stored
  // ones count through `total`, which covers both.
  for (std::size_t i = 0; i < nuevas.size(); ++i) {
    const auto& l = nuevas[i];
    if (recortar(l.producto_id).empty() && recortar(l.nombre).empty())
      return fallo(fmt::format("línea {}: no indica producto ni nombre", i + 1), TipoError::Validacion);
    if (l.precio_unitario < 0)
      return fallo(fmt::format("línea {}: precio_unitario inválido: no puede ser negativo", i + 1),
                   TipoError::Validacion);
  }
  if (auto r = pos::validarLineasVenta(nuevas); !r) return r;
  if (auto r = validarImporte("total", total); !r) return r;
  return validarImporte("importe de la propina", propina);
}

}  // namespace

NotaRonda leerNotaRonda(std::string_view comentario, std::string_view referencia) {
  NotaRonda n{recortar(comentario), 0};
  // "[COPIAS:2]" wins; only the winning marker leaves the note.
  constexpr std::pair<std::string_view, int> kMarcasCopias[] = {{"[COPIAS:2]", 2}, {"[COPIAS:1]", 1}};
  // The table's order is the precedence: '[COPIAS:1] sin sal [COPIAS:2]' gives 2 copies and the
  // note '[COPIAS:1] sin sal'.
  for (auto [marca, copias] : kMarcasCopias) {
    if (n.nota.find(marca) == std::string::npos) continue;
    n.copias = copias;
    quitarTodas(n.nota, marca);
    n.nota = recortar(n.nota);
    break;
  }
  if (!referencia.empty()) {
    quitarTodas(n.nota, "[CUENTA_ID:" + std::string(referencia) + "]");
    n.nota = recortar(n.nota);
  }
  return n;
}

bool manejarRonda(App& app, const ComandaRemota& c, const std::vector<ItemComandaExterna>& items,
                  const std::optional<CuentaEncontrada>& cuenta) {
  auto db = app.db();
  // Without the column the claim inside the save would fail, so no request is worked on until it
  // exists.
  if (!db || !asegurarColumnaManejado(app)) return false;

  // Stored lines go back as they were read: sent ones keep their round, and
  // ones saved without sending go out with this round.
  std::vector<pos::ItemCarrito> lineas;
  double total = 0;
  if (cuenta) {
    lineas = orders::ObtenerDetallesPedido(app, cuenta->id);
    for (const auto& l : lineas) total += importeLinea(l);
  }

  const MesaComanda mesa = mesaDeComanda(c);
  const NotaRonda nota = leerNotaRonda(c.comentario_general, mesa.referencia);
  const std::string notaMin = minusculasUnicode(nota.nota);
  std::vector<pos::ItemCarrito> nuevas;
  nuevas.reserve(items.size());
  for (const auto& item : items) {
    const auto p = pos::resolverProductoLocal(app, item.producto_id, item.nombre);
    pos::ItemCarrito l;
    l.producto_id = p.producto_id;
    l.nombre = p.nombre;
    l.cantidad = item.cantidad;
    l.precio_unitario = item.precio_unitario;
    l.comentario = recortar(item.comentario);
    const bool primera = &item == &items.front();
    // The general note travels on the first new line only, and not when that comment already
    // contains it in any letter case: 'sin hielo' with the note 'Para llevar' gains a second row,
    // 'Nota: Para llevar'.
    if (primera && !nota.nota.empty() && minusculasUnicode(l.comentario).find(notaMin) == std::string::npos)
      l.comentario = l.comentario.empty() ? "Nota: " + nota.nota : l.comentario + "\nNota: " + nota.nota;
    total += l.cantidad * l.precio_unitario;
    nuevas.push_back(std::move(l));
  }
  // A request without a tip must not erase the account's: 0 over a stored 5 keeps 5, while 3
  // replaces it and is not added to it.
  const double propina = c.propina > 0 ? c.propina : (cuenta ? cuenta->propina : 0);
  // Checked before the new lines are moved away below. This false does not leave the request
  // pending: the refusal marks it as handled and sends the reason.
  if (auto v = validarRonda(nuevas, total, propina); !v) {
    rechazarComanda(app, c.id, v.error().mensaje);
    return false;
  }
  lineas.insert(lineas.end(), std::make_move_iterator(nuevas.begin()), std::make_move_iterator(nuevas.end()));

  const ClienteMesero cli = leerClienteMesero(c.cliente_nombre);
  ClienteRonda guardado;
  if (cuenta)
    (void)db->consultarFila(kCuentaDeRonda, {cuenta->id}, [&](const bd::Fila& f) {
      guardado.nombreGuardado = f.texto(0);
      guardado.id = f.texto(1);
    });
  const ClienteDeRonda cliente = clienteDeRonda(app, *db, cli, guardado.id);

  const std::string mesaRonda = mesaDeRonda(c.mesa_identificador);
  const bool sovantela = esPedidoSovantela(mesaRonda, c.mesero_nombre);
  const std::string nombre = nombreCuentaMesero({guardado.nombreGuardado, sovantela, mesaRonda, cli.nombre});

  // The customer, the table, the note, the link and the handled mark commit
  // with the round itself: a crash leaves the round applied with its mark
  // or not at all, and a repeat finds the mark and adds nothing.
  bool yaManejada = false;
  // Runs during the save and captures locals by reference, so it must not be kept beyond that
  // call. `yaManejada` carries out the reason, as the caller otherwise sees just a failed save.
  auto conLaCuenta = [&](bd::Enlace& e, const std::string& id) -> Resultado<void> {
    // Claimed before the other writes, so a repeated request stops before it touches the customer,
    // the table or the note.
    auto mia = reclamarComanda(e, c);
    if (!mia) return fallo(mia.error());
    if (!*mia) {
      yaManejada = true;
      return fallo("la solicitud ya fue atendida", TipoError::Validacion);
    }
    escribirCliente(e, cliente, cli, id);
    (void)e.ejecutar(kMesaYNotaRonda, {mesaRonda, mesaRonda, nota.nota, nota.nota, id});
    (void)e.ejecutar(kReabrirRonda, {id});
    (void)e.ejecutar(kEnlazarRonda, {id, c.id});
    puntoDeCaida("ronda-aplicada");
    return {};
  };
  auto guardada = orders::guardarCuenta(
      app, {.id = cuenta ? cuenta->id : std::string(),
            .sedeId = pos::columnaAjustes(*db, pos::kSedeTerminal),
            .usuarioId = "mesero-" + c.mesero_id,
            .clienteId = cliente.id,
            .nombre = nombre,
            .cedula = cli.documento,
            .telefono = cli.telefono,
            .mesero = c.mesero_nombre,
            .lineas = std::move(lineas),
            .total = total,
            .propina = propina,
            .copias = nota.copias,
            .conLaCuenta = conLaCuenta});
  // Tested before the general failure, because the save reports an error here too. The
  // acknowledgement is repeated since the earlier one may not have reached the cloud.
  if (yaManejada) {
    acusarComandaEnNube(app, c.id);
    return false;
  }
  if (!guardada) {
    logf("[MeseroSync] Error guardando comanda {}: {}", c.id, guardada.error().mensaje);
    return false;
  }
  puntoDeCaida("ronda-confirmada");
  // Copied out first, as the next line moves the saved result away.
  const std::string id = guardada->pedidoId;
  orders::lanzarTareasCuenta(app, std::move(*guardada));
  // The mark is already committed, so an acknowledgement lost here adds no second round: a repeat
  // ends in the `yaManejada` branch.
  acusarComandaEnNube(app, c.id);
  logf("[MeseroSync] Comanda {} → pedido {} (mesa {})", c.id, id, c.mesa_identificador);
  app.emitir("comanda_recibida", nlohmann::json{{"id", c.id},
                                                {"pedido_id", id},
                                                {"mesa_identificador", c.mesa_identificador},
                                                {"mesero_nombre", c.mesero_nombre},
                                                {"cliente_nombre", c.cliente_nombre},
                                                {"es_sovantela", sovantela}});
  return true;
}

}  // namespace tarvo::waiter
