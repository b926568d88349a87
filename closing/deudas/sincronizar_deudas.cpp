/*
 * Refreshes one branch's local debts from the cloud's list of unpaid invoices. Debts from before
 * the cut-over are closed first; then the list is read page by page, each invoice still owing is
 * handed to the mirror, and its ids are gathered in a set. After the last page, linked debts
 * absent from that set are settled. The set has to be complete before absence can mean paid, so a
 * page that fails to arrive or decode returns an error and skips the settling.
 */
#include "closing/deudas/sincronizar_deudas.h"

#include <fmt/format.h>

#include <chrono>
#include <set>
#include <vector>

#include "closing/deudas/abono_pendiente.h"
#include "closing/deudas/espejo.h"
#include "closing/deudas/facturas_nube.h"
#include "closing/deudas/reglas_deudas.h"
#include "closing/deudas/sentencias_deudas.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "core/nube/empresa.h"
#include "core/nube/peticion.h"
#include "core/texto/minusculas.h"
#include "platform/http/cliente.h"

namespace tarvo::closing::deudas {

namespace {

// The date repeats kCorte and must change with it; debts with an empty date are left open.
constexpr std::string_view kSaldarAntesDelCorte =
    "UPDATE Cuentas_Por_Cobrar SET estado = 'pagado', monto_adeudado = 0 "
    "WHERE estado = 'pendiente' AND IFNULL(fecha_venta, '') != '' AND fecha_venta < '2026-10-01'";

// The cloud answers at most this many rows per read.
constexpr std::size_t kPagina = 1000;

// The limit of 1000 written in the query has to equal kPagina, since a shorter page is taken as
// the last one.
std::string direccionPagina(const std::string& base, const std::string& sede, std::size_t desde) {
  std::string url = base +
                    "/rest/v1/ventas_facturas?select=id,id_pos,numero_documento,numero_orden,fecha_venta,total,"
                    "saldo_pendiente,cliente_id,cliente_nombre,sede_id,clientes(nombre,rif_cedula,telefono)"
                    "&sede_id=eq." +
                    nube::escaparConsulta(sede) +
                    "&estado_activo=is.true&saldo_pendiente=gt.0&order=fecha_venta.desc&limit=1000";
  if (desde > 0) url += fmt::format("&offset={}", desde);
  return url;
}

std::string primeroNoVacio(std::initializer_list<const std::string*> v) {
  for (const auto* s : v) {
    std::string t = recortar(*s);
    if (!t.empty()) return t;
  }
  return {};
}

FacturaDeuda aMirar(const FacturaDeudaNube& n, const std::string& sede) {
  FacturaDeuda f;
  f.factura_nube_id = n.id;
  f.pedido_id = n.id_pos;
  f.sede_id = sede;
  f.total = n.total;
  f.saldo = n.saldo_pendiente;
  f.cliente_id = n.cliente_id;
  // The joined customer's name wins, then the name on the invoice, then the order number.
  f.nombre = primeroNoVacio({&n.clientes.nombre, &n.cliente_nombre, &n.numero_orden});
  const std::string orden = recortar(n.numero_orden);
  f.numero_documento = n.numero_documento;
  // Document "F-12" with order "45" becomes "F-12 (45)"; when the name is itself the order number,
  // the suffix is left out.
  if (!orden.empty() && minusculasUnicode(orden) != minusculasUnicode(f.nombre))
    f.numero_documento = fmt::format("{} ({})", n.numero_documento, orden);
  f.cedula = n.clientes.rif_cedula;
  f.telefono = n.clientes.telefono;
  f.fecha_venta = n.fecha_venta;
  return f;
}

// Linked debts of the branch (or without one) whose invoice no longer owes,
// unless a payment of theirs still waits for the cloud.
void saldarAusentes(App& app, const std::string& sede, const std::set<std::string>& vistos) {
  struct Vinculada {
    std::string id, nube, pedido;
  };
  // Rows are collected before any is settled, so no update runs while the query is still stepping.
  std::vector<Vinculada> filas;
  auto db = app.db();
  if (!db) return;
  auto r = db->consultar(kDeudasVinculadas, {sede}, [&](const bd::Fila& f) {
    filas.push_back({f.texto(0), f.texto(1), f.texto(2)});
  });
  if (!r) return;
  for (const auto& v : filas) {
    if (vistos.contains(v.nube) || (!v.pedido.empty() && vistos.contains(v.pedido))) continue;
    (void)saldarSinAbonoPendiente(*db, v.id, v.nube, v.pedido);
  }
}

}  // namespace

Resultado<int> sincronizarDeudasNubeSede(App& app, const std::string& sede, const std::string& token) {
  if (!sedeVinculada(sede) || token.empty()) return 0;
  auto db = app.db();
  if (!db) return fallo("base de datos no abierta", TipoError::Cerrado);
  (void)db->ejecutar(kSaldarAntesDelCorte);

  http::Cliente cliente(std::chrono::seconds(15));
  std::string usar = token;
  // A token returned here replaces the caller's; an empty one leaves the caller's in use.
  if (auto e = nube::obtenerEmpresaYToken(app, cliente, sede, token); !e.token.empty()) usar = e.token;
  const nube::DestinoNube destino = nube::destinoDe(app);
  if (!destino.configurado()) return fallo(nube::errorNubeNoConfigurada());

  int mirados = 0;
  std::set<std::string> vistos;
  for (std::size_t desde = 0;; desde += kPagina) {
    auto r = cliente.get(direccionPagina(destino.url, sede, desde), nube::cabecerasNube(destino, usar));
    if (!r) return fallo(r.error());
    if (r->estado != 200)
      return fallo(fmt::format("error consultando deudas en nube: HTTP {}", r->estado),
                   TipoError::Servidor);
    auto facturas = decodificarFacturasDeuda(r->cuerpo);
    if (!facturas) return fallo(facturas.error());
    for (const auto& n : *facturas) {
      // Skipped before reaching vistos, so the linked local debt of an invoice owing 0.005 becomes
      // a candidate for settling at the end.
      if (n.saldo_pendiente <= kSaldoMinimo) continue;
      vistos.insert(n.id);
      if (!n.id_pos.empty()) vistos.insert(n.id_pos);
      (void)guardarFacturaDeudaLocal(app, aMirar(n, sede));
      ++mirados;
    }
    // 2300 invoices take reads at offsets 0, 1000 and 2000, the last with 300 rows; exactly 1000
    // take a second, empty read.
    if (facturas->size() < kPagina) break;
  }
  saldarAusentes(app, sede, vistos);
  return mirados;
}

}  // namespace tarvo::closing::deudas
