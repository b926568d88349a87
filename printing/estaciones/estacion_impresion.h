#pragma once
// One print station: a preparation area (kitchen, bar, grill) and its one
// output, a printer or a kitchen display screen. Kitchen tickets print on
// it; orders/ keeps the table and the routing.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {

struct EstacionImpresion {
  std::string ID;
  std::string Nombre;
  std::string Impresora;                  // a printer, "pantalla:<screen>", or "" for none
  std::string TipoImpresora = "windows";  // "windows", "escpos" or "pantalla"
  std::string Papel = "80mm";
  int64_t TamanoFuente = 100;  // percent
  int64_t Copias = 1;
  bool EsPrincipal = false;
  bool Activa = true;
  std::vector<std::string> CategoriasIDs;  // derived on reading, never stored

  bool operator==(const EstacionImpresion&) const = default;
};

// What a station reads as when its columns are NULL, zero or negative.
constexpr int64_t kTamanoFuenteEstacion = 100;
constexpr int64_t kCopiasEstacion = 1;

// Keys in field order; `categorias_ids` left out when empty.
void to_json(nlohmann::json& j, const EstacionImpresion& e);
void to_json(nlohmann::ordered_json& j, const EstacionImpresion& e);
// The page's record: missing members are empty (0, false); anything but an
// object, or a member of the wrong type, throws puente::DatoInvalido naming it.
void from_json(const nlohmann::json& j, EstacionImpresion& e);

}  // namespace tarvo
