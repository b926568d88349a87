#pragma once
// Waiter requests that act on a table's account, handled against the
// stand-in: the events the page hears, the live copies and sale
// reconciliations started (recorded, not run), and the pre-bills handed to
// the printer (recorded, unless a test prints through the capture spooler).
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pos/servicios_pos.h"
#include "sync/salida/trabajador.h"
#include "tests_comun/contexto_grabador.h"
#include "tools/nube_local/rpc_meseros.h"
#include "waiter/recepcion/comanda_remota.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {

class EntornoMesa : public EntornoVivo {
 protected:
  void SetUp() override {
    EntornoVivo::SetUp();
    nube_local::registrarRpcMeseros(nube);
    sql("UPDATE Configuracion_Local SET codigo_terminal = 'MESA-AB23' WHERE id = 1");
    nube.insertar("empresas", Json{{"id", "emp-1"}, {"zona_horaria", "America/Caracas"}});
    nube.insertar("sedes", Json{{"id", "S1"}, {"empresa_id", "emp-1"}, {"codigo_terminal", "MESA-AB23"}});
    app.fijarCtx(&ventana);
    auto& s = pos::serviciosPos(app);
    s.sincronizarCuentaAbiertaEnVivo = [this](App&, const std::string& id) {
      std::lock_guard l(m);
      vivos.push_back(id);
    };
    s.ImprimirPrecuentaRaw = [this](App&, const pos::Precuenta& p, const ConfigLocal&) -> Resultado<void> {
      std::lock_guard l(m);
      precuentas.push_back(p);
      if (falloImpresion) return fallo(*falloImpresion);
      return {};
    };
    // What a reconciliation started now would find: the payments stored.
    sync::salida::estadoSalida(app).SincronizarVentasPendientes = [this](App&) {
      const auto n = contar("SELECT COUNT(*) FROM Pagos_Pedido");
      std::lock_guard l(m);
      conciliaciones.push_back(n);
    };
  }

  void TearDown() override {
    EntornoVivo::TearDown();
    app.fijarCtx(nullptr);
  }

  // An open account of the last hour, as `pedido` writes it, with its
  // payment state.
  void cuenta(const PedidoPrueba& p, double pagado = 0, double propina = 0, const std::string& estadoMesa = "ABIERTA") {
    pedido(p);
    sql("UPDATE Pedidos SET total_pagado = ?, propina = ?, estado_mesa = ? WHERE id = ?",
        {pagado, propina, estadoMesa, p.id});
  }

  // "estado|estado_mesa|total_pagado|propina|saldo_pendiente", amounts in cents.
  std::string estadoCuenta(const std::string& id) {
    return texto("SELECT estado || '|' || IFNULL(estado_mesa, 'NULL') || '|' || printf('%.2f', IFNULL(total_pagado, 0)) "
                 "|| '|' || printf('%.2f', IFNULL(propina, 0)) || '|' || printf('%.2f', IFNULL(saldo_pendiente, 0)) "
                 "FROM Pedidos WHERE id = ?",
                 {id});
  }

  std::string columna(const std::string& pedido, const std::string& col) {
    return texto("SELECT IFNULL(CAST(" + col + " AS TEXT), 'NULL') FROM Pedidos WHERE id = ?", {pedido});
  }

  // "tipo|monto" per payment, in order.
  std::vector<std::string> pagos(const std::string& pedido) {
    std::vector<std::string> v;
    (void)app.db()->consultar("SELECT tipo_pago || '|' || printf('%.2f', monto) FROM Pagos_Pedido WHERE pedido_id = ? "
                              "ORDER BY rowid",
                              {pedido}, [&](const bd::Fila& f) { v.push_back(f.texto(0)); });
    return v;
  }

  // "monto_adeudado|total_original" per receivable of the account.
  std::vector<std::string> deudas(const std::string& pedido) {
    std::vector<std::string> v;
    (void)app.db()->consultar("SELECT printf('%.2f', monto_adeudado) || '|' || printf('%.2f', total_original) "
                              "FROM Cuentas_Por_Cobrar WHERE pedido_id = ? ORDER BY rowid",
                              {pedido}, [&](const bd::Fila& f) { v.push_back(f.texto(0)); });
    return v;
  }

  std::vector<nlohmann::json> eventos(const std::string& nombre) {
    std::lock_guard l(ventana.m);
    std::vector<nlohmann::json> v;
    for (const auto& [n, d] : ventana.eventos)
      if (n == nombre) v.push_back(d);
    return v;
  }

  // The request ids the till acknowledged to the cloud, in order.
  std::vector<std::string> acuses() const {
    std::vector<std::string> v;
    for (const auto& s : nube.solicitudes("POST", "/rest/v1/rpc/pos_marcar_comanda_recibida"))
      v.push_back(Json::parse(s.cuerpo).value("p_comanda_id", ""));
    return v;
  }

  // A request as the cloud keeps it, addressed to this till.
  void enNube(const Json& solicitud) {
    Json f{{"sede_id", "S1"}, {"estado", "pendiente"}, {"created_at", solicitud.value("id", "")}};
    f.update(solicitud);
    nube.insertar("comandas_mesero", f);
  }

  ContextoGrabador ventana;
  std::mutex m;
  std::vector<std::string> vivos;
  std::vector<int64_t> conciliaciones;
  std::vector<pos::Precuenta> precuentas;
  std::optional<std::string> falloImpresion;
};

}  // namespace tarvo::pruebas
