/*
 * Turns the closing summary into JSON and back, and lists the payment methods for the report.
 * aJsonOrdenado fixes the keys and their order, to_json goes through its text, and from_json reads
 * the same keys, so a member added to one side must be added to the other or it is lost on the
 * round trip.
 */
#include "printing/cierre/detalle_cierre.h"

#include <algorithm>

#include "platform/texto.h"

namespace tarvo {

namespace {

// Leaves `v` as it is when the key is missing or null. A value of an incompatible type is not
// skipped: get_to throws.
template <class T>
void leerMiembro(const nlohmann::json& j, const char* clave, T& v) {
  if (auto it = j.find(clave); it != j.end() && !it->is_null()) it->get_to(v);
}

}  // namespace

nlohmann::ordered_json aJsonOrdenado(const DetalleCierre& d) {
  return {{"ventas_brutas", d.ventas_brutas},
          {"total_reembolsos", d.total_reembolsos},
          {"total_descuentos", d.total_descuentos},
          {"total_credito", d.total_credito},
          {"venta_neta", d.venta_neta},
          {"cantidad_ventas", d.cantidad_ventas},
          {"cantidad_devoluciones", d.cantidad_devoluciones},
          {"cantidad_descuentos", d.cantidad_descuentos},
          {"cantidad_creditos", d.cantidad_creditos},
          {"numero_informe", d.numero_informe},
          {"primer_documento", d.primer_documento},
          {"ultimo_documento", d.ultimo_documento},
          {"tasa_bcv", d.tasa_bcv},
          // Built as arrays and objects outright, so empty ones are [] and {}, never null.
          {"metodos_ordenados", nlohmann::ordered_json(d.metodos_ordenados)},
          {"por_metodo", nlohmann::ordered_json(d.por_metodo)},
          {"ventas_por_metodo", nlohmann::ordered_json(d.ventas_por_metodo)},
          {"reembolsos_por_metodo", nlohmann::ordered_json(d.reembolsos_por_metodo)}};
}

// nlohmann::json sorts its keys, so the member order is lost here; callers who need it use
// aJsonOrdenado. A non-finite amount is dumped as null and so read back as 0.
void to_json(nlohmann::json& j, const DetalleCierre& d) { j = nlohmann::json::parse(aJsonOrdenado(d).dump()); }

void from_json(const nlohmann::json& j, DetalleCierre& d) {
  // Starts from the defaults, so a reused object keeps no old figures, and anything but a JSON
  // object yields an empty summary.
  d = DetalleCierre{};
  if (!j.is_object()) return;
  leerMiembro(j, "ventas_brutas", d.ventas_brutas);
  leerMiembro(j, "total_reembolsos", d.total_reembolsos);
  leerMiembro(j, "total_descuentos", d.total_descuentos);
  leerMiembro(j, "total_credito", d.total_credito);
  leerMiembro(j, "venta_neta", d.venta_neta);
  leerMiembro(j, "cantidad_ventas", d.cantidad_ventas);
  leerMiembro(j, "cantidad_devoluciones", d.cantidad_devoluciones);
  leerMiembro(j, "cantidad_descuentos", d.cantidad_descuentos);
  leerMiembro(j, "cantidad_creditos", d.cantidad_creditos);
  leerMiembro(j, "numero_informe", d.numero_informe);
  leerMiembro(j, "primer_documento", d.primer_documento);
  leerMiembro(j, "ultimo_documento", d.ultimo_documento);
  leerMiembro(j, "tasa_bcv", d.tasa_bcv);
  leerMiembro(j, "metodos_ordenados", d.metodos_ordenados);
  leerMiembro(j, "por_metodo", d.por_metodo);
  leerMiembro(j, "ventas_por_metodo", d.ventas_por_metodo);
  leerMiembro(j, "reembolsos_por_metodo", d.reembolsos_por_metodo);
}

std::vector<std::string> obtenerListaMetodosOrdenada(const DetalleCierre& d) {
  std::vector<std::string> lista;
  auto tomar = [&lista](std::string nombre) {
    if (std::find(lista.begin(), lista.end(), nombre) == lista.end()) lista.push_back(std::move(nombre));
  };
  // With " Tarjeta", "Efectivo" and "Tarjeta" here and sales under "Divisa" and "Efectivo", the
  // list is Tarjeta, Efectivo, Divisa, Crédito.
  for (const auto& m : d.metodos_ordenados)
    if (auto nombre = recortar(m); !nombre.empty()) tomar(std::move(nombre));
  for (const auto& [nombre, monto] : d.ventas_por_metodo) tomar(nombre);  // std::map: byte order
  tomar("Crédito");
  return lista;
}

}  // namespace tarvo
