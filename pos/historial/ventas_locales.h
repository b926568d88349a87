#pragma once
// The local finished sales as the history reads them, and the rows they
// become. A finished sale is one not "abierto", or an account paid at the
// table; its date is fecha_cierre, else fecha_creacion.
#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"

namespace tarvo::pos {

struct VentaLocal {
  std::string id;
  std::string fecha;
  std::string nombre_eventual;
  std::string mesero_nombre;
  std::string cajero_nombre;
  double total = 0;
  double descuento = 0;
  double propina = 0;
  double tasa_bcv = 1;  // as stored, NULL read as 1
  std::string estado;
  std::string estado_mesa;
  std::string cliente_cedula;
  std::string cliente_telefono;
  std::string nota;
};

// Newest first, at most `limite`. With both dates, only dates whose day
// lies from the day before `desde` to the day after `hasta` (the exact
// company-date filter comes after, in the caller).
Resultado<std::vector<VentaLocal>> leerVentasLocales(bd::Pool& db, const std::string& desde, const std::string& hasta,
                                                     int limite);

// For each of the sales, the distinct non-empty methods of its payments,
// first use first (a sale without any is absent).
std::unordered_map<std::string, std::vector<std::string>> metodosVentasLocales(bd::Pool& db,
                                                                             const std::vector<VentaLocal>& ventas);

// The history row (`busqueda` false) or the search row of a local sale.
nlohmann::json filaVentaLocal(const VentaLocal& v, std::string_view zona, double tasa,
                              std::vector<std::string> metodos, bool busqueda);

}  // namespace tarvo::pos
