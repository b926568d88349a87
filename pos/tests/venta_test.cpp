// Finishing a sale: what the transaction stores, the receivable, the
// customer it registers, the rate and the sale document, key by key.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "pos/metodos_pago/metodo_credito.h"
#include "pos/servicios_pos.h"
#include "pos/tests/venta_entorno.h"

namespace tarvo::pos {
namespace {

using pruebas::lineaVenta;
using pruebas::pagoVenta;
using pruebas::Venta;

// Accepts a lowercase version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or
// b.
bool esUUID(const std::string& s) {
  return std::regex_match(s, std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
}

class FinalizarVentaPrueba : public pruebas::EntornoVenta {};

// Runs one sale per row and checks that the order, the receivable, the customer table and the sale
// document agree on what is owed and by whom.
TEST_F(FinalizarVentaPrueba, DeudaCuentaPorCobrarYClienteRegistrado) {
  struct Caso {
    const char* nombre;
    double total, propina, pagado;
    std::vector<Pago> pagos;
    const char* clienteId;
    double deuda;  // 0: no receivable
    bool registra;
  };
  // Owed is total plus tip minus what was paid, to the cent: 15 + 1.5 - 16.496 = 0.004 gives
  // nothing, and 16.494 leaves 0.006, stored as 0.01. Payments by a credit method count as owed
  // even though pagado includes them, so Fiado 4 with Pago Móvil 11 owes 4. A debt without a
  // customer id registers the name as a customer.
  const Caso casos[] = {
      {"pagada exacta con propina", 15, 1.5, 16.5, {pagoVenta("Efectivo USD", 16.5)}, "", 0, false},
      {"saldo 0.004 no es deuda", 15, 1.5, 16.496, {pagoVenta("Efectivo USD", 16.496)}, "", 0, false},
      {"saldo 0.006 es deuda de 0.01", 15, 1.5, 16.494, {pagoVenta("Efectivo USD", 16.494)}, "", 0.01, true},
      {"toda a crédito", 15, 0, 15, {pagoVenta("Crédito", 15)}, "", 15, true},
      {"fiado con cliente dado",
       15,
       0,
       15,
       {pagoVenta("Fiado", 4), pagoVenta("Pago Móvil", 11)},
       "C-7",
       4,
       false},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case looks the customer up by the same name, so one registered earlier would pass for
    // this case's own.
    sql("DELETE FROM Clientes");
    Venta v;
    v.id = "venta-" + std::to_string(++n);
    v.nombre = "Luisa";
    v.clienteId = c.clienteId;
    v.lineas = {lineaVenta("p1", 3, 5, 0, true, 1)};
    v.pagos = c.pagos;
    v.total = c.total;
    v.propina = c.propina;
    v.pagado = c.pagado;
    auto r = finalizar(v);
    ASSERT_TRUE(r) << r.error().mensaje;
    ASSERT_EQ(*r, v.id);

    // MAX gives one row even when nothing matches, and IFNULL turns it into empty text, so empty
    // means no customer was registered.
    const std::string registrado = texto("SELECT IFNULL(MAX(id), '') FROM Clientes WHERE nombre = 'Luisa'");
    EXPECT_EQ(!registrado.empty(), c.registra);
    // The order and the document must both carry the new customer's id, the one given, or empty
    // when there is neither.
    const std::string esperadoCliente = c.registra ? registrado : std::string(c.clienteId);
    EXPECT_EQ(texto("SELECT cliente_id FROM Pedidos WHERE id = ?", {v.id}), esperadoCliente);

    auto cs = cuentas(v.id);
    auto doc = documento(v.id);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["factura"]["cliente_id"], esperadoCliente);
    if (c.deuda == 0) {
      EXPECT_TRUE(cs.empty());
      EXPECT_FALSE(doc.contains("credito"));
      EXPECT_EQ(contar("SELECT saldo_pendiente FROM Pedidos WHERE id = ?", {v.id}), 0);
      continue;
    }
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].estado, "pendiente");
    EXPECT_DOUBLE_EQ(cs[0].monto, c.deuda);
    // The original total includes the tip, 16.5 for the 0.01 case, not just the price of the
    // goods.
    EXPECT_DOUBLE_EQ(cs[0].total_original, c.total + c.propina);
    EXPECT_EQ(cs[0].cliente_id, esperadoCliente);
    // Compared as text: SQLite and dump() both write 15 held as a real as "15.0".
    EXPECT_EQ(texto("SELECT saldo_pendiente FROM Pedidos WHERE id = ?", {v.id}), nlohmann::json(c.deuda).dump());
    EXPECT_EQ(doc["credito"], (nlohmann::json{{"monto_adeudado", c.deuda}, {"nombre_cliente", "Luisa"}}));
  }
}

TEST(MetodoCredito, ElNombreDelMetodoDiceSiEsDeuda) {
  // Case and accents do not matter, and the word may sit inside a longer name. "CRÉDITO" is the
  // hard one: É takes two bytes in UTF-8, which ASCII lowercasing leaves alone.
  const std::pair<const char*, bool> casos[] = {
      {"Crédito", true},           {"CRÉDITO", true},      {"credito", true}, {"Fiado", true},
      {"Tarjeta de Crédito", true}, {"Efectivo USD", false}, {"Pago Móvil", false}, {"", false},
  };
  for (const auto& [nombre, credito] : casos) EXPECT_EQ(esMetodoCredito(nombre), credito) << nombre;
}

TEST_F(FinalizarVentaPrueba, TasaGuardadaYEnviada) {
  struct Caso {
    const char* nombre;
    double bcv, puntos;
    double dada, esperada;
    bool ajustesIlegibles = false;
  };
  // The settings rate is the sum of both columns, 38 + 2 = 40, and it is used when the given rate
  // is 1 or less. If that sum is itself 1 or less, as 0.5 + 0.25 = 0.75, a positive given rate
  // such as 0.9 stays, and 0 or a negative one becomes 1.
  const Caso casos[] = {
      {"sin tasa: la de los ajustes", 38, 2, 0, 40},
      {"tasa 1: la de los ajustes", 38, 2, 1, 40},
      {"tasa dada manda", 38, 2, 42.5, 42.5},
      {"ajustes de 1 o menos: se queda la dada", 0.5, 0.25, 0.9, 0.9},
      {"ajustes de 1 o menos y sin tasa", 0.5, 0.25, 0, 1},
      {"ajustes de 1 o menos y tasa negativa", 0.5, 0.25, -2, 1},
      {"ajustes ilegibles", 38, 2, 0, 1, true},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("UPDATE Configuracion_Local SET tasa_bcv_nube = ?, puntos_ajuste = ? WHERE id = 1", {c.bcv, c.puntos});
    // Renaming the table makes the settings query fail. Nothing renames it back, so this case has
    // to stay last: the UPDATE of a later one would find no table.
    if (c.ajustesIlegibles) sql("ALTER TABLE Configuracion_Local RENAME TO Configuracion_Apartada");
    Venta v;
    v.id = "tasa-" + std::to_string(++n);
    v.tasa = c.dada;
    v.total = v.pagado = 5;
    v.pagos = {pagoVenta("Efectivo USD", 5)};
    ASSERT_TRUE(finalizar(v));
    EXPECT_EQ(texto("SELECT tasa_bcv FROM Pedidos WHERE id = ?", {v.id}), nlohmann::json(c.esperada).dump());
    EXPECT_EQ(documento(v.id)["factura"]["tasa_bcv"], c.esperada);
  }
}

TEST_F(FinalizarVentaPrueba, ElDocumentoClavePorClave) {
  Venta v;
  // The first eight characters become the document number, "f4c1a2b3" below.
  v.id = "f4c1a2b3-0000-4000-8000-00000000abcd";
  v.nombre = "Luisa";
  v.cedula = "V-1";
  v.telefono = "0414";
  v.mesero = "Pedro";
  v.lineas = {lineaVenta("p1", 2, 5, 0.5), lineaVenta("p2", 3, 0.1)};
  // With no name on the line, the document has to take "Jugo" from the catalogue.
  v.lineas[1].nombre = "";
  auto manual = pagoVenta("Efectivo USD", 10);
  manual.es_monto_manual = true;
  auto movil = pagoVenta("Pago Móvil", 9.8);
  movil.referencia = "1234";
  movil.cuenta_receptora_alias = "Banesco";
  movil.verificado = true;
  // The zero payment sits in the middle, so dropping it also shows that the payment after it moves
  // up to index 1.
  v.pagos = {manual, pagoVenta("Zelle", 0), movil};
  v.total = 19.8;
  v.pagado = 19.8;
  v.tasa = 20;
  v.descuento = 0.5;
  // A fixed UTC zone makes the stored times end in Z, as the pattern below expects.
  sql("UPDATE Configuracion_Local SET zona_horaria = 'UTC' WHERE id = 1");
  ASSERT_TRUE(finalizar(v));

  // The raw text is kept because parsing loses what some checks need: the parsed object sorts its
  // keys whatever order they were written in, and 20 and 20.0 compare equal.
  const std::string crudo = texto("SELECT payload_json FROM Sync_Outbox WHERE entidad = 'ventas_facturas'");
  auto doc = nlohmann::json::parse(crudo);
  std::vector<std::string> claves;
  for (auto& [k, _] : doc.items()) claves.push_back(k);
  // A fully paid sale has no "credito" key at all, rather than an empty one.
  EXPECT_EQ(claves, (std::vector<std::string>{"detalles", "factura", "pagos"}));
  EXPECT_EQ(crudo.find("master_key"), std::string::npos);
  EXPECT_EQ(crudo.find("es_monto_manual"), std::string::npos);
  EXPECT_NE(crudo.find("\"tasa_bcv\":20,"), std::string::npos) << crudo;  // 20, not 20.0
  // Keys written in alphabetical order.
  EXPECT_LT(crudo.find("\"cajero_nombre\""), crudo.find("\"cliente_cedula\""));
  EXPECT_LT(crudo.find("\"total\""), crudo.find("\"usuario_id\""));

  const std::string fecha = texto("SELECT fecha_cierre FROM Pedidos WHERE id = ?", {v.id});
  EXPECT_TRUE(std::regex_match(fecha, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << fecha;
  // The whole object is compared, so an extra or a missing key fails as well as a wrong value.
  // fecha_venta has to be the same text as the order's closing time.
  EXPECT_EQ(doc["factura"], (nlohmann::json{{"id_pos", v.id},
                                            {"numero_documento", "f4c1a2b3"},
                                            {"fecha_venta", fecha},
                                            {"total", 19.8},
                                            {"descuento", 0.5},
                                            {"tasa_bcv", 20},
                                            {"cajero_nombre", "Ana"},
                                            {"usuario_id", "u1"},
                                            {"mesero_nombre", "Pedro"},
                                            {"propina", 0},
                                            {"sede_id", "S1"},
                                            {"cliente_id", ""},
                                            {"cliente_nombre", "Luisa"},
                                            {"cliente_cedula", "V-1"},
                                            {"cliente_telefono", "0414"}}));
  // Two stored payments, both stamped with the order's closing time.
  EXPECT_EQ(texto("SELECT GROUP_CONCAT(fecha_pago) FROM Pagos_Pedido WHERE pedido_id = ?", {v.id}),
            fecha + "," + fecha);

  ASSERT_EQ(doc["detalles"].size(), 2u);
  const auto& d0 = doc["detalles"][0];
  const auto& d1 = doc["detalles"][1];
  EXPECT_EQ(d0["producto_id_pos"], "p1");
  EXPECT_EQ(d0["nombre_producto"], "Arepa");  // resolved from the catalogue
  EXPECT_EQ(d0["descuento"], 0.5);
  // 2 * 5 - 0.5.
  EXPECT_EQ(d0["total"], 9.5);
  EXPECT_FALSE(d1.contains("descuento"));
  EXPECT_EQ(d1["nombre_producto"], "Jugo");
  EXPECT_EQ(d1["total"], 3 * 0.1);  // not rounded: 0.30000000000000004
  // Ids of the stored lines. The document uses fresh ones, so none of its id_pos values may be
  // found here.
  std::set<std::string> idsLineas;
  ASSERT_TRUE(app.db()->consultar("SELECT id FROM Detalles_Pedido WHERE pedido_id = ?", {v.id},
                                  [&](const bd::Fila& f) { idsLineas.insert(f.texto(0)); }));
  for (const auto& d : doc["detalles"]) {
    EXPECT_TRUE(esUUID(d["id_pos"]));
    EXPECT_FALSE(idsLineas.contains(d["id_pos"]));
  }

  // The zero payment is neither stored nor sent; the typed amount is
  // stored under "man_" and sent under a plain fresh UUID.
  ASSERT_EQ(doc["pagos"].size(), 2u);
  const auto& p0 = doc["pagos"][0];
  // Just the id, the method and the amount: empty or false fields are left out of a payment.
  EXPECT_EQ(p0.size(), 3u);
  EXPECT_EQ(p0["tipo_pago"], "Efectivo USD");
  EXPECT_EQ(p0["monto"], 10);
  EXPECT_TRUE(esUUID(p0["id_pos"]));
  // The id is random, so it is copied from the result itself; this comparison covers the other
  // fields and the absence of more.
  EXPECT_EQ(doc["pagos"][1], (nlohmann::json{{"id_pos", doc["pagos"][1]["id_pos"]},
                                            {"tipo_pago", "Pago Móvil"},
                                            {"monto", 9.8},
                                            {"referencia", "1234"},
                                            {"cuenta_receptora_alias", "Banesco"},
                                            {"verificado", true}}));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = ?", {v.id}), 2);
  const std::string idManual = texto("SELECT id FROM Pagos_Pedido WHERE tipo_pago = 'Efectivo USD'");
  EXPECT_EQ(idManual.rfind("man_", 0), 0u);
  EXPECT_TRUE(esUUID(idManual.substr(4)));
  // The sent id is a different UUID, not the stored one with its prefix removed.
  EXPECT_NE(idManual.substr(4), p0["id_pos"]);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE tipo_pago = 'Zelle'"), 0);
}

TEST_F(FinalizarVentaPrueba, NumeroDeDocumentoYTextosNoValidos) {
  struct Caso {
    const char* nombre;
    std::string id;
    std::string cuenta;      // the receivable's number
    const char* documento;  // null: a fresh 8-hex group
  };
  // Eight is a count of bytes. In "abcdefgñxyz" the ñ takes bytes 8 and 9, so the cut backs up to
  // seven letters. An id shorter than eight, such as "ab-12", serves whole as the receivable's
  // number, while the document gets eight random hex digits instead.
  const Caso casos[] = {
      {"id de 5 caracteres", "ab-12", "ab-12", nullptr},
      {"el octavo byte cae dentro de la ñ", "abcdefgñxyz", "abcdefg", "abcdefg"},
      {"id largo", "mesa-0007-xyz", "mesa-000", "mesa-000"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Venta v;
    v.id = c.id;
    // A name with stray bytes must not spoil the sale: nlohmann::json refuses to write text that
    // is not UTF-8 by default, so the bytes have to be dealt with before the document is stored.
    v.nombre = "Jos\xe9 \xff";  // not UTF-8
    v.clienteId = "C-1";
    v.total = 10;
    v.pagado = 4;
    v.pagos = {pagoVenta("Efectivo USD", 4)};
    auto r = finalizar(v);
    ASSERT_TRUE(r) << r.error().mensaje;
    auto cs = cuentas(c.id);
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].numero_documento, c.cuenta);
    // Documents from earlier cases are still queued, so this one is found by its id inside the
    // text. For the id with ñ this also needs the letter written as it is, not as an escape.
    const std::string crudo = texto(
        "SELECT payload_json FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND INSTR(payload_json, ?) > 0",
        {c.id});
    // With exceptions off, broken JSON gives a discarded value, which is_object() rejects below
    // with a clear message.
    auto doc = nlohmann::json::parse(crudo, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << "el documento no es JSON válido";
    const std::string numero = doc["factura"]["numero_documento"];
    if (c.documento)
      EXPECT_EQ(numero, c.documento);
    else
      EXPECT_TRUE(std::regex_match(numero, std::regex("[0-9a-f]{8}"))) << numero;
    EXPECT_EQ(doc["credito"]["monto_adeudado"], 6);
  }
}

TEST_F(FinalizarVentaPrueba, CerrarUnaCuentaAbiertaConservaLoSuyo) {
  sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('mesero-1', 'Pedro', 'mesero')");
  // An account opened by a waiter, with values that differ from the sale's, so each column shows
  // whether it was kept or replaced.
  sql("INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, total, tipo, estado, "
      "mesa_identificador, fecha_creacion, fecha_cierre) VALUES ('cuenta-1', 'S1', 'mesero-1', 'viejo', 'Mesa 4', 3, "
      "'mesa', 'abierto', 'Mesa 4', '2025-11-20T10:00:00-04:00', '')");
  Venta v;
  v.id = "cuenta-1";
  v.nombre = "Mesa 4 - Juan";
  v.cedula = "V-9";
  // The first line already went out in round 2, and the second is new.
  v.lineas = {lineaVenta("p1", 1, 5, 0, true, 2), lineaVenta("p2", 2, 2.5)};
  v.pagos = {pagoVenta("Efectivo USD", 10)};
  v.total = v.pagado = 10;
  ASSERT_TRUE(finalizar(v));

  struct Fila {
    std::string tipo, mesa, usuario, creada, cerrada, estado, cliente, nombre, cedula;
    double total;
  } f;
  ASSERT_TRUE(app.db()->consultarFila(
      "SELECT tipo, mesa_identificador, usuario_id, fecha_creacion, fecha_cierre, estado, cliente_id, "
      "nombre_eventual, cliente_cedula, total FROM Pedidos WHERE id = 'cuenta-1'",
      {}, [&](const bd::Fila& r) {
        // Filled by position: the order must match both the SELECT and the fields of the struct.
        f = {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5), r.texto(6), r.texto(7),
             r.texto(8), r.real(9)};
      }));
  // Kept from the open account: its type, its table, the waiter as its user and its opening time.
  EXPECT_EQ(f.tipo, "mesa");
  EXPECT_EQ(f.mesa, "Mesa 4");
  EXPECT_EQ(f.usuario, "mesero-1");
  EXPECT_EQ(f.creada, "2025-11-20T10:00:00-04:00");
  EXPECT_NE(f.cerrada, "");
  EXPECT_EQ(f.estado, "cobrado");
  // The sale names no customer id, so the old 'viejo' is cleared instead of kept. Name, document
  // and total are likewise those of the sale.
  EXPECT_EQ(f.cliente, "");
  EXPECT_EQ(f.nombre, "Mesa 4 - Juan");
  EXPECT_EQ(f.cedula, "V-9");
  EXPECT_EQ(f.total, 10);
  // The line keeps round 2, and a second stored copy of it would read "2,2".
  EXPECT_EQ(texto("SELECT GROUP_CONCAT(impreso_cocina) FROM (SELECT impreso_cocina FROM Detalles_Pedido WHERE "
                  "producto_id = 'p1')"),
            "2");
}

TEST_F(FinalizarVentaPrueba, ElCajero) {
  Venta v;
  // With no user given, the sale falls back to 'cajero-1' and creates that user if needed.
  v.usuario = "";
  v.total = v.pagado = 1;
  v.pagos = {pagoVenta("Efectivo USD", 1)};
  auto a = finalizar(v);
  // The same empty id again: each call must make up its own order id, and the second must cope
  // with a cashier that already exists.
  auto b = finalizar(v);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(esUUID(*a));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Usuarios WHERE id = 'cajero-1' AND nombre = 'Cajero'"), 1);
  EXPECT_EQ(texto("SELECT usuario_id FROM Pedidos WHERE id = ?", {*a}), "cajero-1");
  EXPECT_EQ(documento(*a)["factura"]["usuario_id"], "cajero-1");
  EXPECT_EQ(documento(*a)["factura"]["cajero_nombre"], "Cajero");

  // A shop may rename the default cashier. The next sale must leave that name alone and put it in
  // the document, not reset it to "Cajero".
  sql("UPDATE Usuarios SET nombre = 'Caja Principal' WHERE id = 'cajero-1'");
  auto c = finalizar(v);
  ASSERT_TRUE(c);
  EXPECT_EQ(texto("SELECT nombre FROM Usuarios WHERE id = 'cajero-1'"), "Caja Principal");
  EXPECT_EQ(documento(*c)["factura"]["cajero_nombre"], "Caja Principal");
}

TEST_F(FinalizarVentaPrueba, LaBajaDeLaCuentaEnLaNubeVaEscapada) {
  // The id goes into a query string, where a bare & would end the value and start another
  // parameter. Hyphens, digits and letters stay as they are, so a UUID comes out unchanged.
  EXPECT_EQ(entidadCuentaAbierta("a&b"), "pos_cuentas_abiertas?id=eq.a%26b");
  EXPECT_EQ(entidadCuentaAbierta("f4c1a2b3-0000-4000-8000-00000000abcd"),
            "pos_cuentas_abiertas?id=eq.f4c1a2b3-0000-4000-8000-00000000abcd");
  // The removal is queued only when an account was open under this id, so one is stored first.
  sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('a&b,c', 'u1', 1, 'mesa', 'abierto')");
  Venta v;
  v.id = "a&b,c";
  v.total = v.pagado = 1;
  ASSERT_TRUE(finalizar(v));
  EXPECT_EQ(texto("SELECT entidad || ' ' || payload_json FROM Sync_Outbox WHERE operacion = 'DELETE'"),
            "pos_cuentas_abiertas?id=eq.a%26b%2Cc {}");
  // The document keeps the id verbatim: the outbox finds it by substring.
  EXPECT_EQ(documento("a&b,c")["factura"]["id_pos"], "a&b,c");
}

// Only an open account can have a live copy in the cloud: a counter sale
// queues no removal of one.
TEST_F(FinalizarVentaPrueba, UnaVentaDeMostradorNoEncolaBajaDeCuenta) {
  // One id made up by the sale and one given but with no stored order: neither closes an open
  // account.
  for (const std::string id : {"", "venta-directa"}) {
    SCOPED_TRACE(id);
    Venta v;
    v.id = id;
    v.total = v.pagado = 1;
    v.pagos = {pagoVenta("Efectivo USD", 1)};
    ASSERT_TRUE(finalizar(v));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Sync_Outbox WHERE operacion = 'DELETE'"), 0);
  }
}

TEST_F(FinalizarVentaPrueba, TerminarDosVecesNoCobraDosVeces) {
  Venta v;
  v.id = "repetida";
  v.nombre = "Luisa";
  v.clienteId = "C-1";
  v.total = 20;
  v.pagado = 5;
  v.pagos = {pagoVenta("Efectivo USD", 5)};
  ASSERT_TRUE(finalizar(v));
  // Finishing the same order again with 12 paid leaves 20 - 12 = 8. The receivable of 15 from the
  // first time is updated, not joined by a second, and the old payment row is replaced.
  v.pagado = 12;
  v.pagos = {pagoVenta("Efectivo USD", 12)};
  ASSERT_TRUE(finalizar(v));
  auto cs = cuentas("repetida");
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].estado, "pendiente");
  EXPECT_DOUBLE_EQ(cs[0].monto, 8);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pagos_Pedido WHERE pedido_id = 'repetida'"), 1);

  // A receivable the cloud mirrored under its invoice id is the same one.
  sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES ('otra', 'u1', 1, 'venta_rapida', "
      "'cobrado')");
  // Leaves the receivable tied to the sale through factura_nube_id alone, so a search by pedido_id
  // would miss it and add another.
  sql("UPDATE Cuentas_Por_Cobrar SET pedido_id = 'otra', factura_nube_id = 'repetida'");
  v.pagado = 20;
  v.pagos = {pagoVenta("Efectivo USD", 20)};
  ASSERT_TRUE(finalizar(v));
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Por_Cobrar"), 1);
  // Paying in full settles the existing receivable at 0 and keeps the row, rather than deleting
  // it.
  EXPECT_EQ(texto("SELECT estado || ' ' || monto_adeudado FROM Cuentas_Por_Cobrar"), "pagado 0.0");
  EXPECT_EQ(contar("SELECT saldo_pendiente FROM Pedidos WHERE id = 'repetida'"), 0);
  EXPECT_FALSE(documento("repetida").contains("credito"));
}

}  // namespace
}  // namespace tarvo::pos
