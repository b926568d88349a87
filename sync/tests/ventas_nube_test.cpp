// Sales voided or changed in the cloud, brought back by the pull: the two
// reads and their shapes, each kind of sale against the local order, the
// till's own stamps, debt payments and voids kept, a failed read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/nube/destino.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "pos/venta/finalizar_venta.h"
#include "sync/bajada/servicios_bajada.h"
#include "sync/bajada/ventas_nube.h"
#include "sync/tests/bajada_entorno.h"

namespace tarvo::sync {
namespace {

using pruebas::Falla;
using pruebas::Json;

// Earlier than the updated_at that venta() writes, so rows seeded with it count as changed since
// the mark.
constexpr const char* kMarca = "2026-06-30T00:00:00Z";

// Seeds both sides of a sale, the cloud's rows and the till's order, and runs the step directly
// through reflejar() or within a whole pull through tirar().
class VentasNube : public pruebas::EntornoBajada {
 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    sembrar();
    for (const char* t : {"ventas_facturas", "ventas_pagos", "ventas_detalles"}) nube.crearTabla(t);
    // Hooks the step into the app's pull services, so that tirar() runs it too. reflejar() calls
    // the function directly.
    bajada::serviciosBajada(app).reflejarVentasNube = &bajada::reflejarVentasNube;
  }
  void venta(const std::string& id, const std::string& idPos, bool activa = true, double total = 20,
             const std::string& fechaVenta = "") {
    Json f{{"id", id}, {"id_pos", idPos}, {"empresa_id", pruebas::kEmpresa}, {"sede_id", pruebas::kSede},
           {"estado_activo", activa}, {"total", total}, {"descuento", 1}, {"propina", 2},
           {"updated_at", "2026-07-01T10:00:00Z"}};
    // An empty date leaves the field out altogether, which is how a test gets a cloud sale without
    // one.
    if (!fechaVenta.empty()) f["fecha_venta"] = fechaVenta;
    nube.insertar("ventas_facturas", f);
  }
  void pagoNube(const std::string& factura, const std::string& idPos, const std::string& tipo, double monto) {
    // The row id joins type, till id and amount, so two payments with an empty till id still get
    // different ids, provided type or amount differs.
    nube.insertar("ventas_pagos", Json{{"id", "np-" + tipo + idPos + std::to_string(monto)}, {"factura_id", factura},
                                       {"id_pos", idPos}, {"tipo_pago", tipo}, {"monto", monto},
                                       {"referencia", "0042"}, {"verificado", true}});
  }
  void lineaNube(const std::string& factura, const std::string& idPos, const std::string& producto, double cantidad) {
    nube.insertar("ventas_detalles", Json{{"id", "nd-" + producto + idPos}, {"factura_id", factura}, {"id_pos", idPos},
                                          {"producto_id", producto}, {"cantidad", cantidad}, {"precio_unitario", 2},
                                          {"descuento", 0}});
  }
  void pedido(const std::string& id, const std::string& estado = "cobrado", const std::string& tipo = "venta_rapida",
              const std::string& cierre = "2026-07-01T09:00:00-04:00") {
    // The order names this cashier, so the user is inserted first; the conflict clause lets one
    // test create several orders.
    sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('cajero-1', 'Caja', 'cajero') ON CONFLICT DO NOTHING");
    // The local total is 9 while venta() defaults to 20, so a test can tell whether the cloud's
    // figure was written. The order belongs to shift c1, which payments brought by the pull are
    // expected to take over.
    sql("INSERT INTO Pedidos (id, sede_id, usuario_id, total, tipo, estado, estado_mesa, fecha_creacion, fecha_cierre, "
        "cierre_turno_id) VALUES (?, 's1', 'cajero-1', 9, ?, ?, 'ABIERTA', '2026-07-01T08:00:00-04:00', ?, 'c1')",
        {id, tipo, estado, cierre});
  }
  void pagoLocal(const std::string& pedido, const std::string& id, const std::string& origen, const std::string& cierre) {
    sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, origen, cierre_turno_id) "
        "VALUES (?, ?, 'Punto de Venta', 5, '2026-07-01T09:00:00-04:00', ?, ?)",
        {id, pedido, origen, cierre});
  }
  // The mark must arrive already escaped for a query, as the default does. An empty mark asks for
  // the full read.
  bajada::VentasNubeAplicadas reflejar(const std::string& marca = nube::escaparConsulta(kMarca)) {
    nube.limpiarSolicitudes();
    return bajada::reflejarVentasNube(app, cliente8s, token, pruebas::kEmpresa, sede, marca);
  }
  std::vector<std::string> consultas() {
    std::vector<std::string> r;
    for (const auto& s : nube.solicitudes("GET", "/rest/v1/ventas_facturas")) r.push_back(s.consulta);
    return r;
  }
};

TEST_F(VentasNube, LasDosLecturasCompletasEIncrementales) {
  // Without a mark both reads are bounded, newest first: 100 voids and 50 active sales. With one,
  // the limits and the ordering go and updated_at must be later than the mark.
  reflejar("");
  const std::string selectCambiadas =
      "&estado_activo=is.true&select=id,id_pos,fecha_venta,total,descuento,propina,ventas_pagos(id_pos,tipo_pago,monto,referencia,"
      "cuenta_receptora_alias,comprobante_url,verificado),ventas_detalles(id_pos,producto_id,cantidad,precio_unitario,"
      "descuento,productos(nombre))";
  EXPECT_EQ(consultas(), (std::vector<std::string>{
                             "empresa_id=eq.e1&sede_id=eq.s1&estado_activo=is.false&select=id_pos&order=updated_at.desc&limit=100",
                             "empresa_id=eq.e1&sede_id=eq.s1" + selectCambiadas + "&order=updated_at.desc&limit=50"}));
  reflejar();
  EXPECT_EQ(consultas(), (std::vector<std::string>{
                             "empresa_id=eq.e1&sede_id=eq.s1&estado_activo=is.false&select=id_pos&updated_at=gt.2026-06-30T00%3A00%3A00Z",
                             "empresa_id=eq.e1&sede_id=eq.s1" + selectCambiadas + "&updated_at=gt.2026-06-30T00%3A00%3A00Z"}));
  // Unlinked: the whole company; a company id with "&" stays one value.
  sede = "sede-local";
  nube.limpiarSolicitudes();
  (void)bajada::reflejarVentasNube(app, cliente8s, token, "e&1", sede, "");
  // The location filter is gone once the local one is not linked to the cloud. Left unescaped, the
  // "&" would end the company value and begin another parameter.
  for (const auto& q : consultas()) EXPECT_TRUE(q.starts_with("empresa_id=eq.e%261&estado_activo=")) << q;
}

TEST_F(VentasNube, LasAnuladasEnLaNubeSeAnulanAquiYCuentanTodas) {
  pedido("v1");
  venta("n1", "v1", false);
  // No local order has this id. It still counts, giving 2 with v1, but creates no order; n3 has an
  // empty id_pos and is not counted.
  venta("n2", "ajena", false);
  venta("n3", "", false);
  auto r = reflejar();
  EXPECT_EQ(r.anuladas, 2);
  EXPECT_TRUE(r.leidas);
  EXPECT_EQ(valor("SELECT estado FROM Pedidos WHERE id = 'v1'"), "anulado");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Pedidos"), "1");
}

TEST_F(VentasNube, UnaVentaHechaFueraLlegaComoVentaDelSistema) {
  // With no till id, the order is stored under the cloud's own id, n1.
  venta("n1", "");
  pagoNube("n1", "", "Efectivo USD", 12);
  pagoNube("n1", "pg-2", "Zelle", 8);
  lineaNube("n1", "", "p1", 2);
  auto r = reflejar();
  EXPECT_EQ(r.modificadas, 1);
  EXPECT_EQ(valor("SELECT usuario_id || '|' || tipo || '|' || estado || '|' || estado_mesa || '|' || total || '|' || "
                  "descuento || '|' || propina || '|' || sede_id || '|' || (fecha_creacion = fecha_cierre) FROM Pedidos "
                  "WHERE id = 'n1'"),
            "sistema|venta_rapida|cobrado|PAGADA_EN_MESA|20.0|1.0|2.0|s1|1");
  // A payment without a till id gets one built from the order, the type and a number. One that has
  // an id, such as pg-2, keeps it.
  EXPECT_EQ(filas("SELECT id || '|' || tipo_pago || '|' || monto || '|' || referencia || '|' || verificado FROM "
                  "Pagos_Pedido WHERE pedido_id = 'n1' ORDER BY id"),
            (std::vector<std::string>{"n1_Efectivo USD_0|Efectivo USD|12.0|0042|1", "pg-2|Zelle|8.0|0042|1"}));
  // The line id is built from order, product and quantity, the latter with six decimals.
  // impreso_cocina is 1, so a sale made elsewhere arrives as already printed.
  EXPECT_EQ(filas("SELECT id || '|' || producto_id || '|' || nombre_producto || '|' || cantidad || '|' || impreso_cocina "
                  "FROM Detalles_Pedido WHERE pedido_id = 'n1'"),
            (std::vector<std::string>{"n1_p1_2.000000|p1|Producto p1|2.0|1"}));
}

TEST_F(VentasNube, SinLineasNiPagosQuedanLosLocalesYUnaClaveVaciaSeSalta) {
  pedido("v1");
  pagoLocal("v1", "g1", "venta_local", "c1");
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, cantidad, precio_unitario) VALUES ('d1', 'v1', 'p2', 1, 9)");
  // The cloud row has neither lines nor payments. The total goes from 9 to 30, but an empty list
  // is not taken as an order to delete, so g1 and d1 stay.
  venta("n1", "v1", true, 30);
  // With both ids empty there is no key to store the sale under, so it is skipped and modificadas
  // stays at 1.
  venta("", "");
  auto r = reflejar();
  EXPECT_EQ(r.modificadas, 1);
  EXPECT_EQ(valor("SELECT total FROM Pedidos WHERE id = 'v1'"), "30.0");
  EXPECT_EQ(valor("SELECT group_concat(id) FROM Pagos_Pedido"), "g1");
  EXPECT_EQ(valor("SELECT group_concat(id) FROM Detalles_Pedido"), "d1");
}

TEST_F(VentasNube, UnaMesaAbiertaQueLaNubeTieneActivaSeCierra) {
  // m1 has no closing time and must be given one; m2 already has one and must keep it.
  pedido("m1", "abierto", "mesa", "");
  pedido("m2", "abierto", "mesa", "2026-07-01T09:30:00-04:00");
  venta("n1", "m1");
  venta("n2", "m2");
  EXPECT_EQ(reflejar().modificadas, 2);
  auto f = filas("SELECT estado || '|' || estado_mesa || '|' || fecha_cierre FROM Pedidos ORDER BY id");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_TRUE(f[0].starts_with("cobrado|PAGADA_EN_MESA|20")) << f[0];
  EXPECT_NE(f[0], "cobrado|PAGADA_EN_MESA|");
  EXPECT_EQ(f[1], "cobrado|PAGADA_EN_MESA|2026-07-01T09:30:00-04:00");
}

TEST_F(VentasNube, LosSellosDeLaCajaYSusAbonosSeQuedan) {
  pedido("v1");
  pagoLocal("v1", "g-tarjeta", "venta_local", "c1");
  // The cloud does not know this payment, nor g-vieja below. Its origin abono_local is what saves
  // it, while g-vieja, a venta_local, is removed.
  pagoLocal("v1", "g-abono", "abono_local", "");
  pagoLocal("v1", "g-vieja", "venta_local", "c1");
  venta("n1", "v1");
  pagoNube("n1", "g-tarjeta", "Punto de Venta", 15);
  pagoNube("n1", "g-nuevo", "Zelle", 5);
  EXPECT_EQ(reflejar().modificadas, 1);
  // g-tarjeta takes the cloud's 15 but keeps its date and shift. g-nuevo is new and the cloud sale
  // has no date, so it takes the order's closing time and its shift c1.
  EXPECT_EQ(filas("SELECT id || '|' || monto || '|' || fecha_pago || '|' || origen || '|' || cierre_turno_id "
                  "FROM Pagos_Pedido ORDER BY id"),
            (std::vector<std::string>{"g-abono|5.0|2026-07-01T09:00:00-04:00|abono_local|",
                                      "g-nuevo|5.0|2026-07-01T09:00:00-04:00|venta_local|c1",
                                      "g-tarjeta|15.0|2026-07-01T09:00:00-04:00|venta_local|c1"}));
}

TEST_F(VentasNube, UnaVentaTraidaQuedaEnSuPropiaFechaYSusPagosTambien) {
  struct Caso {
    const char* fechaNube;
    const char* esperada;  // empty: the pull's own time
  };
  // Dates are stored in the company's offset, so the day can change: 02:10 UTC on the 15th becomes
  // 22:10 on the 14th. A space in place of the T is read the same way.
  const Caso casos[] = {{"2026-06-08T15:20:00-04:00", "2026-06-08T15:20:00-04:00"},
                        {"2026-06-15T02:10:00Z", "2026-06-14T22:10:00-04:00"},
                        {"2026-06-15 02:10:00+00:00", "2026-06-14T22:10:00-04:00"},
                        {"", ""}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fechaNube);
    // Payments are deleted before the orders they refer to. Both sides are emptied so that n1 is
    // inserted anew in each case, since a known order would keep its dates.
    sql("DELETE FROM Pagos_Pedido");
    sql("DELETE FROM Pedidos");
    nube.editar({"ventas_facturas", "ventas_pagos"}, [](std::vector<std::vector<Json>*>& t) {
      for (auto* filas : t) filas->clear();
    });
    venta("n1", "", true, 20, c.fechaNube);
    pagoNube("n1", "", "Zelle", 20);
    EXPECT_EQ(reflejar().modificadas, 1);
    const auto f = valor("SELECT fecha_creacion || '|' || fecha_cierre || '|' || "
                         "(SELECT group_concat(fecha_pago) FROM Pagos_Pedido) FROM Pedidos WHERE id = 'n1'");
    // Tests the first character, so an empty expectation goes to the other branch.
    if (*c.esperada) {
      EXPECT_EQ(f, fmt::format("{0}|{0}|{0}", c.esperada));
    } else {
      const std::string hoy = ahoraEmpresaRFC3339(app).substr(0, 10);
      EXPECT_TRUE(f.starts_with(hoy)) << f;
      // The exact time cannot be known beforehand, so the check is that creation, closing and
      // payment share one single instant.
      const auto partes = filas("SELECT fecha_creacion = fecha_cierre AND fecha_cierre = "
                                "(SELECT fecha_pago FROM Pagos_Pedido) FROM Pedidos");
      EXPECT_EQ(partes, std::vector<std::string>{"1"});
    }
  }
}

TEST_F(VentasNube, UnaVentaConocidaGuardaSuFechaYUnPagoNuevoTomaLaDeLaVenta) {
  pedido("v1");
  // The cloud's date differs from both of the order's. The order keeps its own, while the new
  // payment is dated by the cloud sale and takes shift c1 from the order, there being no local
  // payment to copy it from.
  venta("n1", "v1", true, 20, "2026-06-30T23:40:00-04:00");
  pagoNube("n1", "g-nuevo", "Zelle", 20);
  EXPECT_EQ(reflejar().modificadas, 1);
  EXPECT_EQ(valor("SELECT fecha_creacion || '|' || fecha_cierre FROM Pedidos"),
            "2026-07-01T08:00:00-04:00|2026-07-01T09:00:00-04:00");
  EXPECT_EQ(valor("SELECT fecha_pago || '|' || cierre_turno_id FROM Pagos_Pedido"), "2026-06-30T23:40:00-04:00|c1");
}

// The till's upload names its lines and payments afresh: the pull finds
// them by what they are, and neither rewrites nor re-dates them.
TEST_F(VentasNube, LasLineasYLosPagosDeLaCajaGuardanSusIdsSusFechasYSuTurno) {
  pedido("v1");
  pagoLocal("v1", "g1", "venta_local", "c1");
  // Not yet at the kitchen: a line the pull keeps keeps that too.
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
      "impreso_cocina) VALUES ('d1', 'v1', 'p1', 'Uno', 2, 2, 0), ('d2', 'v1', 'p2', 'Dos', 1, 2, 0), "
      "('d3', 'v1', 'p3', 'Tres', 1, 2, 0)");
  // The log and its triggers are created after the local rows, so it records the pull's writes and
  // not the seeding.
  sql("CREATE TABLE bitacora (que TEXT)");
  for (const char* que : {"INSERT", "DELETE", "UPDATE"})
    sql(fmt::format("CREATE TRIGGER b_l_{0} AFTER {0} ON Detalles_Pedido BEGIN INSERT INTO bitacora "
                    "VALUES ('linea {0}'); END",
                    que));
  for (const char* que : {"INSERT", "DELETE", "UPDATE"})
    sql(fmt::format("CREATE TRIGGER b_p_{0} AFTER {0} ON Pagos_Pedido BEGIN INSERT INTO bitacora "
                    "VALUES ('pago {0}'); END",
                    que));
  venta("n1", "v1", true, 20, "2026-07-01T09:00:00-04:00");
  // The id is unknown here, but type and amount equal those of g1, so the two are matched and g1
  // keeps its id, date and shift.
  pagoNube("n1", "uuid-subida-1", "Punto de Venta", 5);
  lineaNube("n1", "uuid-l1", "p1", 2);
  // The quantity went from 1 to 3, yet the line is still recognised as d2 by its product; d3 has
  // no counterpart and is deleted.
  lineaNube("n1", "uuid-l2", "p2", 3);  // changed in the back office
  EXPECT_EQ(reflejar().modificadas, 1);
  EXPECT_EQ(filas("SELECT id || '|' || cantidad || '|' || nombre_producto || '|' || impreso_cocina "
                  "FROM Detalles_Pedido ORDER BY id"),
            (std::vector<std::string>{"d1|2.0|Producto p1|0", "d2|3.0|Producto p2|0"}));
  EXPECT_EQ(filas("SELECT id || '|' || fecha_pago || '|' || cierre_turno_id FROM Pagos_Pedido"),
            (std::vector<std::string>{"g1|2026-07-01T09:00:00-04:00|c1"}));
  // The cloud's product names and the payment's reference differ from the
  // till's: those rows updated in place, the line the cloud lacks gone.
  EXPECT_EQ(filas("SELECT que || ' ' || COUNT(*) FROM bitacora GROUP BY que ORDER BY que"),
            (std::vector<std::string>{"linea DELETE 1", "linea UPDATE 2", "pago UPDATE 1"}));

  // The same copy again changes nothing.
  sql("DELETE FROM bitacora");
  // modificadas counts the sales applied, not the rows written, so it is 1 again although the log
  // stays empty.
  EXPECT_EQ(reflejar().modificadas, 1);
  EXPECT_EQ(valor("SELECT COUNT(*) FROM bitacora"), "0");
}

TEST_F(VentasNube, UnaAnulacionDeLaCajaNoSeDeshace) {
  pedido("v1", "anulado");
  // The cloud still has the sale active, as when the till's void has not reached it. Applying it
  // would revive the order, so total, lines and payments are all left alone and the sale is not
  // counted.
  venta("n1", "v1");
  pagoNube("n1", "g1", "Efectivo USD", 20);
  lineaNube("n1", "l1", "p1", 1);
  EXPECT_EQ(reflejar().modificadas, 0);
  EXPECT_EQ(valor("SELECT estado || '|' || total FROM Pedidos"), "anulado|9.0");
  EXPECT_EQ(valor("SELECT (SELECT COUNT(*) FROM Pagos_Pedido) + (SELECT COUNT(*) FROM Detalles_Pedido)"), "0");
}

TEST_F(VentasNube, UnaLecturaFallidaNoEscribeYLaMarcaNoAvanza) {
  pedido("v1");
  venta("n1", "v1", false);
  // An active sale unknown to the till: it would appear as a second order if the step wrote
  // anything after a failed read.
  venta("n2", "v2");
  // The first read refused, then the second undecodable.
  nube.fallar("GET", "/rest/v1/ventas_facturas", Falla{.estado = 502, .cuerpo = "{}", .veces = 1, .alLlegar = [this] {
                // Registered while the first read is being answered, so it falls on the second
                // read and not on the first.
                nube.fallar("GET", "/rest/v1/ventas_facturas", Falla{.estado = 200, .cuerpo = "no json", .veces = 1});
              }});
  auto r = reflejar();
  EXPECT_EQ(r.anuladas, 0);
  EXPECT_EQ(r.modificadas, 0);
  EXPECT_FALSE(r.leidas);
  EXPECT_EQ(valor("SELECT estado FROM Pedidos"), "cobrado");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Pedidos"), "1");

  // Through the pull: the summary carries the counts, and a failed read keeps the mark.
  sql("UPDATE Configuracion_Local SET ultima_sync_down = '2026-06-30T00:00:00Z'");
  // Both faults are used up, so this pull reads well: v1 is voided and v2 comes in, one of each.
  auto bien = tirar();
  ASSERT_TRUE(bien.has_value());
  EXPECT_NE(bien->find("1 anuladas, 1 modificadas sincronizados (incremental)"), std::string::npos) << *bien;
  EXPECT_NE(marcaGuardada(), "2026-06-30T00:00:00Z");
  sql("UPDATE Configuracion_Local SET ultima_sync_down = '2026-06-30T00:00:00Z'");
  nube.fallar("GET", "/rest/v1/ventas_facturas", Falla{.estado = 502, .cuerpo = "{}", .veces = 1});
  auto mal = tirar();
  // The pull as a whole still succeeds. The failure shows in the summary and in the mark, which
  // stays put so that the next pull asks for the same span again.
  ASSERT_TRUE(mal.has_value());
  EXPECT_NE(mal->find("; falló la lectura de ventas: la próxima sincronización la repite"), std::string::npos) << *mal;
  EXPECT_EQ(marcaGuardada(), "2026-06-30T00:00:00Z");
}

// Every connection of the test gets `en_lote()`, which a trigger calls
// inside the step's batch: it waits there until another connection starts
// its BEGIN IMMEDIATE, so that writer's commit must wait for the batch.
struct Encuentro {
  // Guards the fields below, which are read and written from both the pull's thread and the other
  // writer's.
  std::mutex m;
  std::condition_variable cv;
  // The connection running the batch, so that its own statements are not taken for the other
  // writer's.
  sqlite3* lote = nullptr;
  // Both flags go from false to true once. dentro means the batch is inside the trigger;
  // otroEmpezo means another connection began its write after that.
  bool dentro = false, otroEmpezo = false;
};
// The SQLite callbacks are registered without a context pointer, so they reach the current test's
// meeting point through this global.
Encuentro* encuentro = nullptr;

// For a statement event, p is the prepared statement and x its SQL text. SQLite calls this as the
// statement starts running, so the other writer is seen even though its BEGIN IMMEDIATE then has
// to wait for the lock.
int trazar(unsigned, void*, void* p, void* x) {
  auto* db = sqlite3_db_handle(static_cast<sqlite3_stmt*>(p));
  std::lock_guard l(encuentro->m);
  // Transactions begun before the batch got inside do not count. The text is compared exactly, so
  // a writer that opened its transaction with other wording would go unnoticed.
  if (encuentro->dentro && db != encuentro->lote && std::strcmp(static_cast<const char*>(x), "BEGIN IMMEDIATE") == 0) {
    encuentro->otroEmpezo = true;
    encuentro->cv.notify_all();
  }
  return 0;
}

void enLote(sqlite3_context* c, int, sqlite3_value**) {
  std::unique_lock l(encuentro->m);
  // Only the first call waits; the trigger fires again for the second line of vn-1 and returns at
  // once.
  if (!encuentro->dentro) {
    encuentro->lote = sqlite3_context_db_handle(c);
    encuentro->dentro = true;
    encuentro->cv.notify_all();
    // The wait releases the mutex, which trazar needs in order to set the flag. After 20 seconds
    // the batch goes on regardless, and the test then fails on otroEmpezo instead of hanging.
    encuentro->cv.wait_for(l, std::chrono::seconds(20), [] { return encuentro->otroEmpezo; });
  }
  sqlite3_result_null(c);
}

// Has the signature of an extension entry point, so SQLite runs it for each connection it opens
// while registered. Both the function and the trace have to be set per connection.
int registrarEnLote(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_create_function_v2(db, "en_lote", 0, SQLITE_UTF8, nullptr, &enLote, nullptr, nullptr, nullptr);
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &trazar, nullptr);
  return SQLITE_OK;
}

class VentasNubeConOtroEscritor : public VentasNube {
 protected:
  void SetUp() override {
    // Set before any connection opens, because the trace dereferences it from the first statement
    // on.
    encuentro = &e;
    // Comes before the base SetUp since it affects only connections opened later. The cast is the
    // form the API asks for.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&registrarEnLote));
    VentasNube::SetUp();
  }
  void TearDown() override {
    VentasNube::TearDown();
    // The registration is global to the process, so without this the connections of later tests
    // would get the hooks too.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&registrarEnLote));
  }
  // A member, so each test starts with both flags false.
  Encuentro e;
};

TEST_F(VentasNubeConOtroEscritor, UnaVentaQueTerminaDuranteElLoteNoSePierdeNiSeDobla) {
  pedido("v1");
  for (const char* n : {"1", "2", "3"}) {
    venta(std::string("n") + n, std::string("vn-") + n);
    pagoNube(std::string("n") + n, std::string("g-") + n, "Efectivo USD", 20);
    lineaNube(std::string("n") + n, std::string("l1-") + n, "p1", 1);
    lineaNube(std::string("n") + n, std::string("l2-") + n, "p2", 2);
  }
  // Fires on the lines of the first sale, with vn-2 and vn-3 still to be written, so the batch is
  // caught halfway.
  sql("CREATE TRIGGER en_lote AFTER INSERT ON Detalles_Pedido WHEN NEW.pedido_id = 'vn-1' BEGIN SELECT en_lote(); END");

  // Starts as an error, so a writer that never ran cannot pass for a finished sale.
  Resultado<std::string> otra = fallo("sin correr");
  std::thread escritor([&] {
    {
      // The inner block drops this lock before the sale begins. The sale's own statements go
      // through trazar, which takes the same mutex on this thread and would block itself.
      std::unique_lock l(e.m);
      e.cv.wait(l, [&] { return e.dentro; });
    }
    // The figures agree: one at 2 and one at 4 make 6, paid as 4 and 2. Two lines and two payments
    // set it apart from the pulled sales, which have two lines and one payment.
    otra = pos::FinalizarVenta(app, "", "s1", "cajero-1", "", "Mostrador", "", "", "",
                               {{.producto_id = "p1", .nombre = "Uno", .cantidad = 1, .precio_unitario = 2},
                                {.producto_id = "p2", .nombre = "Dos", .cantidad = 1, .precio_unitario = 4}},
                               {{.tipo_pago = "Efectivo USD", .monto = 4}, {.tipo_pago = "Zelle", .monto = 2}}, 6, 6,
                               40, 0, 0);
  });
  auto r = reflejar();
  // otra is written by the thread, so it may be read only after the join.
  escritor.join();

  // Checked first: had the writer not started during the batch, the counts below would say nothing
  // about two overlapping writers.
  EXPECT_TRUE(e.otroEmpezo) << "la otra venta no empezó durante el lote";
  ASSERT_TRUE(otra.has_value()) << otra.error().mensaje;
  EXPECT_EQ(r.modificadas, 3);
  // Gives state, lines and payments in one string, so a lost or doubled row shows: "cobrado|2|1"
  // means two lines and one payment.
  auto conteo = [&](const std::string& id) {
    return valor("SELECT estado || '|' || (SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = p.id) || '|' || "
                 "(SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = p.id) FROM Pedidos p WHERE id = ?",
                 {id});
  };
  for (const char* id : {"vn-1", "vn-2", "vn-3"}) EXPECT_EQ(conteo(id), "cobrado|2|1") << id;
  EXPECT_EQ(conteo(*otra), "cobrado|2|2");
  // v1, the three pulled sales and the one made meanwhile.
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Pedidos"), "5");
}

}  // namespace
}  // namespace tarvo::sync
