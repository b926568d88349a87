/*
 * Reads the active price lists into ListaPrecioPOS and writes them as JSON. The query fills in an
 * unset type, percentage or currency, but leaves cantidad_minima nullable.
 */
#include "pos/catalogo/listas_precios.h"

#include "pos/base_datos_pos.h"

namespace tarvo::pos {

namespace {

// Lists with equal names keep a steady order through rowid.
constexpr std::string_view kListasActivas =
    "SELECT id, nombre, IFNULL(tipo_calculo, 'MANUAL'), IFNULL(porcentaje_modificador, 0), IFNULL(moneda, 'USD'), "
    "IFNULL(estado_activo, 1), cantidad_minima FROM Listas_Precios WHERE estado_activo = 1 ORDER BY nombre ASC, rowid";

}  // namespace

void to_json(nlohmann::json& j, const ListaPrecioPOS& l) {
  j = nlohmann::json{{"id", l.id},
                     {"nombre", l.nombre},
                     {"tipo_calculo", l.tipo_calculo},
                     {"porcentaje_modificador", l.porcentaje_modificador},
                     {"moneda", l.moneda},
                     {"estado_activo", l.estado_activo},
                     {"cantidad_minima", nullptr}};
  // The key is present either way, as null when there is no minimum.
  if (l.cantidad_minima) j["cantidad_minima"] = *l.cantidad_minima;
}

Resultado<std::vector<ListaPrecioPOS>> ObtenerListasPrecios(App& app) {
  auto db = baseDatos(app);
  if (!db) return fallo(db.error());
  std::vector<ListaPrecioPOS> listas;
  auto r = (*db)->consultar(kListasActivas, {}, [&](const bd::Fila& f) {
    if (f.esNulo(0)) return;  // a list without id cannot be chosen
    ListaPrecioPOS l{f.texto(0), f.texto(1), f.texto(2), f.real(3), f.texto(4), f.entero(5) == 1, std::nullopt};
    // A stored minimum of 1 is dropped and reads as none, the same as null; 3 is kept.
    if (!f.esNulo(6) && esCantidadMinima(f.real(6))) l.cantidad_minima = f.real(6);
    listas.push_back(std::move(l));
  });
  if (!r) return fallo(r.error().envolver("error consultando listas de precios"));
  return listas;
}

}  // namespace tarvo::pos
