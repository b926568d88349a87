#include "sync/bajada/ventas_nube.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "core/nube/lectura.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "sync/bajada/lecturas.h"
#include "sync/bajada/sentencias_ventas_nube.h"

namespace tarvo::bajada {

namespace {

using nlohmann::json;

struct PagoNube {
  std::string id_pos, tipo_pago, referencia, cuenta_receptora_alias, comprobante_url;
  double monto = 0;
  bool verificado = false;
};

struct DetalleNube {
  std::string id_pos, producto_id, nombre;
  double cantidad = 0, precio_unitario = 0, descuento = 0;
};

struct VentaNube {
  std::string id, id_pos;
  double total = 0, descuento = 0, propina = 0;
  std::vector<PagoNube> pagos;
  std::vector<DetalleNube> detalles;
};

// A member of the wrong type reads as its empty value, as the cloud's nulls do.
std::string texto(const json& o, const char* k) {
  auto it = o.find(k);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
double numero(const json& o, const char* k) {
  auto it = o.find(k);
  return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::optional<std::vector<VentaNube>> decodificarVentas(const std::string& cuerpo) {
  auto j = json::parse(cuerpo, nullptr, false);
  if (!j.is_array()) return std::nullopt;
  std::vector<VentaNube> r;
  for (const auto& v : j) {
    if (!v.is_object()) return std::nullopt;
    VentaNube venta{texto(v, "id"), texto(v, "id_pos"), numero(v, "total"), numero(v, "descuento"),
                    numero(v, "propina"), {}, {}};
    if (auto p = v.find("ventas_pagos"); p != v.end() && p->is_array())
      for (const auto& g : *p) {
        if (!g.is_object()) continue;
        auto ver = g.find("verificado");
        venta.pagos.push_back({texto(g, "id_pos"), texto(g, "tipo_pago"), texto(g, "referencia"),
                               texto(g, "cuenta_receptora_alias"), texto(g, "comprobante_url"), numero(g, "monto"),
                               ver != g.end() && ver->is_boolean() && ver->get<bool>()});
      }
    if (auto d = v.find("ventas_detalles"); d != v.end() && d->is_array())
      for (const auto& l : *d) {
        if (!l.is_object()) continue;
        std::string nombre;
        if (auto pr = l.find("productos"); pr != l.end() && pr->is_object()) nombre = texto(*pr, "nombre");
        venta.detalles.push_back({texto(l, "id_pos"), texto(l, "producto_id"), nombre, numero(l, "cantidad"),
                                  numero(l, "precio_unitario"), numero(l, "descuento")});
      }
    r.push_back(std::move(venta));
  }
  return r;
}

struct PagoLocal {
  std::string fecha, origen, cierre;
};

// The payments replaced by the cloud's, keeping what only the till knows: a
// payment the cloud names again keeps its stamp, origin and closing; a debt
// payment made here that the cloud does not name stays; a new one belongs to
// the closing that took the sale.
void reemplazarPagos(bd::Enlace& tx, const VentaNube& v, const std::string& clave, const std::string& cierrePedido) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < v.pagos.size(); ++i)
    ids.push_back(v.pagos[i].id_pos.empty() ? fmt::format("{}_{}_{}", clave, v.pagos[i].tipo_pago, i)
                                            : v.pagos[i].id_pos);
  const std::set<std::string> nombrados(ids.begin(), ids.end());
  std::map<std::string, PagoLocal> locales;
  (void)tx.consultar(kVentaNubePagosLocales, {clave, v.id, v.id}, [&](const bd::Fila& f) {
    locales[f.texto(0)] = PagoLocal{f.texto(1), f.texto(2), f.texto(3)};
  });
  for (const auto& [id, p] : locales)
    if (nombrados.contains(id) || p.origen != "abono_local") (void)tx.ejecutar(kVentaNubeBorrarPago, {id});
  for (std::size_t i = 0; i < v.pagos.size(); ++i) {
    const PagoNube& g = v.pagos[i];
    auto previo = locales.find(ids[i]);
    const PagoLocal sello =
        previo != locales.end() ? previo->second : PagoLocal{"", "venta_local", cierrePedido};
    (void)tx.ejecutar(kVentaNubeInsertarPago, {ids[i], clave, g.tipo_pago, g.monto, g.referencia, g.cuenta_receptora_alias,
                                      g.comprobante_url, g.verificado, sello.fecha, sello.origen, sello.cierre});
  }
}

void reemplazarLineas(bd::Enlace& tx, const VentaNube& v, const std::string& clave) {
  (void)tx.ejecutar(kVentaNubeBorrarLineas, {clave, v.id, v.id});
  for (const DetalleNube& d : v.detalles) {
    const std::string id = d.id_pos.empty() ? fmt::format("{}_{}_{:f}", clave, d.producto_id, d.cantidad) : d.id_pos;
    (void)tx.ejecutar(kVentaNubeInsertarLinea, {id, clave, d.producto_id, d.nombre, d.cantidad, d.precio_unitario, d.descuento});
  }
}

// One sale in the batch; false when it was not applied.
bool aplicar(bd::Enlace& tx, const VentaNube& v, const std::string& sedeId, const std::string& sello) {
  const std::string clave = v.id_pos.empty() ? v.id : v.id_pos;
  if (clave.empty()) return false;
  int64_t hay = 0;
  std::string estado, cierre;
  (void)tx.consultarFila(kVentaNubeBuscar, {clave, v.id, v.id}, [&](const bd::Fila& f) {
    hay = f.entero(0);
    estado = f.texto(1);
    cierre = f.texto(2);
  });
  // A void made here wins: its queued row brings the cloud in line.
  if (hay > 0 && estado == "anulado") return false;
  if (hay == 0)
    (void)tx.ejecutar(kVentaNubeInsertarPedido, {clave, sedeId, v.total, v.descuento, v.propina, sello, sello});
  else
    (void)tx.ejecutar(kVentaNubeActualizarPedido, {v.total, v.descuento, v.propina, sello, clave, v.id, v.id});
  if (!v.pagos.empty()) reemplazarPagos(tx, v, clave, cierre);
  if (!v.detalles.empty()) reemplazarLineas(tx, v, clave);
  return true;
}

}  // namespace

VentasNubeAplicadas reflejarVentasNube(App& app, http::Cliente& cliente, std::string& token,
                                       const std::string& empresaId, const std::string& sedeId,
                                       const std::string& marca) {
  VentasNubeAplicadas r;
  auto db = app.db();
  if (!db) return r;
  const nube::DestinoNube destino = nube::destinoDe(app);
  const std::string base = destino.url + "/rest/v1/ventas_facturas?empresa_id=eq." + nube::escaparConsulta(empresaId) +
                           (esSedeReal(sedeId) ? "&sede_id=eq." + nube::escaparConsulta(sedeId) : std::string());
  auto tras = [&](int limite) {
    return marca.empty() ? "&order=updated_at.desc&limit=" + std::to_string(limite) : "&updated_at=gt." + marca;
  };

  auto anuladas = nube::getSupabase(app, cliente, base + "&estado_activo=is.false&select=id_pos" + tras(100), token);
  const json lista = anuladas ? json::parse(*anuladas, nullptr, false) : json();
  if (!lista.is_array()) r.leidas = false;
  else
    for (const auto& f : lista) {
      const std::string id = f.is_object() ? texto(f, "id_pos") : std::string();
      if (id.empty()) continue;
      (void)db->ejecutar(kVentaNubeAnular, {id});
      ++r.anuladas;
    }

  auto cambiadas = nube::getSupabase(
      app, cliente,
      base + "&estado_activo=is.true&select=id,id_pos,total,descuento,propina,"
             "ventas_pagos(id_pos,tipo_pago,monto,referencia,cuenta_receptora_alias,comprobante_url,verificado),"
             "ventas_detalles(id_pos,producto_id,cantidad,precio_unitario,descuento,productos(nombre))" +
          tras(50),
      token);
  const auto ventas = cambiadas ? decodificarVentas(*cambiadas) : std::nullopt;
  if (!ventas) {
    r.leidas = false;
    return r;
  }
  if (ventas->empty()) return r;
  // Read before the batch: nothing pooled may run inside its transaction.
  const std::string sello = ahoraEmpresaRFC3339(app);
  auto tx = db->transaccion();
  if (!tx) return r;
  for (const VentaNube& v : *ventas)
    if (aplicar(*tx, v, sedeId, sello)) ++r.modificadas;
  (void)tx->confirmar();
  return r;
}

}  // namespace tarvo::bajada
