/*
 * Reads a stored order back from the database as a header and its lines, then hands them to the
 * kitchen dispatch as a reprint or to the receipt printer as a pre-bill. Both entry points take
 * the same path and stop at the first error: database, header, lines, print. The header is read
 * first, so an unknown id ends as not found instead of printing an empty ticket.
 */
#include "orders/cuentas/impresion_cuenta.h"

#include <algorithm>
#include <vector>

#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "orders/cocina/despacho_cocina.h"
#include "pos/base_datos_pos.h"
#include "pos/servicios_pos.h"

namespace tarvo::orders {

namespace {

// The total and tip come without IFNULL, so that leerCabecera can still tell a NULL from a zero.
constexpr std::string_view kCabeceraCuenta =
    "SELECT IFNULL(nombre_eventual, ''), IFNULL(mesero_nombre, ''), total, propina FROM Pedidos WHERE id = ?";

// A ticket names a line as the catalogue does today.
constexpr std::string_view kLineasImpresion = R"(SELECT d.producto_id,
  COALESCE((SELECT NULLIF(TRIM(IFNULL(p.nombre, '')), '') FROM Productos p WHERE p.id = d.producto_id),
           NULLIF(TRIM(IFNULL(d.nombre_producto, '')), ''),
           (SELECT p.nombre FROM Productos p
             WHERE (IFNULL(p.id_pos, '') != '' AND p.id_pos = d.producto_id)
                OR (IFNULL(p.codigo_barras, '') != '' AND p.codigo_barras = d.producto_id)
             ORDER BY p.rowid LIMIT 1),
           d.producto_id),
  d.cantidad, d.precio_unitario, IFNULL(d.descuento, 0), IFNULL(d.impreso_cocina, 0), IFNULL(d.notas, '')
FROM Detalles_Pedido d WHERE d.pedido_id = ? ORDER BY d.rowid)";

struct CuentaImpresa {
  std::string nombre, mesero;
  double total = 0;
  std::vector<pos::ItemCarrito> lineas;
};

Error noEncontrado(const std::string& id) {
  return Error{"no se encontró el pedido " + id, TipoError::NoEncontrado};
}

// With exigeImportes false, a NULL total or tip is accepted, since the kitchen reprint passes no
// amounts on; the pre-bill asks for both.
Resultado<void> leerCabecera(bd::Pool& db, const std::string& id, CuentaImpresa& c, bool exigeImportes) {
  bool legible = true;
  auto r = db.consultarFila(kCabeceraCuenta, {id}, [&](const bd::Fila& f) {
    c.nombre = f.texto(0);
    c.mesero = f.texto(1);
    c.total = f.real(2);
    legible = !f.esNulo(2) && !f.esNulo(3);
  });
  if (!r) return fallo(r.error());
  if (!*r) return fallo(noEncontrado(id));
  if (exigeImportes && !legible) return fallo("el pedido " + id + " no tiene total o propina", TipoError::BaseDatos);
  return {};
}

Resultado<void> leerLineas(bd::Pool& db, const std::string& id, CuentaImpresa& c) {
  // One line without quantity or price fails the whole read. The flag makes the callback ignore
  // the remaining rows, and the error is raised once the query ends.
  bool ilegible = false;
  auto r = db.consultar(kLineasImpresion, {id}, [&](const bd::Fila& f) {
    if (ilegible) return;
    if (f.esNulo(2) || f.esNulo(3)) {
      ilegible = true;
      return;
    }
    pos::ItemCarrito l;
    l.producto_id = f.texto(0);
    l.nombre = f.texto(1);
    l.cantidad = f.real(2);
    l.precio_unitario = f.real(3);
    l.descuento = f.real(4);
    // The column holds the round number, not a yes or no: 3 gives round 3 and marks the line as
    // sent, 0 leaves it unsent.
    l.ronda = f.entero(5);
    l.impreso_cocina = l.ronda > 0;
    l.comentario = f.texto(6);
    c.lineas.push_back(std::move(l));
  });
  if (!r) return fallo(r.error());
  if (ilegible) return fallo("una línea del pedido " + id + " no tiene cantidad o precio", TipoError::BaseDatos);
  return {};
}

}  // namespace

Resultado<void> ReimprimirComandaMesa(App& app, const std::string& id) {
  auto pool = pos::baseDatos(app);
  if (!pool) return fallo(pool.error());
  CuentaImpresa c;
  if (auto r = leerCabecera(**pool, id, c, false); !r) return r;
  if (auto r = leerLineas(**pool, id, c); !r) return r;
  // The lines keep their rounds; the ticket as a whole is the reprint.
  return impresionComanda(app).imprimir(app, id, c.lineas, c.nombre, c.mesero, {.ronda = kReimpresion});
}

Resultado<void> ImprimirPrecuentaMesa(App& app, const std::string& id) {
  auto pool = pos::baseDatos(app);
  if (!pool) return fallo(pool.error());
  CuentaImpresa c;
  if (auto r = leerCabecera(**pool, id, c, true); !r) return fallo(r.error().envolver("error al buscar la cuenta"));
  if (auto r = leerLineas(**pool, id, c); !r)
    return fallo(r.error().envolver("error al leer los productos de la cuenta"));
  // Each line is floored at zero, so a discount larger than its line cannot eat into the others: 2
  // × 5.00 − 1.00 adds 9.00, while 1 × 3.00 − 4.00 adds 0. This must run before the lines are
  // moved into the pre-bill.
  if (c.total <= 0) {
    c.total = 0;
    for (const auto& l : c.lineas) c.total += std::max(0.0, l.cantidad * l.precio_unitario - l.descuento);
  }
  auto config = GetConfig(app);
  if (!config) return fallo(config.error());
  pos::Precuenta p;
  p.pedido_id = id;
  p.lineas = std::move(c.lineas);
  p.total = c.total;
  p.cliente = c.nombre;
  p.mesero = c.mesero;
  p.cajero = "Cajero";
  p.tasa = config->tasa_bcv_nube + config->puntos_ajuste;
  return pos::serviciosPos(app).ImprimirPrecuentaRaw(app, std::move(p), *config);
}

}  // namespace tarvo::orders
