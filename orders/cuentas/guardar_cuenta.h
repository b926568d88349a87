#pragma once
// Saving an open account: header, balance and every line rewritten in one
// transaction with its cloud copy queued; after the commit the kitchen hears
// of the new round and of what was taken out, and the live copy is sent.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orders/cancelaciones/deteccion.h"
#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}

namespace tarvo::orders {

// Arguments in the page's order: account id (empty: a new one), branch,
// cashier (empty: "cajero-1"; "mesero-..." is a waiter's round), customer
// id, account name, document, phone, waiter, every line of the account
// (sent and unsent), total and tip in dollars, and the kitchen copies of
// the new round (0: the stations' own). Returns the account id.
Resultado<std::string> GuardarComandaAbiertaConCopias(App& app, std::string id, std::string sedeId,
                                                      std::string usuarioId, std::string clienteId,
                                                      std::string nombre, std::string cedula, std::string telefono,
                                                      std::string mesero, std::vector<pos::ItemCarrito> lineas,
                                                      double total, double propina, int copias);
Resultado<std::string> GuardarComandaAbierta(App& app, std::string id, std::string sedeId, std::string usuarioId,
                                             std::string clienteId, std::string nombre, std::string cedula,
                                             std::string telefono, std::string mesero,
                                             std::vector<pos::ItemCarrito> lineas, double total, double propina);
// Unsent lines stay unsent (round 0); nothing goes to the kitchen.
Resultado<std::string> GuardarComandaSinImprimir(App& app, std::string id, std::string sedeId, std::string usuarioId,
                                                 std::string clienteId, std::string nombre, std::string cedula,
                                                 std::string telefono, std::string mesero,
                                                 std::vector<pos::ItemCarrito> lineas, double total, double propina);

struct DatosCuenta {
  std::string id, sedeId, usuarioId, clienteId, nombre, cedula, telefono, mesero;
  std::vector<pos::ItemCarrito> lineas;
  double total = 0, propina = 0;
  int copias = 0;
  bool enviarRonda = true;  // false: the save without printing
  // The caller's own writes that stand or fall with the save, run on its
  // transaction just before the commit; an error fails the save.
  std::function<Resultado<void>(bd::Enlace&, const std::string& pedidoId)> conLaCuenta;
};

// What a committed save still has to start.
struct TareasCuenta {
  std::string pedidoId;
  CancelacionPendiente cancelacion;
  std::vector<pos::ItemCarrito> ronda;  // the new round's lines
  int64_t numeroRonda = 0;
  std::string mesa, mesero;
  int copias = 0;
  bool sinPantallas = false;
};

// The save up to its commit, starting nothing.
Resultado<TareasCuenta> guardarCuenta(App& app, DatosCuenta d);

// The live copy, and the pending kitchen jobs the save wrote, as tasks of
// the App.
void lanzarTareasCuenta(App& app, TareasCuenta t);

// The account's live copy, rebuilt from the stored lines in a task.
void lanzarEspejoCuenta(App& app, std::string pedidoId);

}  // namespace tarvo::orders
