#pragma once
// Unique rules of the cloud's tables beside their keys: a row that agrees with
// another on every column of a rule, under another key, is refused as the
// database would refuse it (409, code "23505", the index named).
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tarvo::nube_local {

struct IndiceUnico {
  std::string nombre;
  std::vector<std::string> columnas;  // a row with a null or empty value in any of them is not covered
};

// The rules every stand-in starts with: one open account per table of a
// branch (`pos_cuentas_abiertas`, `sede_id` and a non-empty `numero_documento`), one closing per
// branch, date, shift and cashier (`cierres_caja`).
std::vector<std::pair<std::string, IndiceUnico>> indicesUnicosIniciales();

// The rows that may clash with `nueva` under a rule (the caller's index on
// the rule's columns narrows them).
using CandidatasUnicas = std::function<std::vector<const nlohmann::json*>(const IndiceUnico&, const nlohmann::json& nueva)>;

// The name of the rule `nueva` breaks among the candidates (rows with the
// same key `claves` do not count), or "".
std::string violacionUnica(const std::vector<IndiceUnico>& indices, const CandidatasUnicas& candidatas,
                           const nlohmann::json& nueva, const std::vector<std::string>& claves);

}  // namespace tarvo::nube_local
