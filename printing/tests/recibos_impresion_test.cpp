// Receipts and pre-bills end to end below the bridge: the printer chosen,
// the copies and the fallback on the capture spooler, and the missing lines
// and payments read from the store and the cloud stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "printing/cola_app.h"
#include "printing/recibos/copias_recibo.h"
#include "printing/recibos/imprimir_ticket.h"
#include "printing/tests/dibujo_entorno.h"
#include "printing/tests/recibos_entorno.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo {
namespace {

using pruebas::lineaVenta;
using namespace std::chrono_literals;
using nlohmann::json;

// Prints receipts and pre-bills against an in-memory database and a capturing queue, then reads
// the written files back to check printer, form, copies and text. CajaRecibo wires credentials,
// database and queue into an App and sets the print settings to one ESC/POS copy; its recibo and
// precuenta pass on the settings as stored at that moment. RecibosDatos adds a local cloud and
// stored orders for tickets that arrive without lines or payments. Captured files accumulate, so a
// test that needs a first document again makes another CajaRecibo and may hand it the same
// database.
struct CajaRecibo {
  explicit CajaRecibo(std::string fallos = "") : captura({"caja", "cocina", "otra"}, std::move(fallos)) {
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(secretos.ruta() / "credenciales.json"));
    app.fijarDb(*bd::InitDB(":memory:"));
    app.estado<ColaDeApp>().cola = &captura.cola;
    sql("UPDATE Configuracion_Local SET impresora_recibo = 'caja', impresora_cocina = 'cocina', "
        "tipo_impresora_recibo = 'escpos', copias_recibo = 1, recibo_moneda = 'usd', cabecera_recibo = '', "
        "pie_recibo = '', recibo_nombre = 0, recibo_propina = 0 WHERE id = 1");
  }
  // ASSERT_TRUE leaves just this function when a statement fails; the failure is recorded but the
  // calling test carries on.
  void sql(const std::string& s, std::initializer_list<bd::Valor> args = {}) {
    auto r = app.db()->ejecutar(s, args);
    ASSERT_TRUE(r) << r.error().mensaje << "\n" << s;
  }
  // Read again on each call, so changes made through sql() take effect in the next print.
  ConfigLocal cfg() { return *GetConfig(app); }
  Resultado<void> recibo(pos::Recibo r) { return ImprimirReciboRaw(app, std::move(r), cfg()); }
  Resultado<void> precuenta(pos::Precuenta p) { return ImprimirPrecuentaRaw(app, std::move(p), cfg()); }

  // The documents written, in order: (printer, extension).
  std::vector<std::pair<std::string, std::string>> documentos() const {
    std::vector<std::pair<std::string, std::string>> r;
    for (const auto& n : captura.archivos())
      if (n.ends_with(".json")) {
        // The first six characters of the file name are the document number: "000002.json" gives
        // 2. A document with no .raw file beside it is reported as "pdf".
        const int k = std::stoi(n.substr(0, 6));
        const auto d = captura.documento(k);
        r.emplace_back(d["printer"], std::filesystem::exists(captura.ruta(k, ".raw")) ? "raw" : "pdf");
      }
    return r;
  }
  // Positions here count raw documents alone, so they differ from the document numbers once a
  // drawn page has been written.
  std::vector<std::string> crudos() const {
    std::vector<std::string> r;
    for (const auto& n : captura.archivos())
      if (n.ends_with(".raw")) r.push_back(pruebas::leerArchivo(captura.dir.ruta() / n));
    return r;
  }

  // Declared before app and therefore destroyed after it, because app keeps a pointer to this
  // object's queue.
  pruebas::Captura captura;
  pruebas::CarpetaTemporal secretos;
  App app{nullptr, nullptr};
};

// Carries its own lines and a payment equal to the total, so nothing has to be looked up and no
// balance is pending.
pos::Recibo reciboSimple() {
  return {.pedido_id = "abc-1", .lineas = {lineaVenta("Pan", 1, 4)}, .total = 4, .tasa = 40, .pagos = {{.tipo_pago = "Zelle", .monto = 4}}};
}

using Docs = std::vector<std::pair<std::string, std::string>>;

TEST(RecibosImpresora, CadenaDeEleccion) {
  struct Caso {
    const char* nombre;
    std::string argumento;  // the settings argument's printer
    std::string sql;        // run before
    std::string esperada;   // "" : the error
    std::string forma = "raw";
  };
  const std::vector<Caso> casos{
      {"la impresora de los ajustes dados", "otra", "", "otra"},
      {"la de los ajustes de impresión", "", "", "caja"},
      {"la de los ajustes guardados cuando los de impresión no se leen", "",
       "ALTER TABLE Configuracion_Local DROP COLUMN impresora_credito", "caja",
       // and without them the type is unknown: the drawn page
       "pdf"},
      {"la de cocina cuando no hay de recibos", "", "UPDATE Configuracion_Local SET impresora_recibo = ''", "cocina"},
      {"ninguna", "", "UPDATE Configuracion_Local SET impresora_recibo = '', impresora_cocina = NULL", ""},
  };
  // Each case needs its own database: a dropped column or an emptied printer would carry over into
  // the next one.
  for (const auto& c : casos) {
    CajaRecibo k;
    if (!c.sql.empty()) k.sql(c.sql);
    auto cfg = k.cfg();
    // Overwrites the printer just read from the database. With an empty argument, a stored name
    // can be reached only through the function's own lookups.
    cfg.impresora_recibo = c.argumento;
    auto r = ImprimirReciboRaw(k.app, reciboSimple(), cfg);
    if (c.esperada.empty()) {
      ASSERT_FALSE(r) << c.nombre;
      EXPECT_EQ(r.error().mensaje, "debes configurar una impresora en los Ajustes");
      // The error comes before any copy is attempted, so the queue stays empty.
      EXPECT_TRUE(k.documentos().empty()) << c.nombre;
    } else {
      ASSERT_TRUE(r) << c.nombre << ": " << r.error().mensaje;
      EXPECT_EQ(k.documentos(), (Docs{{c.esperada, c.forma}})) << c.nombre;
    }
  }
}

// Taken from the printer settings: the currency, header and footer fill
// only empty ones; the tip and name flags always win.
TEST(RecibosImpresora, MezclaDeAjustesDeImpresion) {
  CajaRecibo k;
  k.sql("UPDATE Configuracion_Local SET recibo_moneda = 'bs', cabecera_recibo = 'Cabecera guardada', "
        "pie_recibo = 'Pie guardado', recibo_nombre = 1, recibo_propina = 1, nombre_empresa = 'Tarvo'");
  ConfigLocal cfg;
  cfg.recibo_moneda = "usd";
  cfg.cabecera_recibo = "";
  cfg.pie_recibo = "Pie propio";
  cfg.nombre_empresa = "Dada";
  // Chooses and merges without printing. cfg names no printer, so "caja" must come from the stored
  // settings, while the stored company name "Tarvo" must not replace "Dada".
  auto e = elegirImpresoraTicket(k.app, cfg);
  ASSERT_TRUE(e) << e.error().mensaje;
  EXPECT_EQ(e->impresora, "caja");
  EXPECT_EQ(e->cfg.recibo_moneda, "usd");
  EXPECT_EQ(e->cfg.cabecera_recibo, "Cabecera guardada");
  EXPECT_EQ(e->cfg.pie_recibo, "Pie propio");
  EXPECT_TRUE(e->cfg.recibo_nombre);
  EXPECT_TRUE(e->cfg.recibo_propina);
  EXPECT_EQ(e->cfg.nombre_empresa, "Dada");
}

TEST(RecibosImpresora, CopiasYRespaldoESCPOS) {
  {
    // Four ESC/POS copies are four identical documents with a 250 ms
    // pause between each two, and none after the last.
    CajaRecibo k;
    k.sql("UPDATE Configuracion_Local SET copias_recibo = 4");
    std::vector<std::string> sucesos;
    // Stands in for the real wait, so the test does not sleep, and records how many documents
    // existed at each pause. Returning false lets the remaining copies go ahead.
    pausaCopiasRecibo(k.app).esperar = [&](App&, std::chrono::milliseconds d) {
      sucesos.push_back("pausa " + std::to_string(d.count()) + " tras " + std::to_string(k.documentos().size()));
      return false;
    };
    ASSERT_TRUE(k.recibo(reciboSimple()));
    EXPECT_EQ(sucesos, (std::vector<std::string>{"pausa 250 tras 1", "pausa 250 tras 2", "pausa 250 tras 3"}));
    EXPECT_EQ(k.documentos(), (Docs(4, {"caja", "raw"})));
    const auto c = k.crudos();
    ASSERT_EQ(c.size(), 4u);
    for (const auto& b : c) EXPECT_EQ(b, c[0]);
    EXPECT_NE(c[0].find("RECIBO DE VENTA"), std::string::npos);
  }
  {
    // A drawn copy that fails: the drawn attempts, then all four as ESC/POS.
    CajaRecibo k("caja:gdi-startdoc@2");
    k.sql("UPDATE Configuracion_Local SET copias_recibo = 4, tipo_impresora_recibo = 'windows'");
    ASSERT_TRUE(k.recibo(reciboSimple()));
    Docs esperados(3, {"caja", "pdf"});
    esperados.insert(esperados.end(), 4, {"caja", "raw"});
    EXPECT_EQ(k.documentos(), esperados);
    EXPECT_EQ(k.captura.documento(1)["doc_name"], "Recibo de Venta");
  }
  {
    // A failing ESC/POS copy does not stop the others; the last failure is returned.
    CajaRecibo k("caja:write@2,caja:open@3");
    k.sql("UPDATE Configuracion_Local SET copias_recibo = 4");
    auto r = k.recibo(reciboSimple());
    ASSERT_FALSE(r);
    // A second register that fails only on opening supplies the reference message, so its wording
    // is not fixed here.
    CajaRecibo sola("caja:open");
    auto abrir = sola.recibo(reciboSimple());
    ASSERT_FALSE(abrir);
    EXPECT_EQ(r.error().mensaje, abrir.error().mensaje);
    EXPECT_EQ(k.documentos(), (Docs(2, {"caja", "raw"})));
  }
  {
    // Drawn copies that all succeed: nothing as ESC/POS; a pre-bill is one copy.
    CajaRecibo k;
    // An empty printer type takes the drawn route. Two receipt copies and one pre-bill make three
    // documents, though copias_recibo is 2 for both.
    k.sql("UPDATE Configuracion_Local SET copias_recibo = 2, tipo_impresora_recibo = ''");
    ASSERT_TRUE(k.recibo(reciboSimple()));
    ASSERT_TRUE(k.precuenta({.pedido_id = "m1", .lineas = {lineaVenta("Pan", 1, 4)}, .total = 4}));
    EXPECT_EQ(k.documentos(), (Docs(3, {"caja", "pdf"})));
    EXPECT_EQ(k.captura.documento(3)["doc_name"], "Precuenta");
  }
  {
    // A pre-bill whose drawn page fails prints once as ESC/POS.
    CajaRecibo k("caja:gdi-open");
    k.sql("UPDATE Configuracion_Local SET copias_recibo = 3, tipo_impresora_recibo = 'windows'");
    ASSERT_TRUE(k.precuenta({.pedido_id = "m1", .lineas = {lineaVenta("Pan", 1, 4)}, .total = 4}));
    EXPECT_EQ(k.documentos(), (Docs{{"caja", "raw"}}));
    EXPECT_NE(k.crudos()[0].find("PRECUENTA"), std::string::npos);
  }
}

// The ticket's time line is the company's clock.
TEST(RecibosImpresora, LaHoraEsLaDeLaEmpresa) {
  CajaRecibo k;
  ASSERT_TRUE(k.recibo(reciboSimple()));
  // The clock is not fixed here, so only the form is checked: hours run from 01 to 12, and 00 or
  // 13 would not match.
  const std::regex hora(R"(Fecha:     \d\d/\d\d/\d{4} (0[1-9]|1[0-2]):[0-5]\d (AM|PM)\n)");
  EXPECT_TRUE(std::regex_search(k.crudos().at(0), hora));
}

class RecibosDatos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.crearTabla("ventas_detalles");
    nube.crearTabla("productos");
    nube.crearTabla("ventas_pagos");
    k.sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ? WHERE id = 1", {nube.url(), nube.clave()});
    // Two of the ids contain % and _, which are wildcards in an SQL LIKE pattern.
    for (const char* id : {"A1-100", "A1%x", "B_2"}) {
      k.sql("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES (?, 'sistema', 10, 'venta', 'abierto')",
            {id});
    }
    // Order A1-100 adds up to 2 x 3 + 1 x 1.5 = 7.5, the figure the later tests rely on.
    k.sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) VALUES "
          "('d1', 'A1-100', 'p1', 'Arepa', 2, 3), ('d2', 'A1-100', 'p2', 'Jugo', 1, 1.5), "
          "('d3', 'B_2', 'p3', 'Cachapa', 1, 9)");
  }
  std::string unico() const { return k.crudos().at(0); }
  std::size_t veces(const std::string& metodo, const std::string& ruta) const {
    return nube.solicitudes(metodo, ruta).size();
  }

  // Declared before k so that the local cloud outlives the app configured to call it.
  nube_local::NubeLocal nube;
  CajaRecibo k;
};

TEST_F(RecibosDatos, PrecuentaSinLineasLasLeeYRehaceElTotal) {
  // For a pre-bill, a total of 0 with no lines means "work it out": the stored lines give 7,50.
  ASSERT_TRUE(k.precuenta({.pedido_id = "A1-100", .total = 0, .tasa = 40}));
  const auto b = unico();
  EXPECT_NE(b.find("AREPA\n"), std::string::npos);
  EXPECT_NE(b.find("JUGO\n"), std::string::npos);
  EXPECT_NE(b.find("TOTAL:" + std::string(36, ' ') + "7,50 $\n"), std::string::npos);
  // The order was found in the local database, so the cloud must not be asked.
  EXPECT_EQ(nube.solicitudes().size(), 0u);
}

// Lines of an order only the cloud knows come from one pass: the function
// once, then the table once.
TEST_F(RecibosDatos, UnPedidoSoloDeLaNubeEnUnaPasada) {
  // The sale line holds just a product id, so the printed name has to come from this table.
  nube.insertar("productos", json{{"id", "p9"}, {"nombre", "Tequeños"}});
  nube.insertar("ventas_detalles", json{{"id", "n1"}, {"factura_id", "N-77"}, {"producto_id", "p9"}, {"cantidad", 3},
                                        {"precio_unitario", 2}, {"descuento", 0}});
  ASSERT_TRUE(k.precuenta({.pedido_id = "N-77", .tasa = 40}));
  const auto b = unico();
  EXPECT_NE(b.find("TEQUE\xA5OS\n"), std::string::npos) << b;
  EXPECT_NE(b.find("6,00 $\n"), std::string::npos);
  EXPECT_EQ(veces("POST", "/rest/v1/rpc/pos_obtener_detalles_venta"), 1u);
  // The stand-in's function does not know the sale: the table answers.
  EXPECT_EQ(veces("GET", "/rest/v1/ventas_detalles"), 1u);
}

TEST_F(RecibosDatos, ComodinesEnElIdNoTraenOtroPedido) {
  for (const char* id : {"%", "A1_", "_"}) {
    // A fresh queue makes document 1 belong to this id. The shared database supplies both the
    // orders and the printer settings.
    CajaRecibo otra;
    otra.app.fijarDb(k.app.db());
    ASSERT_TRUE(otra.precuenta({.pedido_id = id, .tasa = 40}));
    const auto b = otra.crudos().at(0);
    for (const char* nombre : {"AREPA", "JUGO", "CACHAPA"}) EXPECT_EQ(b.find(nombre), std::string::npos) << id;
  }
  // Drops the requests made by the loop above, so that the count below covers a single print.
  nube.limpiarSolicitudes();
  CajaRecibo otra;
  otra.app.fijarDb(k.app.db());
  // Unescaped, the & would end the id's value and add a second filter to the query, bringing in
  // another sale. The id must travel as one encoded value.
  ASSERT_TRUE(otra.precuenta({.pedido_id = "A1&factura_id=eq.N-77", .tasa = 40}));
  const auto lecturas = nube.solicitudes("GET", "/rest/v1/ventas_detalles");
  ASSERT_EQ(lecturas.size(), 1u);
  EXPECT_EQ(lecturas[0].consulta.find("&factura_id=eq.N-77"), std::string::npos) << lecturas[0].consulta;
}

TEST_F(RecibosDatos, PagosLeidosDelPedido) {
  // The name comes from "tipo", or from "tipo_pago" when "tipo" is absent or empty. A zero amount
  // and an amount sent as text are left out, so 3 + 5 + 2 cover the total of 10.
  nube.registrarRpc("pos_obtener_detalles_venta", [](const json&, const nube_local::Solicitud&) {
    return nube_local::RespuestaRpc{
        200, json{{"ok", true},
                  {"pagos", json::array({json{{"tipo", "Efectivo"}, {"monto", 3}},
                                         json{{"tipo_pago", "Zelle"}, {"monto", 5}},
                                         json{{"tipo", ""}, {"tipo_pago", "Pago Móvil"}, {"monto", 2}},
                                         json{{"tipo", "Nada"}, {"monto", 0}}, json{{"tipo", "Texto"}, {"monto", "9"}}})}}};
  });
  ASSERT_TRUE(k.recibo({.pedido_id = "N-88", .lineas = {lineaVenta("Pan", 1, 10)}, .total = 10, .tasa = 40}));
  const auto b = unico();
  EXPECT_NE(b.find("METODOS DE PAGO:\n  EFECTIVO"), std::string::npos) << b;
  EXPECT_NE(b.find("  ZELLE"), std::string::npos);
  EXPECT_NE(b.find("  PAGO MOVIL"), std::string::npos);
  EXPECT_EQ(b.find("NADA"), std::string::npos);
  EXPECT_EQ(b.find("TEXTO"), std::string::npos);
}

TEST_F(RecibosDatos, ReciboDeTotalCeroNoCargaNada) {
  k.sql("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES ('x1', 'A1-100', 'Zelle', 5)");
  // Unlike a pre-bill, a receipt with a total of 0 is printed as given, even though this order has
  // stored lines and a payment.
  ASSERT_TRUE(k.recibo({.pedido_id = "A1-100", .total = 0, .tasa = 40}));
  const auto b = unico();
  EXPECT_EQ(b.find("AREPA"), std::string::npos);
  EXPECT_EQ(b.find("METODOS DE PAGO"), std::string::npos);
  EXPECT_NE(b.find("Articulos: 0\n"), std::string::npos);
  // With a total, the stored lines and payments are read.
  CajaRecibo otra;
  otra.app.fijarDb(k.app.db());
  ASSERT_TRUE(otra.recibo({.pedido_id = "A1-100", .total = 7.5, .tasa = 40}));
  const auto c = otra.crudos().at(0);
  EXPECT_NE(c.find("AREPA"), std::string::npos);
  EXPECT_NE(c.find("  ZELLE"), std::string::npos);
}

}  // namespace
}  // namespace tarvo
