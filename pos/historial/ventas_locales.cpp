#include "pos/historial/ventas_locales.h"

#include <algorithm>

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

// The methods are read for the page of sales only, once the limit has cut
// it: one indexed probe per sale, first use first. The outer limit keeps the
// page from being merged into the outer read, which would probe every sale.
constexpr std::string_view kConMetodos =
    "SELECT v.*, (SELECT group_concat(t, char(31)) FROM (SELECT tipo_pago AS t FROM Pagos_Pedido "
    "WHERE pedido_id = v.id AND IFNULL(tipo_pago, '') != '' ORDER BY rowid)) FROM (";

// The distinct methods of the probe's list, in their first order.
std::vector<std::string> metodosDistintos(std::string_view lista) {
  std::vector<std::string> metodos;
  while (!lista.empty()) {
    const auto fin = lista.find('\x1f');
    const std::string_view m = lista.substr(0, fin);
    if (std::find(metodos.begin(), metodos.end(), m) == metodos.end()) metodos.emplace_back(m);
    if (fin == std::string_view::npos) break;
    lista.remove_prefix(fin + 1);
  }
  return metodos;
}

constexpr std::string_view kVentaRapida = "Venta Rápida";

}  // namespace

Resultado<std::vector<VentaLocal>> leerVentasLocales(bd::Pool& db, const std::string& desde, const std::string& hasta,
                                                     int limite) {
  const bool fechas = !desde.empty() && !hasta.empty();
  const std::string_view limiteSql = fechas ? "?3" : "?1";
  std::string sql(kConMetodos);
  sql += kVentasLocales;
  std::vector<bd::Valor> args;
  if (fechas) {
    sql += kPrefiltroFechas;
    args = {desde, hasta};
  }
  sql += " ORDER BY fecha DESC LIMIT ";
  sql += limiteSql;
  sql += ") v LIMIT ";
  sql += limiteSql;
  args.emplace_back(limite);
  std::vector<VentaLocal> ventas;
  auto r = db.consultar(sql, args, [&](const bd::Fila& f) {
    if (f.esNulo(0) || f.esNulo(1) || f.esNulo(5)) return;
    ventas.push_back({f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.real(5), f.real(6), f.real(7),
                      f.real(8), f.texto(9), f.texto(10), f.texto(11), f.texto(12), f.texto(13),
                      metodosDistintos(f.vista(14))});
  });
  if (!r) return fallo(r.error().envolver("error consultando historial de ventas"));
  return ventas;
}

void escribirVentaLocal(puente::EscritorJson& w, const VentaLocal& v, const ZonaEmpresa& zona, double tasa,
                        bool busqueda) {
  const std::string_view nombre = busqueda && v.nombre_eventual.empty() ? kVentaRapida : v.nombre_eventual;
  w.abrirObjeto();
  w.campoTexto("cajero_nombre", v.cajero_nombre);
  if (busqueda) {
    w.campoTexto("cliente_nombre", nombre);
  } else {
    w.campoTexto("cliente_cedula", v.cliente_cedula);
    w.campoTexto("cliente_telefono", v.cliente_telefono);
  }
  w.campoNumero("descuento", v.descuento);
  w.campoLogico("estado_activo", v.estado != "anulado");
  w.campoTexto("estado_mesa", v.estado_mesa);
  w.campoTexto("fecha_creacion", normalizarTimestampEmpresa(v.fecha, zona));
  w.campoTexto("id", v.id);
  if (busqueda) {
    w.campoTexto("id_pos", v.id);
  }
  w.campoTexto("mesero_nombre", v.mesero_nombre);
  w.clave("metodos_pago");
  w.textos(v.metodos_pago);
  w.campoTexto("nombre_eventual", nombre);
  if (busqueda) {
    w.campoTexto("numero_documento", v.id);
    w.campoTexto("numero_orden", nombre);
  }
  w.campoNumero("propina", v.propina);
  w.campoNumero("tasa_bcv", tasa);
  w.campoNumero("total", v.total);
  w.cerrarObjeto();
}

}  // namespace tarvo::pos
