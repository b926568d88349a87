/*
 * Publishes the customer functions to the page under their own names, each as a lambda that
 * forwards its arguments. The lambdas hold the App by reference, so it must outlive the registry.
 */
#include "pos/clientes/operaciones_clientes.h"

#include "pos/clientes/clientes.h"

namespace tarvo::pos {

void registrarOperacionesClientes(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("BuscarClientes", [&app](std::string q) { return BuscarClientes(app, q); });
  // No customer is the page's null.
  ops.agregar("BuscarClienteCedula", [&app](std::string doc) -> Resultado<nlohmann::json> {
    auto r = BuscarClienteCedula(app, doc);
    if (!r) return fallo(r.error());
    return *r ? nlohmann::json(**r) : nlohmann::json(nullptr);
  });
  ops.agregar("AsignarListaPrecioCliente",
              [&app](std::string cliente, std::string lista) { return AsignarListaPrecioCliente(app, cliente, lista); });
  // The argument order is part of the page's contract: all are strings, so a swapped document and
  // name would still compile.
  ops.agregar("ActualizarCliente", [&app](std::string id, std::string doc, std::string nombre, std::string tel) {
    return ActualizarCliente(app, id, doc, nombre, tel);
  });
  ops.agregar("GuardarClienteLocal", [&app](std::string doc, std::string nombre, std::string tel) {
    return GuardarClienteLocal(app, doc, nombre, tel);
  });
}

}  // namespace tarvo::pos
