#pragma once
// The subset of the REST filter syntax that the terminal sends:
// `col=eq.v`, `neq.`, `gt.`, `gte.`, `lt.`, `lte.`, `like.` and `ilike.`
// (with * as the wildcard; ilike ignores case), `imatch.` (a case-blind
// regular expression), `in.(a,b,"c,d")`, `is.null|true|false`,
// `or=(a.eq.1,b.gt.2,c.ilike."*x,y*")`, plus `select`, `order` and `limit`.
// Parameters arrive already decoded. In `in.(...)` and in `or=(...)` a
// quoted value may escape `"` and `\` with a backslash;
// `gt.`, `gte.`, `lt.` and `lte.` compare two time stamps as instants.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo::nube_local {

using Json = nlohmann::json;
using Parametros = std::vector<std::pair<std::string, std::string>>;

struct Condicion {
  std::string columna;
  std::string operador;
  std::string valor;
};

struct Orden {
  std::string columna;
  bool descendente = false;
};

struct Consulta {
  std::vector<Condicion> y;                    // all must hold
  std::vector<std::vector<Condicion>> o;       // each group: one must hold
  std::vector<std::string> columnas;           // empty: all
  std::vector<Orden> orden;
  std::optional<std::size_t> limite;
  std::optional<std::size_t> desde;
};

// The raw query ("a=eq.1&b=in.(x%2Cy)") split and percent-decoded, in order.
// Only the query: a form-encoded body never becomes filters.
Parametros parametrosDeConsulta(std::string_view consulta);

// Parses the query; the error names what was not understood, as the cloud's
// 400 answer does. `on_conflict` and `columns` are not filters.
std::optional<Consulta> interpretarConsulta(const Parametros& params, std::string& error);

bool cumple(const Json& fila, const Consulta& c);

// Filters, orders, limits and projects `filas` by `c`.
Json aplicar(const std::vector<Json>& filas, const Consulta& c);

// The same answer as text, written straight from the rows.
std::string aplicarTexto(const std::vector<Json>& filas, const Consulta& c);

Json proyectar(const Json& fila, const std::vector<std::string>& columnas);

}  // namespace tarvo::nube_local
