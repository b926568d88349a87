#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace tarvo::pos {

// A customer as the searches return it.
struct ClientePOS {
  std::string id;
  std::string nombre;
  std::string rif_cedula;
  std::string telefono;
  std::string lista_precio_id;

  bool operator==(const ClientePOS&) const = default;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ClientePOS, id, nombre, rif_cedula, telefono, lista_precio_id)

}  // namespace tarvo::pos
