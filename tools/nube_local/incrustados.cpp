/*
 * Joins embedded tables into the rows of a select when its column list holds entries such as
 * `tabla(cols)`. incrustar first turns those entries into Incrustado records, rewriting the
 * caller's query as it goes, then makes one pass per record that hashes the embedded rows by key
 * and attaches the matches to a copy of the base rows. An embed inside an embed is resolved by
 * recursion on the embedded table. The joinable pairs come from a fixed table, so a new pair needs
 * an entry there.
 */
#include "tools/nube_local/incrustados.h"

#include <unordered_map>

namespace tarvo::nube_local {

namespace {

// `columna` belongs to the base row when `aUno` is true and to the embedded row otherwise; the
// other side of the match is `id` in both cases.
struct Relacion {
  const char* base;
  const char* incrustada;
  const char* columna;
  bool aUno;  // the base row names the embedded row's id; else the reverse, a list
};

constexpr Relacion kRelaciones[] = {
    {"ventas_facturas", "ventas_pagos", "factura_id", false},
    {"ventas_facturas", "ventas_detalles", "factura_id", false},
    {"ventas_detalles", "productos", "producto_id", true},
    {"ventas_facturas", "clientes", "cliente_id", true},
    {"sedes", "empresas", "empresa_id", true},
    {"cierres_transacciones", "cierres_caja", "cierre_id", true},
    {"ventas_pagos", "ventas_facturas", "factura_id", true},
};

struct Incrustado {
  std::string tabla;
  std::vector<std::string> columnas;
  const Relacion* relacion = nullptr;
  bool interno = false;  // "tabla!inner(...)": rows without a match are dropped
  Consulta filtro;       // the query's conditions on "tabla.columna"
};

// Moves the conditions on the embedded table's columns out of the query.
Consulta filtroDe(const std::string& tabla, Consulta& c) {
  Consulta f;
  // The dot is part of the prefix, so conditions meant for a table whose name merely starts the
  // same are left in the query.
  const std::string prefijo = tabla + ".";
  std::vector<Condicion> propias;
  for (auto& cond : c.y) {
    if (cond.columna.rfind(prefijo, 0) == 0) {
      cond.columna.erase(0, prefijo.size());
      f.y.push_back(std::move(cond));
    } else {
      propias.push_back(std::move(cond));
    }
  }
  c.y = std::move(propias);
  return f;
}

// Split at the commas outside parentheses: an inner column may embed again.
std::vector<std::string> columnasInternas(const std::string& s) {
  std::vector<std::string> r;
  std::string actual;
  int nivel = 0;
  for (char c : s + ",") {
    if (c == '(') ++nivel;
    if (c == ')') --nivel;
    if (c == ',' && nivel == 0) {
      if (!actual.empty() && actual != "*") r.push_back(actual);
      actual.clear();
    } else if (c != ' ') {
      actual.push_back(c);
    }
  }
  return r;
}

}  // namespace

std::optional<std::vector<Json>> incrustar(const std::string& tabla, const std::vector<Json>& filas, Consulta& c,
                                           const FilasDe& filasDe, std::string& error) {
  std::vector<Incrustado> incrustados;
  for (auto& col : c.columnas) {
    auto abre = col.find('(');
    if (abre == std::string::npos || col.back() != ')') continue;
    Incrustado inc;
    inc.tabla = col.substr(0, abre);
    if (auto bang = inc.tabla.find('!'); bang != std::string::npos) {
      inc.interno = inc.tabla.substr(bang + 1) == "inner";
      inc.tabla.erase(bang);
    }
    // `ventas_pagos(monto)` has size 19 and its parenthesis at 12, so 19 - 12 - 2 = 5 characters
    // remain: `monto`.
    inc.columnas = columnasInternas(col.substr(abre + 1, col.size() - abre - 2));
    for (const auto& r : kRelaciones)
      if (tabla == r.base && inc.tabla == r.incrustada) inc.relacion = &r;
    if (!inc.relacion) {
      error = "Could not find a relationship between '" + tabla + "' and '" + inc.tabla + "'";
      return std::nullopt;
    }
    // Writes through to the caller's query, so a later projection picks the member added under
    // this name.
    col = inc.tabla;
    inc.filtro = filtroDe(inc.tabla, c);
    incrustados.push_back(std::move(inc));
  }
  if (incrustados.empty()) return std::nullopt;

  std::vector<Json> ampliadas = filas;
  for (const auto& inc : incrustados) {
    // The embedded rows with their own embeds (a line's product).
    Consulta interna;
    interna.columnas = inc.columnas;
    auto anidadas = incrustar(inc.tabla, filasDe(inc.tabla), interna, filasDe, error);
    // `error` is what tells a failed nested embed from a select without embeds, so it has to be
    // empty on entry.
    if (!anidadas && !error.empty()) return std::nullopt;
    // `porClave` keeps pointers into these rows, so they must stay in place until this pass ends.
    const std::vector<Json>& otras = anidadas ? *anidadas : filasDe(inc.tabla);
    const std::vector<std::string>& columnasOtras = interna.columnas;
    // One pass over the other table: a join of 50,000 by 50,000 rows stays linear.
    const std::string columna = inc.relacion->aUno ? "id" : inc.relacion->columna;
    std::unordered_map<std::string, std::vector<const Json*>> porClave;
    for (const auto& o : otras) {
      if (!cumple(o, inc.filtro)) continue;
      auto v = o.find(columna);
      // Keys are compared as dumped JSON, so the number 5 and the string "5" do not join, and a
      // null joins nothing.
      if (v != o.end() && !v->is_null()) porClave[v->dump()].push_back(&o);
    }
    const std::string propia = inc.relacion->aUno ? inc.relacion->columna : "id";
    std::vector<Json> quedan;
    quedan.reserve(ampliadas.size());
    for (auto& f : ampliadas) {
      auto clave = f.find(propia);
      const std::vector<const Json*>* unidas = nullptr;
      if (clave != f.end() && !clave->is_null())
        if (auto it = porClave.find(clave->dump()); it != porClave.end()) unidas = &it->second;
      if (inc.interno && !unidas) continue;
      if (inc.relacion->aUno) {
        // As before, the last row with that id wins.
        f[inc.tabla] = unidas ? proyectar(*unidas->back(), columnasOtras) : Json(nullptr);
      } else {
        // Without matches the member is an empty list, where the to-one branch gives null.
        Json lista = Json::array();
        if (unidas)
          for (const Json* o : *unidas) lista.push_back(proyectar(*o, columnasOtras));
        f[inc.tabla] = lista;
      }
      quedan.push_back(std::move(f));
    }
    ampliadas = std::move(quedan);
  }
  return ampliadas;
}

}  // namespace tarvo::nube_local
