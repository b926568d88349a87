#include "sync/bajada/ventas_nube.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/campos.h"
#include "core/nube/destino.h"
#include "core/nube/lectura.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "sync/bajada/lecturas.h"
#include "sync/bajada/sentencias_ventas_nube.h"

namespace tarvo::sync::bajada {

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
  std::string id, id_pos, fecha_venta;
  double total = 0, descuento = 0, propina = 0;
  std::vector<PagoNube> pagos;
  std::vector<DetalleNube> detalles;
};

std::optional<std::vector<VentaNube>> decodificarVentas(const std::string& cuerpo) {
  auto j = json::parse(cuerpo, nullptr, false);
  if (!j.is_array()) return std::nullopt;
  std::vector<VentaNube> r;
  for (const auto& v : j) {
    if (!v.is_object()) return std::nullopt;
    VentaNube venta{nube::campoTexto(v, "id"), nube::campoTexto(v, "id_pos"), nube::campoTexto(v, "fecha_venta"),
                    nube::campoNumero(v, "total"), nube::campoNumero(v, "descuento"), nube::campoNumero(v, "propina"),
                    {}, {}};
    if (auto p = v.find("ventas_pagos"); p != v.end() && p->is_array())
      for (const auto& g : *p) {
        if (!g.is_object()) continue;
        auto ver = g.find("verificado");
        venta.pagos.push_back({nube::campoTexto(g, "id_pos"), nube::campoTexto(g, "tipo_pago"),
                               nube::campoTexto(g, "referencia"), nube::campoTexto(g, "cuenta_receptora_alias"),
                               nube::campoTexto(g, "comprobante_url"), nube::campoNumero(g, "monto"),
                               ver != g.end() && ver->is_boolean() && ver->get<bool>()});
      }
    if (auto d = v.find("ventas_detalles"); d != v.end() && d->is_array())
      for (const auto& l : *d) {
        if (!l.is_object()) continue;
        std::string nombre;
        if (auto pr = l.find("productos"); pr != l.end() && pr->is_object()) nombre = nube::campoTexto(*pr, "nombre");
        venta.detalles.push_back({nube::campoTexto(l, "id_pos"), nube::campoTexto(l, "producto_id"), nombre,
                                  nube::campoNumero(l, "cantidad"), nube::campoNumero(l, "precio_unitario"),
                                  nube::campoNumero(l, "descuento")});
      }
    r.push_back(std::move(venta));
  }
  return r;
}

constexpr double kCentimo = 0.005;

// Which local record each cloud one is: the one it names, else the first
// unclaimed local record each of `iguales` finds, in their order. -1 where
// none; the local records no cloud one claimed come out unclaimed.
template <class Nube, class Local, class... Iguales>
std::vector<int> emparejar(const std::vector<Nube>& nube, const std::vector<std::string>& ids,
                           const std::vector<Local>& locales, std::vector<bool>& tomado, Iguales... iguales) {
  std::vector<int> r(nube.size(), -1);
  tomado.assign(locales.size(), false);
  auto pasada = [&](auto igual) {
    for (std::size_t i = 0; i < nube.size(); ++i) {
      if (r[i] >= 0) continue;
      for (std::size_t k = 0; k < locales.size(); ++k)
        if (!tomado[k] && igual(i, locales[k])) {
          r[i] = static_cast<int>(k);
          tomado[k] = true;
          break;
        }
    }
  };
  pasada([&](std::size_t i, const Local& l) { return l.id == ids[i]; });
  (pasada([&](std::size_t i, const Local& l) { return iguales(nube[i], l); }), ...);
  return r;
}

struct PagoLocal {
  std::string id, fecha, origen, cierre, tipo_pago, referencia, alias, comprobante;
  double monto = 0;
  bool verificado = false;
};

// The payments made the cloud's, keeping what only the till knows: a
// payment the cloud holds (by its id, else by method and amount, since the
// till's upload names its payments afresh) keeps its row, stamp, origin and
// closing; a debt payment made here that the cloud does not name stays; a
// new one carries the sale's date and belongs to the closing that took the sale.
void reemplazarPagos(bd::Enlace& tx, const VentaNube& v, const std::string& clave, const std::string& cierrePedido,
                     const std::string& fechaVenta) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < v.pagos.size(); ++i)
    ids.push_back(v.pagos[i].id_pos.empty() ? fmt::format("{}_{}_{}", clave, v.pagos[i].tipo_pago, i)
                                            : v.pagos[i].id_pos);
  std::vector<PagoLocal> locales;
  (void)tx.consultar(kVentaNubePagosLocales, {clave, v.id, v.id}, [&](const bd::Fila& f) {
    locales.push_back(PagoLocal{f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.texto(6), f.texto(7),
                                f.texto(8), f.real(5), f.logico(9)});
  });
  std::vector<bool> tomado;
  const auto par = emparejar(v.pagos, ids, locales, tomado, [](const PagoNube& g, const PagoLocal& l) {
    return g.tipo_pago == l.tipo_pago && std::abs(g.monto - l.monto) < kCentimo;
  });
  for (std::size_t k = 0; k < locales.size(); ++k)
    if (!tomado[k] && locales[k].origen != "abono_local") (void)tx.ejecutar(kVentaNubeBorrarPago, {locales[k].id});
  for (std::size_t i = 0; i < v.pagos.size(); ++i) {
    const PagoNube& g = v.pagos[i];
    if (par[i] < 0) {
      (void)tx.ejecutar(kVentaNubeInsertarPago, {ids[i], clave, g.tipo_pago, g.monto, g.referencia,
                                                 g.cuenta_receptora_alias, g.comprobante_url, g.verificado, fechaVenta,
                                                 "venta_local", cierrePedido});
      continue;
    }
    const PagoLocal& l = locales[par[i]];
    if (l.tipo_pago != g.tipo_pago || l.monto != g.monto || l.referencia != g.referencia ||
        l.alias != g.cuenta_receptora_alias || l.comprobante != g.comprobante_url || l.verificado != g.verificado)
      (void)tx.ejecutar(kVentaNubeActualizarPago, {g.tipo_pago, g.monto, g.referencia, g.cuenta_receptora_alias,
                                                   g.comprobante_url, g.verificado, l.id});
  }
}

struct LineaLocal {
  std::string id, producto_id, nombre;
  double cantidad = 0, precio_unitario = 0, descuento = 0;
};

// The lines made the cloud's in place: a line the cloud holds (by its id,
// else by product, quantity and price, else by product) keeps its id and what only the till
// knows of it (its round, its kitchen mark); only what differs is written.
void reemplazarLineas(bd::Enlace& tx, const VentaNube& v, const std::string& clave) {
  std::vector<std::string> ids;
  for (const DetalleNube& d : v.detalles)
    ids.push_back(d.id_pos.empty() ? fmt::format("{}_{}_{:f}", clave, d.producto_id, d.cantidad) : d.id_pos);
  std::vector<LineaLocal> locales;
  (void)tx.consultar(kVentaNubeLineasLocales, {clave, v.id, v.id}, [&](const bd::Fila& f) {
    locales.push_back(LineaLocal{f.texto(0), f.texto(1), f.texto(2), f.real(3), f.real(4), f.real(5)});
  });
  std::vector<bool> tomado;
  // The same product, quantity and price first; then the same product,
  // whose quantity or price the back office changed.
  const auto par = emparejar(
      v.detalles, ids, locales, tomado,
      [](const DetalleNube& d, const LineaLocal& l) {
        return d.producto_id == l.producto_id && d.cantidad == l.cantidad &&
               std::abs(d.precio_unitario - l.precio_unitario) < kCentimo;
      },
      [](const DetalleNube& d, const LineaLocal& l) { return d.producto_id == l.producto_id; });
  for (std::size_t k = 0; k < locales.size(); ++k)
    if (!tomado[k]) (void)tx.ejecutar(kVentaNubeBorrarLinea, {locales[k].id});
  for (std::size_t i = 0; i < v.detalles.size(); ++i) {
    const DetalleNube& d = v.detalles[i];
    if (par[i] < 0) {
      (void)tx.ejecutar(kVentaNubeInsertarLinea,
                        {ids[i], clave, d.producto_id, d.nombre, d.cantidad, d.precio_unitario, d.descuento});
      continue;
    }
    const LineaLocal& l = locales[par[i]];
    // A cloud line without its product's name keeps the name the till knows.
    const std::string nombre = d.nombre.empty() ? l.nombre : d.nombre;
    if (l.producto_id != d.producto_id || l.nombre != nombre || l.cantidad != d.cantidad ||
        l.precio_unitario != d.precio_unitario || l.descuento != d.descuento)
      (void)tx.ejecutar(kVentaNubeActualizarLinea,
                        {d.producto_id, nombre, d.cantidad, d.precio_unitario, d.descuento, l.id});
  }
}

// One sale in the batch; false when it was not applied.
bool aplicar(bd::Enlace& tx, const VentaNube& v, const std::string& sedeId, const InstanteEmpresa& ahora) {
  const std::string clave = v.id_pos.empty() ? v.id : v.id_pos;
  if (clave.empty()) return false;
  int64_t hay = 0;
  std::string estado, cierre, fechaLocal;
  (void)tx.consultarFila(kVentaNubeBuscar, {clave, v.id, v.id}, [&](const bd::Fila& f) {
    hay = f.entero(0);
    estado = f.texto(1);
    cierre = f.texto(2);
    fechaLocal = f.texto(3);
  });
  // A void made here wins: its queued row brings the cloud in line.
  if (hay > 0 && estado == "anulado") return false;
  // The sale keeps its own date, so that every report by date or shift
  // sees it once, on its day; the pull's time only where the cloud gives none.
  // The sale keeps its own date, so that every report by date or shift
  // sees it once, on its day; the pull's time only where nobody knows it.
  const auto enNube = parseTimestampUTCOrEmpresa(v.fecha_venta, ahora.zona);
  const std::string fecha = marcaRFC3339(enNube ? *enNube : ahora);
  if (hay == 0)
    (void)tx.ejecutar(kVentaNubeInsertarPedido, {clave, sedeId, v.total, v.descuento, v.propina, fecha, fecha});
  else
    (void)tx.ejecutar(kVentaNubeActualizarPedido, {v.total, v.descuento, v.propina, fecha, clave, v.id, v.id});
  const std::string fechaPagos = enNube || hay == 0 || fechaLocal.empty() ? fecha : fechaLocal;
  if (!v.pagos.empty()) reemplazarPagos(tx, v, clave, cierre, fechaPagos);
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
      const std::string id = f.is_object() ? nube::campoTexto(f, "id_pos") : std::string();
      if (id.empty()) continue;
      (void)db->ejecutar(kVentaNubeAnular, {id});
      ++r.anuladas;
    }

  auto cambiadas = nube::getSupabase(
      app, cliente,
      base + "&estado_activo=is.true&select=id,id_pos,fecha_venta,total,descuento,propina,"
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
  const InstanteEmpresa ahora = ahoraEmpresa(app);
  auto tx = db->transaccion();
  if (!tx) return r;
  for (const VentaNube& v : *ventas)
    if (aplicar(*tx, v, sedeId, ahora)) ++r.modificadas;
  (void)tx->confirmar();
  return r;
}

}  // namespace tarvo::sync::bajada
