#pragma once
// The closing summary: the figures of an X or Z report, as the closing
// computes them and the report pages print them. Amounts are dollars.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvo {

// Members in the order they are written, each named as its JSON key.
struct DetalleCierre {
  double ventas_brutas = 0;
  double total_reembolsos = 0;
  double total_descuentos = 0;
  double total_credito = 0;
  double venta_neta = 0;  // ventas_brutas − total_reembolsos
  int64_t cantidad_ventas = 0;
  int64_t cantidad_devoluciones = 0;
  int64_t cantidad_descuentos = 0;
  int64_t cantidad_creditos = 0;
  int64_t numero_informe = 0;
  std::string primer_documento;
  std::string ultimo_documento;
  double tasa_bcv = 0;
  std::vector<std::string> metodos_ordenados;  // in the order first met
  std::map<std::string, double> por_metodo;    // takings minus refunds
  std::map<std::string, double> ventas_por_metodo;
  std::map<std::string, double> reembolsos_por_metodo;
};

// The physical count: a label (a method, or "Total") and its dollars.
using ConteoFisico = std::map<std::string, double>;

// Every key present, in member order; maps with sorted keys; an empty list
// as [].
nlohmann::ordered_json aJsonOrdenado(const DetalleCierre& d);
void to_json(nlohmann::json& j, const DetalleCierre& d);
// Missing or null members read as 0, "", an empty list or an empty map.
void from_json(const nlohmann::json& j, DetalleCierre& d);

// The report's methods in print order: `metodos_ordenados` trimmed, without
// blanks or repeats; then the other `ventas_por_metodo` keys in byte order;
// then "Crédito" when it is not there yet.
std::vector<std::string> obtenerListaMetodosOrdenada(const DetalleCierre& d);

}  // namespace tarvo
