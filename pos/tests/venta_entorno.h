/*
 * Runs sales through FinalizarVenta from a plain description and reads back their traces. A test
 * fills a Venta with lines and payments from the two helpers, passes it to finalizar, and then
 * looks up the queued sale document or the accounts receivable by order id. Both reads go to the
 * fixture's own database, even when the sale was finished in another App. Waiting for the
 * background tasks comes last, since no task can start afterwards.
 */
#pragma once
// Sale tests: a sale described field by field with the counter's usual
// values, and reads of what a finished sale left in the database.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "pos/registros/item_carrito.h"
#include "pos/tests/pos_entorno.h"
#include "pos/venta/finalizar_venta.h"

namespace tarvo::pruebas {

struct Venta {
  std::string id;
  std::string sede = "S1";
  std::string usuario = "u1";
  std::string clienteId;
  std::string nombre;
  std::string cedula;
  std::string telefono;
  std::string mesero;
  std::vector<pos::ItemCarrito> lineas;
  std::vector<pos::Pago> pagos;
  // Totals and the paid amount are not worked out from the lines and payments; a test sets them
  // itself and can therefore make them disagree on purpose.
  double total = 0, pagado = 0, tasa = 40, descuento = 0, propina = 0;
};

inline pos::ItemCarrito lineaVenta(std::string producto, double cantidad, double precio, double descuento = 0,
                                   bool enviada = false, int64_t ronda = 0) {
  pos::ItemCarrito l;
  l.producto_id = std::move(producto);
  // Copied from the member and not from the parameter, which has just been moved from and no
  // longer has a dependable value.
  l.nombre = l.producto_id;
  l.cantidad = cantidad;
  l.precio_unitario = precio;
  l.descuento = descuento;
  l.impreso_cocina = enviada;
  l.ronda = ronda;
  return l;
}

inline pos::Pago pagoVenta(std::string tipo, double monto) {
  pos::Pago p;
  p.tipo_pago = std::move(tipo);
  p.monto = monto;
  return p;
}

struct CuentaGuardada {
  // The client is an empty string when the account has none, because the query turns NULL into ''.
  std::string cliente_id, numero_documento, estado;
  double monto = 0, total_original = 0;
};

class EntornoVenta : public EntornoPos {
 protected:
  void SetUp() override {
    EntornoPos::SetUp();
    // The usual seller of Venta is u1, so that user is stored here, along with two products the
    // lines can refer to.
    sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Ana', 'cajero')");
    sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('p1', 'Arepa', 5, 1), "
        "('p2', 'Jugo', 2.5, 1)");
  }

  Resultado<std::string> finalizar(const Venta& v) { return finalizar(app, v); }
  // Static and with the App as a parameter, so a sale can also be finished in an App other than
  // the fixture's.
  static Resultado<std::string> finalizar(App& en, const Venta& v) {
    return pos::FinalizarVenta(en, v.id, v.sede, v.usuario, v.clienteId, v.nombre, v.cedula, v.telefono, v.mesero,
                               v.lineas, v.pagos, v.total, v.pagado, v.tasa, v.descuento, v.propina);
  }

  // The sale document queued for that order (the last one, when finished again).
  nlohmann::json documento(const std::string& pedidoId) {
    std::string t;
    auto r = app.db()->consultar(
        "SELECT payload_json FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND operacion = 'UPSERT' "
        "ORDER BY rowid",
        {}, [&](const bd::Fila& f) {
          // Parsing without exceptions gives a discarded value for bad text, which is not an
          // object and is passed over.
          auto j = nlohmann::json::parse(f.texto(0), nullptr, false);
          // Each match overwrites the one before, and the rows come in insertion order, so the
          // newest document remains.
          if (j.is_object() && j["factura"]["id_pos"] == pedidoId) t = f.texto(0);
        });
    EXPECT_TRUE(r);
    // A null JSON means that no sale document was queued for that order.
    if (t.empty()) return nullptr;
    return nlohmann::json::parse(t);
  }

  // Returns the accounts in the order they were stored; an order without any gives an empty list.
  std::vector<CuentaGuardada> cuentas(const std::string& pedidoId) {
    std::vector<CuentaGuardada> v;
    auto r = app.db()->consultar(
        "SELECT IFNULL(cliente_id, ''), numero_documento, estado, monto_adeudado, total_original FROM "
        "Cuentas_Por_Cobrar WHERE pedido_id = ? ORDER BY rowid",
        {pedidoId}, [&](const bd::Fila& f) {
          v.push_back({f.texto(0), f.texto(1), f.texto(2), f.real(3), f.real(4)});
        });
    EXPECT_TRUE(r);
    return v;
  }

  // Waits for the tasks the sales started; nothing starts after this.
  void esperarTareas() { ASSERT_TRUE(app.tareas().detener(std::chrono::seconds(10))); }
};

}  // namespace tarvo::pruebas
