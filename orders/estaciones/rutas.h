#pragma once
// Which station prepares what: categories routed to a station, products
// that override their category's, and the lists the station settings show.
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

struct CategoriaEstacionDTO {
  std::string ID;
  std::string Nombre;
  std::string EstacionID;  // "" when the principal takes it
  bool SeparaComanda = false;
};

struct ProductoEstacionDTO {
  std::string ID;
  std::string Nombre;
  std::string CategoriaID;
  std::string CategoriaNombre;  // "Sin Categoría" without a known category
  std::string EstacionID;       // the product's own override, or ""
  std::string EstacionEfectivaID;
};

void to_json(nlohmann::json& j, const CategoriaEstacionDTO& c);
void to_json(nlohmann::json& j, const ProductoEstacionDTO& p);

// An empty station unroutes the category and drops its own-ticket mark.
Resultado<void> AsignarEstacionACategoria(App& app, const std::string& categoriaId, const std::string& estacionId);
Resultado<void> SetCategoriaSeparaComanda(App& app, const std::string& categoriaId, bool separa);
// All or nothing; an empty station keeps the own-ticket mark.
Resultado<void> AsignarEstacionesCategorias(App& app, const std::map<std::string, std::string>& rutas);
Resultado<void> AsignarEstacionAProducto(App& app, const std::string& productoId, const std::string& estacionId);

// Active products with the station each one ends up on; a blank category
// means all.
Resultado<std::vector<ProductoEstacionDTO>> GetProductosParaEstaciones(App& app, const std::string& categoriaId);

// The local categories; before the first inward pull an empty table is
// filled from the cloud once, when the breaker allows it.
Resultado<std::vector<CategoriaEstacionDTO>> GetCategoriasParaEstaciones(App& app);
inline constexpr std::chrono::seconds kLimiteCategoriasNube{3};

}  // namespace tarvo::orders
