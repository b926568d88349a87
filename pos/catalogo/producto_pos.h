#pragma once
// One product as the catalogue returns it and as a product save receives it.
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/puente/lector_json.h"
#include "platform/resultado.h"

namespace tarvo::pos {

using puente::Json;

struct ProductoPOS {
  std::string producto_id;
  std::string nombre;
  std::string codigo_barras;  // "" when none
  double precio_venta = 0;    // dollars
  bool precio_modificable = false;
  bool aplica_listas_precios = true;
  std::vector<std::string> notas_preparacion;  // never null in JSON
  std::optional<double> stock;                 // the terminal keeps no stock: null
  std::string grupo_similar;
  std::map<std::string, double> precios_listas;   // list id -> price
  std::map<std::string, double> precios_minimos;  // list id -> minimum quantity, only >= 2

  bool operator==(const ProductoPOS&) const = default;
};

// The two maps are left out when empty.
void to_json(Json& j, const ProductoPOS& p);
// Lenient, as the order records: a wrong type is an error naming the field
// (from_json throws it as puente::DatoInvalido).
Resultado<ProductoPOS> leerProductoPOS(const Json& j);
void from_json(const Json& j, ProductoPOS& p);

}  // namespace tarvo::pos
