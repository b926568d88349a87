/*
 * Lets a test write the local side of a sale and the cloud side separately, run the reconciliation
 * over both, and read back the documents it queued. The two sides meet by the order id, which the
 * cloud rows carry as id_pos. SetUp has to run first, since it makes the cloud tables and the
 * cashier that the helpers rely on. With the default of zero flush rounds the rebuilt documents
 * stay in Sync_Outbox, where documentos can read them.
 */
#pragma once
// Reconciliation tests: the outbox fixture with the real senders back, the
// stand-in's sale functions, and local orders, lines, payments and debts
// written in one line each.
#include <gtest/gtest.h>

#include <string>

#include "sync/salida/reconciliacion.h"
#include "sync/tests/salida_entorno.h"
#include "tools/nube_local/rpc_ventas.h"

namespace tarvo::pruebas {

// The defaults give a paid order of 10 with nothing owed, so a test names only what differs.
// Designated initializers must follow the order of these fields.
struct Orden {
  std::string id = "o1";
  std::string estado = "cobrado";
  std::string estadoMesa = "ABIERTA";
  std::string usuario = "cajero-1";
  double total = 10;
  double saldo = 0;
  std::string mesero, nombre, mesa;
  std::string creado = "2026-07-01T08:00:00-04:00";
  std::string cierre;
};

class EntornoReconciliacion : public EntornoSalida {
 protected:
  void SetUp() override {
    EntornoSalida::SetUp();
    // Must follow the base SetUp: the assignment drops the senders that were set there.
    sync::salida::emisoresSalida(app) = sync::salida::EmisoresSalida();
    sembrar();
    nube_local::registrarRpcVentas(nube);
    nube.crearTabla("ventas_facturas");
    nube.crearTabla("ventas_pagos");
    // The spaces around the name are deliberate: tests expect it trimmed in the invoice.
    sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('cajero-1', '  Caja Uno ', 'cajero')");
  }

  void pedido(const Orden& o) {
    // Values are bound by position. An empty cierre goes in as a default Valor, not as empty text,
    // while the empty names stay empty text.
    sql("INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesa_identificador, mesero_nombre, total, "
        "tasa_bcv, tipo, estado, estado_mesa, saldo_pendiente, fecha_creacion, fecha_cierre) "
        "VALUES (?, 's1', ?, ?, ?, ?, ?, 40, 'venta_rapida', ?, ?, ?, ?, ?)",
        {o.id, o.usuario, o.nombre, o.mesa, o.mesero, o.total, o.estado, o.estadoMesa, o.saldo, o.creado,
         o.cierre.empty() ? bd::Valor() : bd::Valor(o.cierre)});
  }
  void linea(const std::string& pedido, const std::string& producto, double cantidad, double precio,
             const std::string& nombre = "") {
    // A random id lets one order have several lines.
    sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
        "VALUES (lower(hex(randomblob(8))), ?, ?, ?, ?, ?)",
        {pedido, producto, nombre, cantidad, precio});
  }
  void pago(const std::string& pedido, const std::string& id, const std::string& tipo, double monto) {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, ?, ?)", {id, pedido, tipo, monto});
  }
  void deuda(const std::string& pedido, double monto, const std::string& estado = "pendiente") {
    // The id comes from the order, d-o1 for o1, so this suits one debt per order.
    sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado) VALUES (?, ?, ?, ?)",
        {"d-" + pedido, pedido, monto, estado});
  }
  // A sale the cloud already holds for the branch.
  void enNube(const std::string& idPos) {
    nube.insertar("ventas_facturas", Json{{"id", "n-" + idPos}, {"id_pos", idPos}, {"sede_id", kSede},
                                          {"empresa_id", kEmpresa}, {"estado_activo", true}});
  }

  void vaciarNube() {
    // Only the invoices are emptied; ventas_pagos keeps its rows.
    nube.editar({"ventas_facturas"}, [](std::vector<std::vector<Json>*>& t) { t[0]->clear(); });
  }

  // The clock set here is the flush's own; a test about recent orders must also set the outer
  // reloj. The lambda holds this, so the settings must not outlive the fixture.
  sync::salida::AjustesReconciliacion ajustes(int rondas = 0) {
    sync::salida::AjustesReconciliacion a;
    a.timeoutCliente = std::chrono::seconds(5);
    a.inmediato.rondas = rondas;
    a.inmediato.reloj = [this] { return ahora(); };
    a.inmediato.azar = medio();
    return a;
  }
  sync::salida::ResultadoReconciliacion reconciliar(int rondas = 0) {
    return sync::salida::reconciliarVentas(app, ajustes(rondas));
  }

  // The queued sale documents, oldest first.
  std::vector<Json> documentos() {
    // rowid settles ties between rows queued at the same instant.
    std::vector<Json> r;
    for (const auto& p : filas("SELECT payload_json FROM Sync_Outbox WHERE entidad = 'ventas_facturas' "
                               "ORDER BY creado_en, rowid"))
      r.push_back(Json::parse(p));
    return r;
  }
};

}  // namespace tarvo::pruebas
