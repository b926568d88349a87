// The links the composition installs between subsystems, as the program
// has them after start-up.
#include <gtest/gtest.h>

#include "app/enlaces.h"
#include "app/tests/caja_enlazada.h"
#include "closing/deudas/abonos.h"
#include "closing/historial/historial_turnos.h"
#include "core/nube/destino.h"
#include "sync/salida/trabajador.h"
#include "app/subsistemas.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "sync/bajada/conductor.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_deudas.h"
#include "tools/nube_local/semilla.h"

namespace tarvo {
namespace {

// The branch the till is linked to. The cloud closings inserted below carry the same id, so they
// belong to this till's branch.
constexpr const char* kPrincipal = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01";

// A started and linked till facing a local cloud that holds the demo seed. The three tests reach
// the slots that enlazarSubsistemas fills, through the calls that use them in the program.
class EnlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube_local::cargarArchivoSemilla(nube, TARVO_SEMILLA_DEMO).has_value());
    nube_local::registrarRpcDeudas(nube);
    ASSERT_TRUE(nube.iniciar().has_value());
    pruebas::arrancarCaja(app, carpeta);
    // An ASSERT inside arrancarCaja returns only from that helper, so without this check SetUp
    // would go on with a till that has no database.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ? "
                                   "WHERE id = 1",
                                   {nube.url(), nube.clave(), kPrincipal}));
    // Kept in the fixture so that a test can drop the session with ClearMasterKey and later put
    // the same one back.
    token = nube.emitirSesion("a7d4c2e1-9b3f-4e5a-8c6d-1e2f3a4b5c01").access_token;
    ASSERT_TRUE(SetMasterKey(app, token));
  }

  // Returns the first column only, so queries join several values with '|'. A failed query marks
  // the test as failed but still returns the rows gathered so far.
  std::vector<std::string> filas(const std::string& sql) {
    std::vector<std::string> r;
    EXPECT_TRUE(app.db()->consultar(sql, {}, [&](const bd::Fila& f) { r.push_back(f.texto(0)); }));
    return r;
  }

  // Members are destroyed in reverse order: the App goes first, while the cloud it talks to and
  // the folder with its database still exist.
  pruebas::CarpetaTemporal carpeta;
  nube_local::NubeLocal nube;
  App app{nullptr, nullptr};
  std::string token;
};

// Sync may not include closing, so the debts can only arrive through the sincronizarDeudasNubeSede
// slot. With that slot unfilled the pull would leave no such rows here.
TEST_F(EnlacesTest, UnaBajadaCompletaReflejaLasDeudasDeLaSede) {
  ASSERT_TRUE(sync::bajada::sincronizarDesdeNubeInterno(app, true).has_value());
  EXPECT_EQ(filas("SELECT nombre_eventual || '|' || numero_documento || '|' || monto_adeudado FROM Cuentas_Por_Cobrar "
                  "WHERE estado = 'pendiente' ORDER BY numero_documento"),
            (std::vector<std::string>{"María Fernández|F-000090|30.0", "Eventos Caracas C.A.|F-000091|45.0",
                                      "María Fernández|F-000093|12.5", "Carlos Mendoza|F-000094|9.0"}));
}

// The history's refresh and a full pull both bring the branch's closings.
TEST_F(EnlacesTest, LasDosViasTraenLosCierresDeLaSede) {
  nube.crearTabla("cierres_caja");
  nube.crearTabla("cierres_transacciones");
  const auto cierre = [&](const std::string& id, const std::string& fecha) {
    return nube_local::Json{{"id", id}, {"sede_id", kPrincipal}, {"fecha_cierre", fecha}, {"turno", "Turno 1"},
                            {"fecha_registro", fecha + " 22:00:00"}};
  };
  // The demo company already holds closings of its own.
  const int delDemo = static_cast<int>(nube.filas("cierres_caja").size());
  // Counted before this insert, so the refresh must report the demo closings plus this one.
  nube.insertar("cierres_caja", cierre("nube-c1", "2026-12-01"));
  EXPECT_EQ(closing::SincronizarCierresTurnoNube(app).value(), delDemo + 1);
  // Added after the refresh has run, so only the full pull can bring it. The final total of
  // delDemo + 2 also shows that the pull did not duplicate nube-c1.
  nube.insertar("cierres_caja", cierre("nube-c2", "2026-12-02"));
  ASSERT_TRUE(sync::bajada::sincronizarDesdeNubeInterno(app, true).has_value());
  EXPECT_EQ(filas("SELECT id FROM Cierres_Turno WHERE id LIKE 'nube-%' ORDER BY id"),
            (std::vector<std::string>{"nube-c1", "nube-c2"}));
  EXPECT_EQ(filas("SELECT id FROM Cierres_Turno").size(), static_cast<std::size_t>(delDemo + 2));
}

// Follows two payments through the outbox: one on a debt the cloud knows, which is sent, and one
// on a purely local debt, which has to wait with its reason noted.
TEST_F(EnlacesTest, ElTrabajadorDeSalidaEnviaLosAbonosPendientes) {
  ASSERT_TRUE(sync::bajada::sincronizarDesdeNubeInterno(app, true).has_value());
  // Paid while the till had no session: the row waits for the worker.
  ASSERT_TRUE(ClearMasterKey(app));
  const std::string deuda = filas("SELECT id FROM Cuentas_Por_Cobrar WHERE numero_documento = 'F-000093'").at(0);
  // F-000093 owes 12.5, so paying 2.5 must leave the 10 checked at the end.
  auto pago = closing::deudas::RegistrarPagoDeuda(app, deuda, 2.5, "Zelle", "", false);
  ASSERT_TRUE(pago.has_value()) << pago.error().mensaje;
  // A debt whose sale the cloud does not have yet.
  ASSERT_TRUE(app.db()->ejecutar("INSERT INTO Pedidos (id, sede_id, usuario_id, total, tipo, estado) "
                                 "VALUES ('local-1', ?, 'sistema', 5, 'venta_rapida', 'cobrado')",
                                 {kPrincipal}));
  ASSERT_TRUE(app.db()->ejecutar("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, monto_adeudado, estado, sede_id) "
                                 "VALUES ('d-local', 'local-1', 5, 'pendiente', ?)",
                                 {kPrincipal}));
  ASSERT_TRUE(closing::deudas::RegistrarPagoDeuda(app, "d-local", 1, "Zelle", "", false).has_value());
  ASSERT_TRUE(SetMasterKey(app, token));

  sync::salida::TrabajadorSalida trabajador(app, nube::destinoDe(app), {});
  // Called directly, so one round runs to its end on this thread and the checks below need no
  // waiting.
  trabajador.ronda(*app.db());
  // The row that was sent has left the outbox, and the local one stays pending. IFNULL matters
  // because a null joined with || would turn the whole text null.
  EXPECT_EQ(filas("SELECT json_extract(payload_json, '$.deuda_id') || '|' || estado || '|' || "
                  "IFNULL(error_ultimo, '') FROM Sync_Outbox"),
            (std::vector<std::string>{"d-local|pendiente|factura de crédito aún no sincronizada en la nube "
                                      "(id_pos=local-1)"}));
  // Counts only payments that carry an id_pos. The balance starts at 0, so an invoice missing from
  // the cloud fails the check for 10 as well.
  int pagos = 0;
  double saldo = 0;
  for (const auto& p : nube.filas("ventas_pagos")) pagos += p.value("id_pos", "") != "";
  for (const auto& f : nube.filas("ventas_facturas"))
    if (f.value("numero_documento", "") == "F-000093") saldo = f.value("saldo_pendiente", 0.0);
  EXPECT_EQ(pagos, 1);
  EXPECT_DOUBLE_EQ(saldo, 10);
}

}  // namespace
}  // namespace tarvo
