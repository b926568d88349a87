// The tipped sales of this till, from Pedidos and Pagos_Pedido.
#include "closing/propinas/fuentes.h"
#include "closing/propinas/pagos_por_pedido.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/dinero/dinero.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "platform/texto.h"

namespace tarvo::closing {

namespace {

// An open account counts only once paid at the table; imported records
// ('sistema') are the cloud's, not this till's.
constexpr std::string_view kCuenta =
    "p.propina > 0 AND IFNULL(p.estado, '') != 'anulado' "
    "AND (IFNULL(p.estado, '') != 'abierto' OR IFNULL(p.estado_mesa, '') = 'PAGADA_EN_MESA') "
    "AND IFNULL(p.total, 0) >= 0 AND IFNULL(p.usuario_id, '') != 'sistema'";

// A null closing stamp falls back to the creation; an empty one does not.
constexpr std::string_view kMarca = "COALESCE(p.fecha_cierre, p.fecha_creacion)";

// The exact company-date test comes after; this only keeps the scan short.
std::string filtroGrueso(bool conFechas) {
  if (!conFechas) return "";
  return std::string(" AND substr(") + std::string(kMarca) + ", 1, 10) BETWEEN date(?, '-1 day') AND date(?, '+1 day')";
}

}  // namespace

std::string sqlPropinasPagos(bool conFechas) {
  return "SELECT pp.id, pp.pedido_id, pp.tipo_pago, pp.monto FROM Pagos_Pedido pp JOIN Pedidos p ON p.id = pp.pedido_id "
         "WHERE " + std::string(kCuenta) + filtroGrueso(conFechas) + " ORDER BY pp.rowid";
}

std::string sqlPropinasPedidos(bool conFechas) {
  return "SELECT p.id, p.nombre_eventual, p.mesa_identificador, u.nombre, p.usuario_id, p.mesero_nombre, p.total, "
         "p.descuento, p.propina, p.tasa_bcv, p.estado_mesa, p.tipo, " + std::string(kMarca) +
         " FROM Pedidos p LEFT JOIN Usuarios u ON u.id = p.usuario_id WHERE " + std::string(kCuenta) +
         filtroGrueso(conFechas) + " ORDER BY datetime(" + std::string(kMarca) + ") DESC, " + std::string(kMarca) +
         " DESC";
}

namespace {

std::string numeroDocumento(const std::string& id) {
  if (id.size() <= 8) return id;
  std::string n = id.substr(0, 8);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return n;
}

}  // namespace

Resultado<std::vector<PropinaFacturaItem>> obtenerPropinasLocalSQLite(App& app, const std::string& desdeDado,
                                                                      const std::string& hastaDado,
                                                                      const std::string& usuarioId,
                                                                      const std::string& usuarioNombre, double tasa) {
  std::vector<PropinaFacturaItem> facturas;
  auto db = app.db();
  if (!db) return facturas;
  const ZonaEmpresa zona = loadEmpresaLocation(zonaHorariaConfig(app));
  const std::string desde = recortar(desdeDado), hasta = recortar(hastaDado);
  const bool conFechas = !desde.empty() && !hasta.empty();
  std::vector<bd::Valor> args;
  if (conFechas) args = {desde, hasta};

  // Without payments a sale still counts (all of its tip as digital).
  PagosPorPedido pagos;
  auto rp = db->consultar(sqlPropinasPagos(conFechas), args, [&](const bd::Fila& f) {
    PropinaPagoItem p;
    p.id = f.texto(0);
    p.tipo = f.esNulo(2) ? "Efectivo USD" : recortar(f.texto(2));
    p.monto = round2(f.esNulo(3) ? 0 : f.real(3));
    if (!p.tipo.empty()) pagos.anadir(f.texto(1), std::move(p));
  });
  if (!rp) pagos.vaciar();
  // A month holds tens of thousands of sales, nearly all paid: growing the
  // list by doubling would move every record again and again.
  facturas.reserve(pagos.pedidos());

  auto r = db->consultar(sqlPropinasPedidos(conFechas), args, [&](const bd::Fila& f) {
    if (f.esNulo(0)) return;
    const std::string marca = f.texto(12);
    // Read and written once for the range and the stored stamp: the
    // stamp's first ten characters are its company date.
    const auto instante = parseTimestampUTCOrEmpresa(marca, zona);
    std::string rfc = instante ? marcaRFC3339(*instante) : std::string();
    if (conFechas && instante) {
      const std::string_view fecha = std::string_view(rfc).substr(0, 10);
      if (fecha < desde || hasta < fecha) return;
    }
    const double propina = f.esNulo(8) ? 0 : f.real(8);
    const std::string tipo = f.esNulo(11) ? "VENTA" : f.texto(11);
    if (!(propina > 0) || esDocumentoExcluidoPropina(tipo)) return;

    PropinaFacturaItem& v = facturas.emplace_back();
    v.id = v.id_pos = f.texto(0);
    v.numero_documento = numeroDocumento(v.id);
    v.fecha_creacion = instante ? std::move(rfc) : std::string(recortarEspacios(marca));
    std::string nombre = recortar(f.texto(1));
    if (nombre.empty()) nombre = recortar(f.texto(2));
    if (nombre.empty()) nombre = "Venta Rápida";
    v.nombre_eventual = v.cliente_nombre = nombre;
    v.estado_mesa = f.texto(10);
    v.mesero_nombre = recortar(f.texto(5));
    std::string cajero = recortar(f.texto(3));
    if (cajero.empty() && v.estado_mesa == "PAGADA_EN_MESA" && !v.mesero_nombre.empty())
      cajero = "Mesero: " + v.mesero_nombre;
    if (cajero.empty()) cajero = "Cajero POS";
    v.cajero = v.cajero_nombre = cajero;
    v.usuario_id = f.texto(4);
    v.total = round2(f.esNulo(6) ? 0 : f.real(6));
    v.descuento = round2(f.esNulo(7) ? 0 : f.real(7));
    v.propina = round2(propina);
    v.tasa_bcv = f.esNulo(9) ? 1 : f.real(9);
    if (!(v.tasa_bcv > 1)) v.tasa_bcv = tasa;
    v.propina_bs = round2(propina * v.tasa_bcv);
    v.tipo_documento = tipo;
    // Each order comes once: its payments move into its record.
    if (auto* delPedido = pagos.de(v.id)) v.pagos = std::move(*delPedido);
    for (auto& p : v.pagos) p.tasa_cambio = v.tasa_bcv;
    v.es_mi_usuario = coincideUsuarioActivoPropina(v.usuario_id, v.cajero, usuarioId, usuarioNombre);
    v.es_local = true;
    aplicarMetodosYCashSplit(v);
  });
  if (!r) return fallo(r.error().envolver("error consultando propinas locales"));
  return facturas;
}

}  // namespace tarvo::closing
