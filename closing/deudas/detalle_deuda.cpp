// One customer's debts: the cloud's list first (mirrored as it comes), then
// the local debts the cloud did not answer for, each with its products.
#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <set>
#include <vector>

#include "closing/deudas/abono_pendiente.h"
#include "closing/deudas/deudas_abiertas.h"
#include "closing/deudas/espejo.h"
#include "closing/deudas/facturas_nube.h"
#include "closing/deudas/listas_deudas.h"
#include "closing/deudas/reglas_deudas.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "core/nube/empresa.h"
#include "core/nube/peticion.h"
#include "core/texto/minusculas.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritor_json.h"
#include "platform/texto.h"
#include "pos/registros/lineas_pedido.h"
#include "pos/servicios_pos.h"

namespace tarvo::closing::deudas {

namespace {

using Json = nlohmann::json;

enum class ClaseClave { Todas, SinCliente, PorNombre, Cliente };

struct Clave {
  std::string texto;
  ClaseClave clase = ClaseClave::Todas;
  std::string prefijo;  // "LOCAL_" or "EVENTUAL_" for PorNombre
};

Clave clasificar(const std::string& clave) {
  if (clave.empty() || clave == "ALL") return {clave, ClaseClave::Todas, {}};
  if (clave == "SIN_CLIENTE") return {clave, ClaseClave::SinCliente, {}};
  for (const char* p : {"LOCAL_", "EVENTUAL_"})
    if (clave.starts_with(p)) return {clave, ClaseClave::PorNombre, p};
  return {clave, ClaseClave::Cliente, {}};
}

bool pasaFiltro(const DeudaLocal& d, const Clave& c) {
  if (d.cliente_id == c.texto) return true;
  switch (c.clase) {
    case ClaseClave::Todas:
      return true;
    case ClaseClave::SinCliente:
      return d.cliente_id.empty();
    case ClaseClave::PorNombre:
      return mayusculasUnicode(c.prefijo + recortar(d.nombre)) == mayusculasUnicode(c.texto);
    case ClaseClave::Cliente:
      return false;
  }
  return false;
}

constexpr std::string_view kPeriodoNube = "2026-10-01T00:00:00Z";

// The cloud's list of the customer's invoices, or none when it may not be
// asked, cannot be reached in 2 s or answers something else. Its status is
// not examined: only the body's shape counts.
std::optional<std::vector<FilaDetalleNube>> pedirDetalleNube(App& app, const SedeYToken& st, const Clave& c) {
  if (c.clase != ClaseClave::Cliente || st.token.empty() || !sedeVinculada(st.sede)) return std::nullopt;
  if (!pos::serviciosPos(app).allowRequest()) return std::nullopt;
  const nube::DestinoNube destino = nube::destinoDe(app);
  if (!destino.configurado()) return std::nullopt;
  http::Cliente cliente(std::chrono::seconds(2));
  auto e = nube::obtenerEmpresaYToken(app, cliente, st.sede, st.token);
  if (e.error || e.empresa_id.empty()) return std::nullopt;
  const nlohmann::ordered_json cuerpo = {{"p_empresa_id", e.empresa_id},
                                         {"p_cliente_id", c.texto},
                                         {"p_sede_id", st.sede},
                                         {"p_fecha_inicio", kPeriodoNube}};
  auto r = cliente.post(destino.url + "/rest/v1/rpc/get_detalle_deuda_cliente",
                        nube::cabecerasNube(destino, e.token, true), cuerpo.dump());
  if (!r) return std::nullopt;
  auto filas = decodificarDetalleDeuda(r->cuerpo);
  if (!filas) return std::nullopt;
  return std::move(*filas);
}

constexpr std::string_view kNombreVinculada =
    "SELECT IFNULL(nombre_eventual, '') FROM Cuentas_Por_Cobrar WHERE IFNULL(factura_nube_id, '') = ? OR id = ? "
    "ORDER BY rowid LIMIT 1";
constexpr std::string_view kHayVinculada =
    "SELECT 1 FROM Cuentas_Por_Cobrar WHERE IFNULL(factura_nube_id, '') = ? OR pedido_id = ? LIMIT 1";
// A credit sale of this till that no refresh has linked yet: the same
// customer, total and instant.
constexpr std::string_view kVentaSinVincular =
    "SELECT c.pedido_id FROM Cuentas_Por_Cobrar c LEFT JOIN Pedidos p ON p.id = c.pedido_id "
    "WHERE c.estado = 'pendiente' AND IFNULL(c.factura_nube_id, '') = '' "
    "AND (CASE WHEN IFNULL(c.cliente_id, '') != '' THEN c.cliente_id ELSE IFNULL(p.cliente_id, '') END) = ? "
    "AND abs(IFNULL(c.total_original, 0) - ?) <= 0.005 "
    "AND datetime(c.fecha_venta) IS NOT NULL AND datetime(c.fecha_venta) = datetime(?) "
    "ORDER BY c.rowid LIMIT 2";

std::string nombreParaFila(bd::Pool& db, const std::string& nombre, const FilaDetalleNube& f) {
  if (!nombre.empty()) return nombre;
  std::string local;
  (void)db.consultarFila(kNombreVinculada, {f.id_factura, f.id_factura},
                         [&](const bd::Fila& r) { local = r.texto(0); });
  if (!local.empty()) return local;
  std::string orden = recortar(f.numero_orden);
  return orden.empty() ? "Cliente Crédito" : orden;
}

// The order id to mirror the invoice under: its own, unless exactly one
// unlinked credit sale of this till is that invoice.
std::string pedidoParaFila(bd::Pool& db, const std::string& cliente, const FilaDetalleNube& f) {
  bool vinculada = false;
  (void)db.consultarFila(kHayVinculada, {f.id_factura, f.id_factura}, [&](const bd::Fila&) { vinculada = true; });
  if (vinculada) return f.id_factura;
  std::vector<std::string> candidatas;
  (void)db.consultar(kVentaSinVincular, {cliente, f.total_factura, f.fecha_venta},
                     [&](const bd::Fila& r) { candidatas.push_back(r.texto(0)); });
  return candidatas.size() == 1 ? candidatas.front() : f.id_factura;
}

Json entradaNube(const FilaDetalleNube& f, const std::string& id, const std::string& clave, const std::string& nombre) {
  return {{"id", id.empty() ? f.id_factura : id},
          {"pedido_id", f.id_factura},
          {"factura_nube_id", f.id_factura},
          {"numero_documento", f.numero_documento},
          {"numero_orden", recortar(f.numero_orden)},
          {"cliente_id", clave},
          {"nombre_eventual", nombre},
          {"monto_adeudado", f.saldo_pendiente},
          {"total_original", f.total_factura},
          {"fecha_venta", f.fecha_venta},
          {"sede_nombre", f.sede_nombre},
          {"productos_detalle", f.productos_detalle},
          {"abonos_detalle", f.abonos_detalle},
          {"origen", "nube"}};
}

// A local debt's products: its order's lines (read beforehand); the cloud
// is asked only for an order without local lines, and no more once a read
// brought nothing. None when neither has any.
class Productos {
 public:
  Productos(App& app, bool conNube) : app_(app), nubeUtil_(conNube) {}

  std::vector<pos::ItemCarrito> de(const std::string& pedidoId, std::vector<pos::ItemCarrito> lineas) {
    if (lineas.empty() && nubeUtil_ && pos::serviciosPos(app_).allowRequest()) {
      lineas = orders::ObtenerDetallesPedido(app_, pedidoId);
      if (lineas.empty()) nubeUtil_ = false;
    }
    return lineas;
  }

 private:
  App& app_;
  bool nubeUtil_;
};

// The local debts to list, each with its order's local lines when asked
// for: every read on one connection in one snapshot, given back before
// anything else runs.
struct DeudaConLineas {
  DeudaLocal deuda;
  std::vector<pos::ItemCarrito> lineas;
};

template <class Incluir>
std::vector<DeudaConLineas> leerLocales(bd::Pool& db, const std::string& sede, const Clave& clave, bool conLineas,
                                        const Incluir& incluir) {
  std::vector<DeudaConLineas> r;
  auto con = db.prestar();
  if (!con) return r;
  const bool instantanea = con->ejecutar("BEGIN").has_value();
  // A customer id keeps only that customer's debts (settled or listed):
  // the others are not read at all.
  auto locales = leerDeudasAbiertas(*con, sede, clave.clase == ClaseClave::Cliente ? &clave.texto : nullptr);
  r.reserve(locales.size());
  for (auto& d : locales) {
    if (!incluir(d)) continue;
    auto lineas = conLineas ? pos::leerLineasPedidoLocal(*con, d.pedido_id) : std::vector<pos::ItemCarrito>{};
    r.push_back({std::move(d), std::move(lineas)});
  }
  if (instantanea) (void)con->ejecutar("COMMIT");
  return r;
}

Json productosJson(const std::vector<pos::ItemCarrito>& lineas) {
  if (lineas.empty()) return nullptr;
  Json r = Json::array();
  for (const auto& l : lineas)
    r.push_back({{"cantidad", l.cantidad}, {"producto", l.nombre}, {"total", l.cantidad * l.precio_unitario}});
  return r;
}

Json entradaLocal(const DeudaLocal& d, Json productos) {
  return {{"id", d.id},
          {"pedido_id", d.pedido_id},
          {"factura_nube_id", d.factura_nube_id},
          {"numero_documento", d.numero_documento},
          {"numero_orden", ""},
          {"cliente_id", d.cliente_id},
          {"nombre_eventual", d.nombre},
          {"cliente_cedula", d.cedula},
          {"cliente_telefono", d.telefono},
          {"monto_adeudado", d.monto},
          {"total_original", d.total_original},
          {"fecha_venta", d.fecha_venta},
          {"productos_detalle", std::move(productos)},
          {"origen", d.factura_nube_id.empty() ? "local" : "nube"}};
}

// The same entry written straight as the text its document dumps to:
// members in key order.
void escribirLocal(puente::EscritorJson& w, const DeudaLocal& d, const std::vector<pos::ItemCarrito>* lineas) {
  w.abrirObjeto();
  w.campoTexto("cliente_cedula", d.cedula);
  w.campoTexto("cliente_id", d.cliente_id);
  w.campoTexto("cliente_telefono", d.telefono);
  w.campoTexto("factura_nube_id", d.factura_nube_id);
  w.campoTexto("fecha_venta", d.fecha_venta);
  w.campoTexto("id", d.id);
  w.campoNumero("monto_adeudado", d.monto);
  w.campoTexto("nombre_eventual", d.nombre);
  w.campoTexto("numero_documento", d.numero_documento);
  w.campoTexto("numero_orden", "");
  w.campoTexto("origen", d.factura_nube_id.empty() ? "local" : "nube");
  w.campoTexto("pedido_id", d.pedido_id);
  w.clave("productos_detalle");
  if (!lineas || lineas->empty()) {
    w.nulo();
  } else {
    w.abrirLista();
    for (const auto& l : *lineas) {
      w.abrirObjeto();
      w.campoNumero("cantidad", l.cantidad);
      w.campoTexto("producto", l.nombre);
      w.campoNumero("total", l.cantidad * l.precio_unitario);
      w.cerrarObjeto();
    }
    w.cerrarLista();
  }
  w.campoNumero("total_original", d.total_original);
  w.cerrarObjeto();
}

struct Lectura {
  bool productos = true;
  bool nube = true;  // the cloud's list and the products of orders without local lines
};

// The cloud's entries go to `nube(entry)`, the local debts to
// `local(debt, products or null)`, in the list's order.
template <class Nube, class Local>
void detalle(App& app, const SedeYToken& st, const std::string& claveTexto, const std::string& nombre, Lectura lectura,
             Nube&& nube, Local&& local) {
  auto db = app.db();
  if (!db) return;
  const Clave clave = clasificar(claveTexto);
  const auto filasNube = lectura.nube ? pedirDetalleNube(app, st, clave) : std::nullopt;

  std::set<std::string> respondidas;
  if (filasNube) {
    for (const auto& f : *filasNube) {
      if (f.saldo_pendiente <= kSaldoMinimo) continue;
      const std::string nombreFila = nombreParaFila(*db, nombre, f);
      const std::string id = guardarFacturaDeudaLocal(app, {.factura_nube_id = f.id_factura,
                                                            .pedido_id = pedidoParaFila(*db, clave.texto, f),
                                                            .sede_id = st.sede,
                                                            .numero_documento = f.numero_documento,
                                                            .total = f.total_factura,
                                                            .saldo = f.saldo_pendiente,
                                                            .cliente_id = clave.texto,
                                                            .nombre = nombreFila,
                                                            .fecha_venta = f.fecha_venta});
      respondidas.insert(f.id_factura);
      nube(entradaNube(f, id, clave.texto, nombreFila));
    }
  }

  Productos productos(app, lectura.nube);
  auto locales = leerLocales(*db, st.sede, clave, lectura.productos, [&](const DeudaLocal& d) {
    return !((!d.factura_nube_id.empty() && respondidas.contains(d.factura_nube_id)) ||
             respondidas.contains(d.pedido_id)) &&
           pasaFiltro(d, clave);
  });
  for (auto& [d, lineas] : locales) {
    // The cloud no longer lists it as owed.
    if (filasNube && d.cliente_id == clave.texto && !d.factura_nube_id.empty() &&
        saldarSinAbonoPendiente(*db, d.id, d.factura_nube_id, d.pedido_id))
      continue;
    if (!lectura.productos) {
      local(d, nullptr);
      continue;
    }
    const auto conProductos = productos.de(d.pedido_id, std::move(lineas));
    local(d, &conProductos);
  }
}

Json detalleJson(App& app, const SedeYToken& st, const std::string& clave, const std::string& nombre,
                 Lectura lectura = {}) {
  Json r = Json::array();
  detalle(
      app, st, clave, nombre, lectura, [&](Json entrada) { r.push_back(std::move(entrada)); },
      [&](const DeudaLocal& d, const std::vector<pos::ItemCarrito>* lineas) {
        r.push_back(entradaLocal(d, lineas ? productosJson(*lineas) : Json(nullptr)));
      });
  return r;
}

}  // namespace

nlohmann::json detalleDeudaClienteSinProductos(App& app, const SedeYToken& st, const std::string& clave,
                                               const std::string& nombre) {
  return detalleJson(app, st, clave, nombre, {.productos = false});
}

// The screen's read of one debtor: written as text rather than built as a
// document.
puente::TextoJson ObtenerDetalleDeudaClienteSede(App& app, const std::string& clave, const std::string& nombre) {
  puente::TextoJson r;
  puente::EscritorJson w(r.texto);
  w.abrirLista();
  detalle(
      app, sedeYToken(app), clave, nombre, {}, [&](const Json& entrada) { w.valor(entrada); },
      [&](const DeudaLocal& d, const std::vector<pos::ItemCarrito>* lineas) { escribirLocal(w, d, lineas); });
  w.cerrarLista();
  return r;
}

nlohmann::json ObtenerDeudasLocalesCliente(App& app, const std::string& clave) {
  return detalleJson(app, sedeYToken(app), clave, "", {.nube = false});
}

nlohmann::json ObtenerCuentasPorCobrar(App& app) {
  const SedeYToken st = sedeYToken(app);
  lanzarRefrescoDeudas(app, st);
  return detalleJson(app, st, "ALL", "");
}

}  // namespace tarvo::closing::deudas
