#include "pos/historial/ventas_locales.h"

#include "core/zona_horaria/marcas_tiempo.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kVentasLocales = R"(SELECT p.id, COALESCE(NULLIF(p.fecha_cierre, ''), p.fecha_creacion) AS fecha,
  IFNULL(p.nombre_eventual, ''), IFNULL(p.mesero_nombre, ''), IFNULL(u.nombre, 'Desconocido'), p.total,
  IFNULL(p.descuento, 0), IFNULL(p.propina, 0), IFNULL(p.tasa_bcv, 1.0), IFNULL(p.estado, ''),
  IFNULL(p.estado_mesa, ''), IFNULL(p.cliente_cedula, ''), IFNULL(p.cliente_telefono, ''), IFNULL(p.nota, '')
FROM Pedidos p LEFT JOIN Usuarios u ON u.id = p.usuario_id
WHERE (p.estado != 'abierto' OR p.estado_mesa = 'PAGADA_EN_MESA'))";

// A stamp that does not start with a date passes: the exact filter keeps
// what it cannot read. The rest is two ranges on the stored columns (the
// close stamp, else the creation stamp) that their indexes serve; the upper
// bound is the last day with its final digit raised, so that every stamp of
// that day, whatever follows the date, falls below it.
#define TARVO_HASTA_DIA "(substr(date(?2, '+1 day'), 1, 9) || char(unicode(substr(date(?2, '+1 day'), 10, 1)) + 1))"
constexpr std::string_view kPrefiltroFechas = R"( AND p.rowid IN (
  SELECT rowid FROM Pedidos WHERE fecha_cierre >= date(?1, '-1 day') AND fecha_cierre < )" TARVO_HASTA_DIA R"(
  UNION ALL
  SELECT rowid FROM Pedidos WHERE fecha_creacion >= date(?1, '-1 day') AND fecha_creacion < )" TARVO_HASTA_DIA R"(
    AND IFNULL(fecha_cierre, '') = ''
  UNION ALL
  SELECT rowid FROM Pedidos WHERE COALESCE(NULLIF(fecha_cierre, ''), fecha_creacion) NOT GLOB
    '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'))";
#undef TARVO_HASTA_DIA

constexpr std::string_view kOrdenLimite = " ORDER BY fecha DESC LIMIT ?";

// The methods of a whole page of sales in one statement: under load each
// pooled read waits its turn, so one per row would wait a thousand times.
constexpr std::string_view kMetodos =
    "SELECT pedido_id, tipo_pago FROM Pagos_Pedido WHERE pedido_id IN (SELECT value FROM json_each(?)) "
    "AND IFNULL(tipo_pago, '') != '' GROUP BY pedido_id, tipo_pago ORDER BY pedido_id, MIN(rowid)";

}  // namespace

Resultado<std::vector<VentaLocal>> leerVentasLocales(bd::Pool& db, const std::string& desde, const std::string& hasta,
                                                     int limite) {
  const bool fechas = !desde.empty() && !hasta.empty();
  std::string sql(kVentasLocales);
  std::vector<bd::Valor> args;
  if (fechas) {
    sql += kPrefiltroFechas;
    args = {desde, hasta};
  }
  sql += kOrdenLimite;
  args.emplace_back(limite);
  std::vector<VentaLocal> ventas;
  auto r = db.consultar(sql, args, [&](const bd::Fila& f) {
    if (f.esNulo(0) || f.esNulo(1) || f.esNulo(5)) return;
    ventas.push_back({f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.real(5), f.real(6), f.real(7),
                      f.real(8), f.texto(9), f.texto(10), f.texto(11), f.texto(12), f.texto(13)});
  });
  if (!r) return fallo(r.error().envolver("error consultando historial de ventas"));
  return ventas;
}

std::unordered_map<std::string, std::vector<std::string>> metodosVentasLocales(bd::Pool& db,
                                                                             const std::vector<VentaLocal>& ventas) {
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& v : ventas) ids.push_back(v.id);
  std::unordered_map<std::string, std::vector<std::string>> metodos;
  (void)db.consultar(kMetodos, {ids.dump()}, [&](const bd::Fila& f) { metodos[f.texto(0)].push_back(f.texto(1)); });
  return metodos;
}

nlohmann::json filaVentaLocal(const VentaLocal& v, std::string_view zona, double tasa,
                              std::vector<std::string> metodos, bool busqueda) {
  nlohmann::json j = {
      {"id", v.id},
      {"fecha_creacion", normalizarTimestampEmpresa(v.fecha, zona)},
      {"mesero_nombre", v.mesero_nombre},
      {"cajero_nombre", v.cajero_nombre},
      {"total", v.total},
      {"descuento", v.descuento},
      {"propina", v.propina},
      {"tasa_bcv", tasa},
      {"metodos_pago", std::move(metodos)},
      {"estado_activo", v.estado != "anulado"},
      {"estado_mesa", v.estado_mesa},
  };
  if (busqueda) {
    const std::string nombre = v.nombre_eventual.empty() ? "Venta Rápida" : v.nombre_eventual;
    j["id_pos"] = v.id;
    j["numero_documento"] = v.id;
    j["nombre_eventual"] = nombre;
    j["cliente_nombre"] = nombre;
    j["numero_orden"] = nombre;
  } else {
    j["nombre_eventual"] = v.nombre_eventual;
    j["cliente_cedula"] = v.cliente_cedula;
    j["cliente_telefono"] = v.cliente_telefono;
  }
  return j;
}

}  // namespace tarvo::pos
