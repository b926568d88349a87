// The debtors list.
#include <algorithm>
#include <map>
#include <vector>

#include "closing/deudas/deudas_abiertas.h"
#include "closing/deudas/listas_deudas.h"
#include "platform/texto.h"
#include "pos/clientes/texto_busqueda.h"

namespace tarvo::deudas {

nlohmann::json ObtenerClientesConDeudaSede(App& app) {
  const SedeYToken st = sedeYToken(app);
  lanzarRefrescoDeudas(app, st);

  struct Deudor {
    std::string clave, nombre, documento, telefono, ultima;
    double monto = 0;
    int64_t facturas = 0;
  };
  std::vector<Deudor> deudores;
  std::map<std::string, std::size_t> porClave;
  for (const auto& d : leerDeudasAbiertas(app, st.sede)) {
    const std::string clave =
        !d.cliente_id.empty() ? d.cliente_id : "LOCAL_" + pos::mayusculasUnicode(recortar(d.nombre));
    auto [it, nuevo] = porClave.try_emplace(clave, deudores.size());
    if (nuevo) {
      deudores.push_back({clave, d.nombre, d.cedula, d.telefono, d.fecha_compra, d.monto, 1});
      continue;
    }
    Deudor& e = deudores[it->second];
    e.monto += d.monto;
    ++e.facturas;
    if (!d.fecha_compra.empty()) e.ultima = d.fecha_compra;
  }
  std::stable_sort(deudores.begin(), deudores.end(),
                   [](const Deudor& a, const Deudor& b) { return a.monto > b.monto; });

  nlohmann::json r = nlohmann::json::array();
  for (const auto& e : deudores)
    r.push_back({{"cliente_id", e.clave},
                 {"nombre_cliente", e.nombre},
                 {"rif_cedula", e.documento},
                 {"telefono", e.telefono},
                 {"monto_adeudado", e.monto},
                 {"total_facturas", e.facturas},
                 {"nombre_sede", ""},
                 {"ultima_compra", e.ultima},
                 {"origen", "local"}});
  return r;
}

}  // namespace tarvo::deudas
