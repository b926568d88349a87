#pragma once
// A fresh App per test on a database file of its own, the closing
// operations registered as the bridge has them, the credentials in a
// throw-away file and the cloud stand-in with its receivables functions,
// the terminal linked to its branch with a live session.
#include <chrono>
#include <string>

#include "closing/operaciones.h"
#include "platform/http/cliente.h"
#include "tests_comun/app_entorno.h"
#include "tests_comun/nube_local_entorno.h"
#include "tools/nube_local/rpc_deudas.h"

namespace tarvo::pruebas {

using nube_local::Json;

inline constexpr const char* kSede = "sede-1";
inline constexpr const char* kEmpresa = "emp-1";

class EntornoDeudas : public ConNubeLocal, public EntornoApp {
 protected:
  void SetUp() override {
    abrirApp(carpeta / "tarvo.db");
    registrarOperacionesClosing(ops, app);
    nube_local::registrarRpcDeudas(nube);
    ASSERT_TRUE(nube.iniciar().has_value());
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ?, empresa_id = ? WHERE id = 1",
        {nube.url(), nube.clave(), kSede, kEmpresa});
    token = nube.emitirSesion("u1").access_token;
    ASSERT_TRUE(SetMasterKey(app, token).has_value());
  }

  void TearDown() override { EXPECT_TRUE(tareasTerminadas()); }

  // A pending invoice of the branch in the cloud.
  Json factura(const std::string& id, double saldo, const std::string& fecha = "2026-11-10T10:00:00-04:00",
               const std::string& idPos = "", double total = 0) {
    Json f = {{"id", id},          {"id_pos", idPos},   {"empresa_id", kEmpresa}, {"sede_id", kSede},
              {"numero_documento", "F-" + id}, {"numero_orden", nullptr}, {"fecha_venta", fecha},
              {"total", total > 0 ? total : saldo}, {"saldo_pendiente", saldo}, {"cliente_id", nullptr},
              {"cliente_nombre", "Cliente " + id}, {"estado_activo", true}};
    return f;
  }

  // A debt as the sale side writes it, with its order.
  void deudaLocal(const std::string& id, const std::string& pedido, double monto, const std::string& fecha,
                  const std::string& cliente = "", const std::string& nombre = "Cliente", const std::string& nube = "",
                  const std::string& sede = kSede, double total = 0) {
    sql("INSERT OR IGNORE INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, total, tipo, estado, "
        "fecha_creacion) VALUES (?, ?, 'sistema', ?, ?, ?, 'venta_rapida', 'cobrado', ?)",
        {pedido, sede, cliente, nombre, total > 0 ? total : monto, fecha});
    sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, cliente_id, nombre_eventual, monto_adeudado, estado, sede_id, "
        "factura_nube_id, numero_documento, total_original, fecha_venta) "
        "VALUES (?, ?, ?, ?, ?, 'pendiente', ?, ?, '', ?, ?)",
        {id, pedido, cliente, nombre, monto, sede, nube, total > 0 ? total : monto, fecha});
  }

  // A debt payment waiting in the outbox, naming these ids.
  void abonoEnCola(const std::string& id, const std::string& deuda, const std::string& pedido,
                   const std::string& nubeId, const std::string& estado = "pendiente") {
    const Json p = {{"deuda_id", deuda}, {"pedido_id", pedido}, {"factura_nube_id", nubeId}, {"pago_id", id}};
    sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, estado) VALUES (?, 'abono_credito', "
        "'INSERT', ?, ?)",
        {id, p.dump(), estado});
  }

  // Empties a table of the stand-in through its REST route.
  void borrarEnNube(const std::string& tabla) {
    nube.crearTabla(tabla);
    http::Cliente c(std::chrono::seconds(5));
    auto r = c.enviar({.metodo = "DELETE",
                       .url = nube.url() + "/rest/v1/" + tabla + "?id=neq.__ninguna__",
                       .cabeceras = {{"apikey", nube.clave()}, {"Authorization", "Bearer " + nube.clave()}}});
    ASSERT_TRUE(r.has_value() && r->exito()) << tabla;
    nube.limpiarSolicitudes();
  }

  // "estado|monto" of one debt.
  std::string deuda(const std::string& id) {
    return texto("SELECT estado || '|' || printf('%.2f', monto_adeudado) FROM Cuentas_Por_Cobrar WHERE id = ?", {id});
  }

  std::string token;
};

}  // namespace tarvo::pruebas
