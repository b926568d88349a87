// The debtors list.
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "closing/deudas/deudas_abiertas.h"
#include "closing/deudas/listas_deudas.h"
#include "core/texto/minusculas.h"
#include "platform/texto.h"

namespace tarvo::closing::deudas {

namespace {

struct Deudor {
  std::string clave, nombre, documento, telefono, ultima;
  double monto = 0;
  int64_t facturas = 0;
};

struct HashClave {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Keys in the object's own (alphabetical) order, appended at the end: no
// search and no temporary pairs for each of thousands of debtors.
nlohmann::json aJson(Deudor& e) {
  nlohmann::json o(nlohmann::json::value_t::object);
  auto& m = o.get_ref<nlohmann::json::object_t&>();
  const auto poner = [&m](const char* k, nlohmann::json v) { m.emplace_hint(m.end(), k, std::move(v)); };
  poner("cliente_id", std::move(e.clave));
  poner("monto_adeudado", e.monto);
  poner("nombre_cliente", std::move(e.nombre));
  poner("nombre_sede", "");
  poner("origen", "local");
  poner("rif_cedula", std::move(e.documento));
  poner("telefono", std::move(e.telefono));
  poner("total_facturas", e.facturas);
  poner("ultima_compra", std::move(e.ultima));
  return o;
}

}  // namespace

nlohmann::json ObtenerClientesConDeudaSede(App& app) {
  const SedeYToken st = sedeYToken(app);
  lanzarRefrescoDeudas(app, st);

  // Grouped while the rows step: a debt of a known debtor reads only its
  // amount and date.
  std::vector<Deudor> deudores;
  std::unordered_map<std::string, std::size_t, HashClave, std::equal_to<>> porClave;
  namespace c = col_deuda;
  const bool ok = recorrerDeudasAbiertas(app, st.sede, [&](const bd::Fila& f) {
    std::string clave = f.texto(c::cliente_id);
    std::string nombre;
    if (clave.empty()) {
      nombre = f.texto(c::nombre);
      clave = "LOCAL_" + mayusculasUnicode(recortar(nombre));
    }
    auto [it, nuevo] = porClave.try_emplace(std::move(clave), deudores.size());
    const double monto = f.real(c::monto);
    if (nuevo) {
      if (nombre.empty()) nombre = f.texto(c::nombre);
      deudores.push_back(
          {it->first, std::move(nombre), f.texto(c::cedula), f.texto(c::telefono), f.texto(c::fecha_compra), monto, 1});
      return;
    }
    Deudor& e = deudores[it->second];
    e.monto += monto;
    ++e.facturas;
    std::string fecha = f.texto(c::fecha_compra);
    if (!fecha.empty()) e.ultima = std::move(fecha);
  });
  if (!ok) deudores.clear();
  std::stable_sort(deudores.begin(), deudores.end(),
                   [](const Deudor& a, const Deudor& b) { return a.monto > b.monto; });

  nlohmann::json r = nlohmann::json::array();
  auto& lista = r.get_ref<nlohmann::json::array_t&>();
  lista.reserve(deudores.size());
  for (auto& e : deudores) lista.push_back(aJson(e));
  return r;
}

}  // namespace tarvo::closing::deudas
