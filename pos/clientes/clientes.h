#pragma once
// The customers of the till: search, lookup by document, and the three
// writers, each of which queues its change for the cloud when the terminal
// belongs to a company. Texts are trimmed on entry.
#include <optional>
#include <string>
#include <vector>

#include "pos/clientes/cliente_pos.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// At most 15 customers matching by name, document or phone, those that
// begin with the query first; folded on both sides.
Resultado<std::vector<ClientePOS>> BuscarClientes(App& app, const std::string& consulta);

// The customer with that document; with 4 digits or more also by the digits
// alone. None is not an error.
Resultado<std::optional<ClientePOS>> BuscarClienteCedula(App& app, const std::string& documento);

// Sets the customer's default list, or clears it with an empty list id.
Resultado<void> AsignarListaPrecioCliente(App& app, const std::string& clienteId, const std::string& listaId);

// Overwrites name, document and phone as given.
Resultado<void> ActualizarCliente(App& app, const std::string& id, const std::string& rifCedula,
                                  const std::string& nombre, const std::string& telefono);

// Finds the customer by document (by name when none is given) and updates
// it, or creates it; returns its id (empty, writing nothing, for an empty
// name). A blank phone or document keeps the stored one.
Resultado<std::string> GuardarClienteLocal(App& app, const std::string& rifCedula, const std::string& nombre,
                                           const std::string& telefono);

}  // namespace tarvo::pos
