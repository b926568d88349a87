// The mirror of the branch's cloud debts: one invoice, the whole branch,
// its pages, and what a payment still waiting for the cloud protects.
#include <gtest/gtest.h>

#include <thread>

#include "closing/deudas/abono_pendiente.h"
#include "closing/deudas/espejo.h"
#include "closing/deudas/sincronizar_deudas.h"
#include "closing/tests/deudas_entorno.h"

namespace tarvo::closing::deudas {
namespace {

using nube_local::Falla;
using pruebas::Json;
using pruebas::kSede;

// Used to place faults on the invoice reads and to pick those reads out of the request log.
constexpr const char* kRutaFacturas = "/rest/v1/ventas_facturas";

// The tests put rows in the local cloud and in the till's database, run a refresh, and then read
// the till's tables to see what was copied, linked, settled or left alone.
class EspejoDeudas : public pruebas::EntornoDeudas {
 protected:
  // Runs the refresh on the calling thread, so the tables can be read as soon as it returns. The
  // result is the number of invoices read, or the error.
  Resultado<int> refrescar(const std::string& sede = kSede) { return sincronizarDeudasNubeSede(app, sede, token); }
};

TEST_F(EspejoDeudas, CasosDelRefresco) {
  // preparar fills both sides before the refresh; comprobar gets the result itself, so a case can
  // expect an error as well as a count.
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    std::function<void(const Resultado<int>&)> comprobar;
  };
  const Caso casos[] = {
      {"antes del corte: ni se copia ni queda abierta; sin fecha se mantiene",
       [&] {
         // This moment is already 03:30 of October 1 in UTC, yet it counts as before the cut-off:
         // the date as written, with its own offset, decides.
         nube.insertar("ventas_facturas", factura("vieja", 5, "2026-09-30T23:30:00-04:00"));
         // The two debts differ in their date, and neither is in the cloud. The old one is closed
         // with a balance of zero; the one without a date can't be placed before the cut-off and
         // stays open.
         deudaLocal("d-vieja", "p-vieja", 4, "2026-09-15T10:00:00-04:00");
         deudaLocal("d-sin-fecha", "p-sin-fecha", 3, "");
       },
       [&](const Resultado<int>& r) {
         EXPECT_EQ(r.value_or(-1), 1);  // counted as read, though not written
         EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar WHERE factura_nube_id = 'vieja'"), 0);
         EXPECT_EQ(deuda("d-vieja"), "pagado|0.00");
         EXPECT_EQ(deuda("d-sin-fecha"), "pendiente|3.00");
       }},
      {"venta a crédito de esta caja: se vincula por pedido y toma saldo y documento de la nube",
       [&] {
         // The debt has no cloud id yet. The invoice below names p-local as its order, and that is
         // what joins the two instead of adding a second debt.
         deudaLocal("d-local", "p-local", 10, "2026-11-02T09:00:00-04:00", "cli-1", "Ana");
         // The order already has its credit payment, so the refresh must not add a filler one; the
         // count of 1 at the end checks it.
         sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('pg-1', 'p-local', 'Crédito', 10)");
         // Of the original 10 there are 7.5 left to pay, so the total and the balance can be told
         // apart in what is written.
         Json f = factura("nube-1", 7.5, "2026-11-02T13:00:00Z", "p-local", 10);
         f["numero_documento"] = "F-777";
         nube.insertar("ventas_facturas", f);
       },
       [&](const Resultado<int>& r) {
         EXPECT_EQ(r.value_or(-1), 1);
         EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar"), 1);
         EXPECT_EQ(texto("SELECT factura_nube_id || '|' || numero_documento || '|' || monto_adeudado || '|' || estado "
                         "FROM Cuentas_Por_Cobrar WHERE id = 'd-local'"),
                   "nube-1|F-777|7.5|pendiente");
         // The order keeps its total of 10 and takes the balance of 7.5.
         EXPECT_EQ(texto("SELECT usuario_id || '|' || total || '|' || saldo_pendiente FROM Pedidos WHERE id = 'p-local'"),
                   "sistema|10.0|7.5");
         EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = 'p-local'"), 1);
       }},
      {"factura de la nube sin pedido local: orden y pago importado de relleno",
       [&] { nube.insertar("ventas_facturas", factura("nube-2", 6, "2026-11-03T10:00:00-04:00", "", 8)); },
       [&](const Resultado<int>& r) {
         EXPECT_EQ(r.value_or(-1), 1);
         // With no order id in the invoice, the cloud id serves as the id of the order created for
         // it.
         EXPECT_EQ(texto("SELECT pedido_id || '|' || numero_documento || '|' || total_original FROM Cuentas_Por_Cobrar"),
                   "nube-2|F-nube-2|8.0");
         EXPECT_EQ(texto("SELECT usuario_id || '|' || tipo || '|' || estado || '|' || fecha_creacion || '|' || "
                         "fecha_cierre FROM Pedidos WHERE id = 'nube-2'"),
                   "sistema|venta_rapida|cobrado|2026-11-03T10:00:00-04:00|2026-11-03T10:00:00-04:00");
         // The filler payment carries the total of 8, not the balance of 6, and its origin marks
         // it as imported.
         EXPECT_EQ(texto("SELECT tipo_pago || '|' || monto || '|' || origen FROM Pagos_Pedido WHERE pedido_id = 'nube-2'"),
                   "Crédito|8.0|sync_nube");
       }},
      {"orden 15 sin nombre: el nombre es 15; con cliente Ana el documento lleva (15)",
       [&] {
         // Without a customer or a name, the order number takes the place of the name, and the
         // document is left as it came.
         Json a = factura("n15", 5);
         a["cliente_nombre"] = nullptr;
         a["numero_orden"] = "15";
         Json b = factura("n16", 5);
         // The spaces are trimmed before the number is joined to the document, which gives "F-n16
         // (15)".
         b["numero_orden"] = " 15 ";
         b["cliente_id"] = "cli-ana";
         // The linked customer's name wins over the invoice's own "Cliente n16", and the identity
         // number and telephone come from here too.
         nube.insertar("clientes", Json{{"id", "cli-ana"}, {"nombre", "Ana"}, {"rif_cedula", "V-1"},
                                        {"telefono", "0412"}});
         nube.insertar("ventas_facturas", Json::array({a, b}));
       },
       [&](const Resultado<int>& r) {
         EXPECT_EQ(r.value_or(-1), 2);
         EXPECT_EQ(texto("SELECT nombre_eventual || '|' || numero_documento FROM Cuentas_Por_Cobrar "
                         "WHERE factura_nube_id = 'n15'"),
                   "15|F-n15");
         EXPECT_EQ(texto("SELECT nombre_eventual || '|' || numero_documento || '|' || cliente_id || '|' || "
                         "cliente_cedula || '|' || cliente_telefono FROM Cuentas_Por_Cobrar WHERE factura_nube_id = 'n16'"),
                   "Ana|F-n16 (15)|cli-ana|V-1|0412");
       }},
      {"un abono en espera protege la deuda de la sobrescritura y del saldado",
       [&] {
         // The till has already taken the payment off and holds 4, while the cloud still says 10.
         // Copying the cloud's balance now would bring back what the customer has paid.
         deudaLocal("d-a", "p-a", 4, "2026-11-05T10:00:00-04:00", "", "A", "nube-a");
         // This one is not in the cloud at all, which would normally settle it; its payment,
         // though marked as failed, still holds it open.
         deudaLocal("d-b", "p-b", 2, "2026-11-05T10:00:00-04:00", "", "B", "nube-b");
         abonoEnCola("ab-1", "d-a", "p-a", "nube-a");
         abonoEnCola("ab-2", "d-b", "p-b", "nube-b", "fallido");
         nube.insertar("ventas_facturas", factura("nube-a", 10, "2026-11-05T10:00:00-04:00", "p-a"));
       },
       [&](const Resultado<int>& r) {
         EXPECT_EQ(r.value_or(-1), 1);
         EXPECT_EQ(deuda("d-a"), "pendiente|4.00");
         EXPECT_EQ(deuda("d-b"), "pendiente|2.00");
       }},
      {"un abono ya enviado no protege",
       [&] {
         // The same two debts as in the case before, but with their payments already sent: the
         // first takes the cloud's 10 and the second, missing there, is settled.
         deudaLocal("d-a", "p-a", 4, "2026-11-05T10:00:00-04:00", "", "A", "nube-a");
         deudaLocal("d-b", "p-b", 2, "2026-11-05T10:00:00-04:00", "", "B", "nube-b");
         abonoEnCola("ab-1", "d-a", "p-a", "nube-a", "enviado");
         abonoEnCola("ab-2", "d-b", "p-b", "nube-b", "enviado");
         nube.insertar("ventas_facturas", factura("nube-a", 10, "2026-11-05T10:00:00-04:00", "p-a"));
       },
       [&](const Resultado<int>&) {
         EXPECT_EQ(deuda("d-a"), "pendiente|10.00");
         EXPECT_EQ(deuda("d-b"), "pagado|0.00");
       }},
      {"HTTP 500 no cambia nada y devuelve el texto",
       [&] {
         // The cloud has no invoice for this debt, so a failed read taken for an empty list would
         // settle it.
         deudaLocal("d-a", "p-a", 4, "2026-11-05T10:00:00-04:00", "", "A", "nube-a");
         nube.fallar("GET", kRutaFacturas, Falla{.estado = 500, .cuerpo = "{}"});
       },
       [&](const Resultado<int>& r) {
         ASSERT_FALSE(r.has_value());
         EXPECT_EQ(r.error().mensaje, "error consultando deudas en nube: HTTP 500");
         EXPECT_EQ(deuda("d-a"), "pendiente|4.00");
       }},
      {"una respuesta que no es una lista de facturas es el error del decodificador",
       [&] {
         deudaLocal("d-a", "p-a", 4, "2026-11-05T10:00:00-04:00", "", "A", "nube-a");
         // The id is a number where a text is required. The error names the row, counting from
         // one, and the refresh stops before any debt is changed.
         nube.fallar("GET", kRutaFacturas, Falla{.estado = 200, .cuerpo = R"([{"id": 5}])"});
       },
       [&](const Resultado<int>& r) {
         ASSERT_FALSE(r.has_value());
         EXPECT_EQ(r.error().mensaje, "fila 1: id debe ser un texto");
         EXPECT_EQ(deuda("d-a"), "pendiente|4.00");
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The cases share one database, so the rows each leaves must go. The tables that refer to an
    // order are emptied before the orders.
    for (const char* t : {"Cuentas_Por_Cobrar", "Pagos_Pedido", "Sync_Outbox"}) sql(std::string("DELETE FROM ") + t);
    sql("DELETE FROM Pedidos");
    // A fault from the case before would still answer the refresh of this one.
    nube.quitarFallas();
    borrarEnNube("ventas_facturas");
    c.preparar();
    // The refresh comes after the whole preparation, and its result goes to the check unopened,
    // since some cases expect it to fail.
    c.comprobar(refrescar());
  }
}

TEST_F(EspejoDeudas, TerminalSinSedeOSinTokenNoHaceNada) {
  // Older than the cut-off, so a refresh that did run would close it; it shows that nothing was
  // done here.
  deudaLocal("d-vieja", "p-vieja", 4, "2026-09-15T10:00:00-04:00");
  // An empty branch and these two local names are those of a terminal not linked to the cloud. The
  // -1 tells an error apart from the 0 expected.
  for (const std::string sede : {"", "sede-local", "sede-default"}) EXPECT_EQ(refrescar(sede).value_or(-1), 0);
  EXPECT_EQ(sincronizarDeudasNubeSede(app, kSede, "").value_or(-1), 0);
  EXPECT_TRUE(nube.solicitudes().empty());
  EXPECT_EQ(deuda("d-vieja"), "pendiente|4.00");
}

TEST_F(EspejoDeudas, LaLecturaEsExactaYPaginaDeMilEnMil) {
  std::vector<Json> filas;
  // One invoice more than a page holds. The remainder keeps balances between 1 and 7, so none is
  // zero and left out by the read's own filter.
  for (int i = 0; i < 1001; ++i) filas.push_back(factura(fmt::format("f{:04}", i), 1 + i % 7));
  nube.insertar("ventas_facturas", Json(filas));
  ASSERT_EQ(refrescar().value_or(-1), 1001);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar WHERE estado = 'pendiente'"), 1001);

  const auto lecturas = nube.solicitudes("GET", kRutaFacturas);
  // The first page comes full, with 1000 rows, so a second is asked for; it brings the one left
  // and ends the reading.
  ASSERT_EQ(lecturas.size(), 2u);
  const std::string base =
      "select=id,id_pos,numero_documento,numero_orden,fecha_venta,total,saldo_pendiente,cliente_id,cliente_nombre,"
      "sede_id,clientes(nombre,rif_cedula,telefono)&sede_id=eq.sede-1&estado_activo=is.true&saldo_pendiente=gt.0"
      "&order=fecha_venta.desc&limit=1000";
  EXPECT_EQ(lecturas[0].consulta, base);
  // The first read has no offset, and the second repeats the same query with the offset added at
  // the end.
  EXPECT_EQ(lecturas[1].consulta, base + "&offset=1000");
  EXPECT_EQ(lecturas[0].cabecera("apikey"), nube.clave());
  EXPECT_EQ(lecturas[0].cabecera("Authorization"), "Bearer " + token);
}

TEST_F(EspejoDeudas, UnaSegundaPaginaFallidaNoSaldaNada) {
  std::vector<Json> filas;
  // Exactly one full page, so the refresh has to ask for another before it can know that the list
  // has ended.
  for (int i = 0; i < 1000; ++i) filas.push_back(factura(fmt::format("f{:04}", i), 2));
  nube.insertar("ventas_facturas", Json(filas));
  deudaLocal("d-ida", "p-ida", 4, "2026-11-05T10:00:00-04:00", "", "A", "nube-ida");
  int vistas = 0;
  // Used up by the first read, which it counts and lets through with its rows. The fault placed
  // next then meets the second read and answers 502.
  nube.fallar("GET", kRutaFacturas, Falla{.veces = 1, .alLlegar = [&] { ++vistas; }});
  nube.fallar("GET", kRutaFacturas, Falla{.estado = 502, .cuerpo = "malo"});
  auto r = refrescar();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "error consultando deudas en nube: HTTP 502");
  EXPECT_EQ(vistas, 1);
  // The debt is missing from the page that did arrive, but half a list can't prove that its
  // invoice is gone, so it stays open.
  EXPECT_EQ(deuda("d-ida"), "pendiente|4.00");

  // Whole: the debt that left the cloud is settled.
  nube.quitarFallas();
  // Now the second page is empty instead of failing. The list is complete at 1000 rows, and the
  // missing invoice can be taken as gone.
  ASSERT_EQ(refrescar().value_or(-1), 1000);
  EXPECT_EQ(deuda("d-ida"), "pagado|0.00");
}

TEST_F(EspejoDeudas, LosIdsDeLaNubeNoEnsanchanLaBusquedaDeAbonos) {
  auto db = app.db();
  auto c = db->prestar();
  ASSERT_TRUE(c.has_value());
  // The id has an X where the patterns below have a wildcard: read as a LIKE pattern, both abc%def
  // and abc_def would find it.
  sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES ('o1', 'abono_credito', 'INSERT', "
      "'{\"factura_nube_id\":\"abcXdef\"}')");
  struct Caso {
    const char* id;
    int64_t esperado;
  };
  // The exact id alone counts. The quote and the backslash must not break the query, and an empty
  // id, contained in any text, must match nothing.
  for (const Caso& k : {Caso{"abc%def", 0}, Caso{"abc_def", 0}, Caso{"abcXdef", 1}, Caso{"a'b", 0},
                        Caso{"%", 0}, Caso{"", 0}, Caso{"\\", 0}}) {
    SCOPED_TRACE(k.id);
    EXPECT_EQ(abonosPendientes(*c, k.id, ""), k.esperado);
    // The same id in the other position gives the same count, though the payload names it only as
    // a cloud invoice.
    EXPECT_EQ(abonosPendientes(*c, "", k.id), k.esperado);
  }
}

TEST_F(EspejoDeudas, UnIdPosVacioNoGuardaLaDeudaPorUnAbonoAjeno) {
  // The invoice names no order. That empty value must not be used to look for waiting payments, or
  // the unrelated one queued below would seem to belong to this debt.
  nube.insertar("ventas_facturas", factura("sin-pos", 5));
  ASSERT_EQ(refrescar().value_or(-1), 1);
  abonoEnCola("ab-ajeno", "otra", "otro-pedido", "otra-factura");
  borrarEnNube("ventas_facturas");
  // The list is now empty but whole, so the debt is settled: the payment in the queue names other
  // ids.
  ASSERT_EQ(refrescar().value_or(-1), 0);
  EXPECT_EQ(texto("SELECT estado FROM Cuentas_Por_Cobrar WHERE factura_nube_id = 'sin-pos'"), "pagado");
}

TEST_F(EspejoDeudas, DosRefrescosALaVezDejanUnaDeudaPorFactura) {
  std::vector<Json> filas;
  for (int i = 0; i < 50; ++i) filas.push_back(factura(fmt::format("g{:02}", i), 3));
  nube.insertar("ventas_facturas", Json(filas));
  // Both refreshes read the same fifty invoices and may each find a debt missing before the other
  // writes it. The results are dropped because the tables tell what matters.
  std::thread otro([&] { (void)refrescar(); });
  (void)refrescar();
  // The counts must wait for the other thread to finish writing.
  otro.join();
  // One debt and one filler payment for each invoice; a repeated import would leave up to 100.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar"), 50);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido"), 50);
}

TEST_F(EspejoDeudas, LaDeudaSeBuscaPrimeroPorSuFacturaDeNube) {
  // Both debts answer to x-1, this one by its order and the next by its cloud invoice, so the
  // order of the search decides which is updated.
  deudaLocal("d-pedido", "x-1", 4, "2026-11-05T10:00:00-04:00");
  deudaLocal("d-nube", "p-otro", 4, "2026-11-05T10:00:00-04:00", "", "B", "x-1");
  // Called directly, without a refresh, because the id it returns shows which of the two debts was
  // chosen.
  const std::string id = guardarFacturaDeudaLocal(app, {.factura_nube_id = "x-1", .pedido_id = "x-1", .sede_id = kSede,
                                                        .total = 9, .saldo = 9, .fecha_venta = "2026-11-05"});
  EXPECT_EQ(id, "d-nube");
  EXPECT_EQ(deuda("d-nube"), "pendiente|9.00");
  // The other candidate keeps its balance: one invoice must not change two debts.
  EXPECT_EQ(deuda("d-pedido"), "pendiente|4.00");
}

}  // namespace
}  // namespace tarvo::closing::deudas
