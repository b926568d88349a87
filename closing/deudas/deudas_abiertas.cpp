#include "closing/deudas/deudas_abiertas.h"

#include "closing/deudas/reglas_deudas.h"
#include "closing/deudas/sincronizar_deudas.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo::deudas {

namespace {

// The branch is bound twice: a terminal without a real branch (? = '')
// sees every branch.
constexpr std::string_view kAbiertas =
    "SELECT c.id, c.pedido_id, IFNULL(c.factura_nube_id, ''), "
    "CASE WHEN IFNULL(c.numero_documento, '') != '' THEN c.numero_documento ELSE substr(c.pedido_id, 1, 8) END, "
    "CASE WHEN IFNULL(c.cliente_id, '') != '' THEN c.cliente_id ELSE IFNULL(p.cliente_id, '') END, "
    "CASE WHEN IFNULL(c.nombre_eventual, '') != '' THEN c.nombre_eventual "
    "ELSE IFNULL(p.nombre_eventual, 'Cliente Sin Nombre') END, "
    "CASE WHEN IFNULL(c.cliente_cedula, '') != '' THEN c.cliente_cedula ELSE IFNULL(p.cliente_cedula, '') END, "
    "CASE WHEN IFNULL(c.cliente_telefono, '') != '' THEN c.cliente_telefono ELSE IFNULL(p.cliente_telefono, '') END, "
    "c.monto_adeudado, "
    "CASE WHEN IFNULL(c.total_original, 0) > 0 THEN c.total_original ELSE IFNULL(p.total, c.monto_adeudado) END, "
    "COALESCE(NULLIF(c.fecha_venta, ''), NULLIF(p.fecha_cierre, ''), p.fecha_creacion, ''), "
    "COALESCE(NULLIF(c.fecha_venta, ''), p.fecha_creacion, '') AS orden "
    "FROM Cuentas_Por_Cobrar c LEFT JOIN Pedidos p ON p.id = c.pedido_id "
    "WHERE c.estado = 'pendiente' AND c.monto_adeudado > 0.009 "
    "AND (IFNULL(c.fecha_venta, '') = '' OR c.fecha_venta >= '2026-10-01') "
    "AND (? = '' OR (CASE WHEN IFNULL(c.sede_id, '') != '' THEN c.sede_id ELSE IFNULL(p.sede_id, '') END) IN (?, '')) "
    "ORDER BY orden DESC, c.rowid DESC";

}  // namespace

std::vector<DeudaLocal> leerDeudasAbiertas(App& app, const std::string& sede) {
  std::vector<DeudaLocal> r;
  auto db = app.db();
  if (!db) return r;
  const std::string filtro = sedeVinculada(sede) ? sede : std::string();
  auto q = db->consultar(kAbiertas, {filtro, filtro}, [&](const bd::Fila& f) {
    r.push_back({.id = f.texto(0),
                 .pedido_id = f.texto(1),
                 .factura_nube_id = f.texto(2),
                 .numero_documento = f.texto(3),
                 .cliente_id = f.texto(4),
                 .nombre = f.texto(5),
                 .cedula = f.texto(6),
                 .telefono = f.texto(7),
                 .monto = f.real(8),
                 .total_original = f.real(9),
                 .fecha_venta = f.texto(10),
                 .fecha_compra = f.texto(11)});
  });
  if (!q) {
    logf("[Deudas] Error leyendo cuentas por cobrar: {}", q.error().mensaje);
    r.clear();
  }
  return r;
}

SedeYToken sedeYToken(App& app) {
  auto cfg = GetConfig(app);
  if (!cfg) return {};
  return {recortar(cfg->sede_id), cfg->master_key};
}

void lanzarRefrescoDeudas(App& app, const SedeYToken& st) {
  if (st.token.empty() || !sedeVinculada(st.sede)) return;
  app.tareas().lanzar("refresco de deudas", [&app, st](const SenalParada&) {
    (void)sincronizarDeudasNubeSede(app, st.sede, st.token);
  });
}

}  // namespace tarvo::deudas
