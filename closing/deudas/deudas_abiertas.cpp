/*
 * Reads the open debts through one shared helper, which picks the statement, applies the branch
 * filter and logs a failed query. Callers get the rows either collected in a vector or one at a
 * time through a callback. The branch and token read here from the settings also decide whether a
 * background refresh can start.
 */
#include "closing/deudas/deudas_abiertas.h"

#include "closing/deudas/reglas_deudas.h"
#include "closing/deudas/sentencias_deudas.h"
#include "closing/deudas/sincronizar_deudas.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo::closing::deudas {

namespace {

// Every debtor's rows, or one customer's when `cliente` is given.
template <class Base>
bool recorrer(Base& db, const std::string& sede, const std::string* cliente, const bd::PorFila& porFila) {
  // An unlinked branch becomes an empty filter. The filter is bound twice and the customer id
  // last, so the order must follow the placeholders of both statements.
  const std::string filtro = sedeVinculada(sede) ? sede : std::string();
  auto q = cliente ? db.consultar(kDeudasAbiertasDeCliente, {filtro, filtro, *cliente}, porFila)
                   : db.consultar(kDeudasAbiertas, {filtro, filtro}, porFila);
  if (!q) logf("[Deudas] Error leyendo cuentas por cobrar: {}", q.error().mensaje);
  return q.has_value();
}

}  // namespace

bool recorrerDeudasAbiertas(App& app, const std::string& sede, const bd::PorFila& porFila) {
  auto db = app.db();
  // Without a database this returns true with no rows handed over; false is kept for a query that
  // failed.
  return !db || recorrer(*db, sede, nullptr, porFila);
}

std::vector<DeudaLocal> leerDeudasAbiertas(bd::Enlace& db, const std::string& sede, const std::string* cliente) {
  std::vector<DeudaLocal> r;
  namespace c = col_deuda;
  const auto porFila = [&](const bd::Fila& f) {
    // Columns are read by position, so col_deuda must change together with the column order of
    // both statements.
    r.push_back({.id = f.texto(c::id),
                 .pedido_id = f.texto(c::pedido_id),
                 .factura_nube_id = f.texto(c::factura_nube_id),
                 .numero_documento = f.texto(c::numero_documento),
                 .cliente_id = f.texto(c::cliente_id),
                 .nombre = f.texto(c::nombre),
                 .cedula = f.texto(c::cedula),
                 .telefono = f.texto(c::telefono),
                 .monto = f.real(c::monto),
                 .total_original = f.real(c::total_original),
                 .fecha_venta = f.texto(c::fecha_venta),
                 .fecha_compra = f.texto(c::fecha_compra)});
  };
  // Rows collected before the error are dropped, so a partial list is not taken for the whole one.
  if (!recorrer(db, sede, cliente, porFila)) r.clear();
  return r;
}

// When the settings cannot be read both values are empty, and the empty token then stops
// lanzarRefrescoDeudas from starting a task.
SedeYToken sedeYToken(App& app) {
  auto cfg = GetConfig(app);
  if (!cfg) return {};
  return {recortar(cfg->sede_id), cfg->master_key};
}

void lanzarRefrescoDeudas(App& app, const SedeYToken& st) {
  if (st.token.empty() || !sedeVinculada(st.sede)) return;
  // The task keeps its own copy of `st`, since it may run after the caller's has gone; `app` is
  // held by reference and must outlive it.
  app.tareas().lanzar("refresco de deudas", [&app, st](const SenalParada&) {
    (void)sincronizarDeudasNubeSede(app, st.sede, st.token);
  });
}

}  // namespace tarvo::closing::deudas
