#include "closing/deudas/deudas_abiertas.h"

#include "closing/deudas/reglas_deudas.h"
#include "closing/deudas/sentencias_deudas.h"
#include "closing/deudas/sincronizar_deudas.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo::deudas {

std::vector<DeudaLocal> leerDeudasAbiertas(App& app, const std::string& sede) {
  std::vector<DeudaLocal> r;
  auto db = app.db();
  if (!db) return r;
  const std::string filtro = sedeVinculada(sede) ? sede : std::string();
  auto q = db->consultar(kDeudasAbiertas, {filtro, filtro}, [&](const bd::Fila& f) {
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
