/*
 * Reads the local tipped orders once into two tables: ids takes each order with a usable id, tasas
 * just those whose rate is above 1.
 */
#include "pos/historial/tasas_propinas.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kTasasPropinas =
    "SELECT id, IFNULL(tasa_bcv, 1.0) FROM Pedidos WHERE propina > 0 AND IFNULL(usuario_id, '') != 'sistema'";

}  // namespace

TasasPropinas cargarTasasYIDsLocalesPropinas(App& app) {
  TasasPropinas t;
  auto db = app.db();
  if (!db) return t;
  auto r = db->consultar(kTasasPropinas, {}, [&](const bd::Fila& f) {
    if (f.esNulo(0)) return;
    std::string id = f.texto(0);
    if (id.empty()) return;
    const double tasa = f.real(1);
    // The id is copied here because the next line moves it away.
    if (tasa > 1) t.tasas[id] = tasa;
    t.ids.insert(std::move(id));
  });
  // Rows gathered before a failure are dropped, so callers never get half a table.
  if (!r) return {};
  return t;
}

}  // namespace tarvo::pos
