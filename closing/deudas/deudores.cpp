// The debtors list.
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "closing/deudas/deudas_abiertas.h"
#include "closing/deudas/listas_deudas.h"
#include "core/texto/minusculas.h"
#include "platform/puente/escritor_json.h"
#include "platform/texto.h"

namespace tarvo::closing::deudas {

namespace {

// Running totals of one debtor: clave is the grouping key, while name, document and phone come
// from the first row seen for that key.
struct Deudor {
  std::string clave, nombre, documento, telefono, ultima;
  double monto = 0;
  int64_t facturas = 0;
};

struct HashClave {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One debtor written straight as text, members in the dump's (sorted) order.
void escribir(puente::EscritorJson& w, const Deudor& e) {
  w.abrirObjeto();
  w.campoTexto("cliente_id", e.clave);
  w.campoNumero("monto_adeudado", e.monto);
  w.campoTexto("nombre_cliente", e.nombre);
  w.campoTexto("nombre_sede", "");
  w.campoTexto("origen", "local");
  w.campoTexto("rif_cedula", e.documento);
  w.campoTexto("telefono", e.telefono);
  w.campoEntero("total_facturas", e.facturas);
  w.campoTexto("ultima_compra", e.ultima);
  w.cerrarObjeto();
}

}  // namespace

// Walks the open debts once and folds them into one Deudor per key: debts of 10 and 5 under one
// customer id give a single entry with monto 15 and facturas 2.
puente::TextoJson ObtenerClientesConDeudaSede(App& app) {
  const SedeYToken st = sedeYToken(app);
  lanzarRefrescoDeudas(app, st);

  // Grouped while the rows step: a debt of a known debtor reads only its
  // amount and date.
  std::vector<Deudor> deudores;
  // Maps a key to an index rather than a pointer, because the vector moves its elements when it
  // grows.
  std::unordered_map<std::string, std::size_t, HashClave, std::equal_to<>> porClave;
  namespace c = col_deuda;
  const bool ok = recorrerDeudasAbiertas(app, st.sede, [&](const bd::Fila& f) {
    std::string clave = f.texto(c::cliente_id);
    std::string nombre;
    // A debt without a customer id is grouped by its trimmed, upper-cased name, so " ana " and
    // "Ana" both fall under "LOCAL_ANA".
    if (clave.empty()) {
      nombre = f.texto(c::nombre);
      clave = "LOCAL_" + mayusculasUnicode(recortar(nombre));
    }
    auto [it, nuevo] = porClave.try_emplace(std::move(clave), deudores.size());
    const double monto = f.real(c::monto);
    if (nuevo) {
      if (nombre.empty()) nombre = f.texto(c::nombre);
      // The key is read back from the map, since clave was moved from above.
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
  // A walk that broke off would leave partial sums, so the answer becomes an empty list.
  if (!ok) deudores.clear();
  // Stable, so debtors owing the same amount keep the order in which the rows first showed them.
  std::stable_sort(deudores.begin(), deudores.end(),
                   [](const Deudor& a, const Deudor& b) { return a.monto > b.monto; });

  // A thousand debtors: written as text rather than built as a document.
  puente::TextoJson r;
  puente::EscritorJson w(r.texto);
  w.abrirLista();
  for (const auto& e : deudores) escribir(w, e);
  w.cerrarLista();
  return r;
}

}  // namespace tarvo::closing::deudas
