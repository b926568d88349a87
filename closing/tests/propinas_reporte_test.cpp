// The tips report assembled from sales: each sale's cash and digital
// shares, and the groups by method and cashier.
#include <gtest/gtest.h>

#include "closing/propinas/reporte.h"
#include "platform/puente/operaciones.h"

namespace tarvo::closing {
namespace {

using Pagos = std::vector<std::pair<std::string, double>>;
using Montos = std::vector<std::pair<std::string, double>>;

// Builds a sale at rate 10 and splits its tip. The split reads the payments, so it has to run
// after they are added.
PropinaFacturaItem factura(double propina, const Pagos& pagos, const std::string& cajero = "Ana") {
  PropinaFacturaItem f;
  f.propina = propina;
  f.propina_bs = propina * 10;
  f.cajero = cajero;
  for (const auto& [tipo, monto] : pagos) f.pagos.push_back({"p", tipo, monto, 10});
  aplicarMetodosYCashSplit(f);
  return f;
}

TEST(PropinasReporte, RepartoYGrupos) {
  struct Caso {
    const char* nombre;
    std::vector<PropinaFacturaItem> facturas;
    // Of the first sale:
    double efectivo, digital;
    // Methods keep the order and spelling of the payments, including two spellings of one method;
    // merging happens in the report's groups.
    std::vector<std::string> metodos;
    // Of the report:
    Montos porMetodo;
    // Groups run from the largest tip to the smallest. The blank cashier becomes "Cajero POS" with
    // 5 and precedes "José", whose two spellings add up to 3 under the first one seen.
    std::vector<std::pair<std::string, int>> porCajero;
    // The average is rounded to cents: 8 over three sales gives 2.67. An empty list gives 0 and no
    // division by zero.
    double total, promedio;
  } casos[] = {
      {"10 pagado 30/70", {factura(10, {{"Efectivo USD", 30}, {"Pago Móvil", 70}})}, 3, 7,
       {"Efectivo USD", "Pago Móvil"}, {{"Pago Móvil", 7}, {"Efectivo USD", 3}}, {{"Ana", 1}}, 10, 10},
      {"0.05 pagado 1/2", {factura(0.05, {{"Efectivo USD", 1}, {"Punto de Venta Bs", 2}})}, 0.02, 0.03,
       {"Efectivo USD", "Punto de Venta Bs"}, {{"Punto de Venta Bs", 0.03}, {"Efectivo USD", 0.02}}, {{"Ana", 1}},
       0.05, 0.05},
      {"dos pagos en cero: mitades", {factura(3, {{"Efectivo USD", 0}, {"Zelle", 0}})}, 1.5, 1.5,
       {"Efectivo USD", "Zelle"}, {{"Efectivo USD", 1.5}, {"Zelle", 1.5}}, {{"Ana", 1}}, 3, 3},
      {"sin pagos", {factura(2, {})}, 0, 2, {}, {{"Sin método", 2}}, {{"Ana", 1}}, 2, 2},
      {"solo un pago en blanco", {factura(2, {{"  ", 5}})}, 0, 2, {}, {}, {{"Ana", 1}}, 2, 2},
      {"dos grafías, un grupo", {factura(4, {{"Efectivo Bs", 10}, {"efectivo bs", 10}})}, 4, 0,
       {"Efectivo Bs", "efectivo bs"}, {{"efectivo bs", 4}}, {{"Ana", 1}}, 4, 4},
      {"Cashea es efectivo", {factura(1, {{"Cashea", 5}})}, 1, 0, {"Cashea"}, {{"Cashea", 1}}, {{"Ana", 1}}, 1, 1},
      {"un pago en cero junto a otro pagado", {factura(6, {{"Zelle", 0}, {"Efectivo USD", 20}})}, 6, 0,
       {"Zelle", "Efectivo USD"}, {{"Efectivo USD", 6}}, {{"Ana", 1}}, 6, 6},
      {"cajeros en dos grafías",
       {factura(1, {{"Zelle", 1}}, "José"), factura(2, {{"Zelle", 1}}, " JOSÉ "), factura(5, {{"Zelle", 1}}, "")}, 0,
       1, {"Zelle"}, {{"Zelle", 8}}, {{"Cajero POS", 1}, {"José", 2}}, 8, 2.67},
      {"lista vacía", {}, 0, 0, {}, {}, {}, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The empty list has no first sale to look at.
    if (!c.facturas.empty()) {
      EXPECT_DOUBLE_EQ(c.facturas[0].propina_efectivo_usd, c.efectivo);
      EXPECT_DOUBLE_EQ(c.facturas[0].propina_digital_usd, c.digital);
      EXPECT_EQ(c.facturas[0].metodos_pago, c.metodos);
    }
    const auto r = construirReportePropinasPOS("local", "local", "", "", "", c.facturas);
    Montos metodos;
    for (const auto& g : r.por_metodo_pago) metodos.emplace_back(g.metodo, g.monto_usd);
    // Order and amounts are compared exactly, so group amounts must come already rounded. A sale
    // without payments falls under "Sin método", but one with just a blank payment adds no group.
    EXPECT_EQ(metodos, c.porMetodo);
    std::vector<std::pair<std::string, int>> cajeros;
    for (const auto& g : r.por_cajero) cajeros.emplace_back(g.nombre, g.facturas);
    EXPECT_EQ(cajeros, c.porCajero);
    EXPECT_DOUBLE_EQ(r.total_propinas_usd, c.total);
    EXPECT_DOUBLE_EQ(r.promedio_propina_usd, c.promedio);
    EXPECT_EQ(r.cantidad_facturas, static_cast<int>(c.facturas.size()));
  }
}

TEST(PropinasReporte, ElJsonLlevaTodasLasClavesEnOrdenYListasVacias) {
  const auto j = aJson(construirReportePropinasPOS("sede", "local_fallback", kAdvertenciaRespaldoLocal, "u1", "Ana",
                                                   {factura(2, {})}));
  std::vector<std::string> claves;
  for (const auto& [k, v] : j.items()) claves.push_back(k);
  // Comparing vectors checks the order of the keys as well as their presence.
  EXPECT_EQ(claves, (std::vector<std::string>{"modo", "origen", "advertencia", "usuario_activo_id",
                                              "usuario_activo_nombre", "total_propinas_usd", "total_propinas_bs",
                                              "total_efectivo_usd", "total_digital_usd", "cantidad_facturas",
                                              "promedio_propina_usd", "por_cajero", "por_mesero", "por_metodo_pago",
                                              "facturas"}));
  const auto& f = j["facturas"][0];
  // A field added to or removed from the sale's record changes this count.
  EXPECT_EQ(f.size(), 24u);
  // Empty lists must come out as arrays; a null here would break a page that loops over them.
  EXPECT_TRUE(f["metodos_pago"].is_array() && f["metodos_pago"].empty());
  EXPECT_TRUE(f["pagos"].is_array() && f["pagos"].empty());
  // A blank waiter still gets a group of its own, so the tips by waiter add up to the total.
  EXPECT_EQ(j["por_mesero"][0]["nombre"], "Sin asignar");
  EXPECT_EQ(j["por_metodo_pago"][0]["es_efectivo"], false);
  // With no sales each group list must still be an array.
  const auto vacio = aJson(construirReportePropinasPOS("local", "local", "", "", "", {}));
  for (const char* lista : {"por_cajero", "por_mesero", "por_metodo_pago", "facturas"})
    EXPECT_TRUE(vacio[lista].is_array()) << lista;
}

// The page's answer is written straight as text: the same bytes as the
// report's document dumped by the bridge, with every group, a name that is
// not valid UTF-8, one to escape, whole and fractional amounts.
TEST(PropinasReporte, ElTextoEsElDelDocumento) {
  // Takes the sale by value and returns the changed copy, filling its texts, amounts and flags so
  // that the comparison covers more than default values.
  auto conNombres = [](PropinaFacturaItem f, const std::string& cliente, const std::string& mesero) {
    f.id = f.id_pos = "ped-" + cliente;
    f.nombre_eventual = f.cliente_nombre = cliente;
    f.mesero_nombre = mesero;
    f.fecha_creacion = "2026-03-04T12:00:00-04:00";
    // One whole amount and one fractional, since a number written by hand most easily differs from
    // the library's in its decimals.
    f.total = 25;
    f.descuento = 1.5;
    f.tasa_bcv = 36.5;
    f.tipo_documento = "VENTA";
    f.es_mi_usuario = true;
    f.es_local = true;
    return f;
  };
  const ReportePropinasPOS casos[] = {
      construirReportePropinasPOS(
          "sede", "local_fallback", kAdvertenciaRespaldoLocal, "u1", "Ana",
          {conNombres(factura(10, {{"Efectivo USD", 30}, {"Pago Móvil", 70}}), "Ro\xffsa", "Luis \"el\" 2"),
           conNombres(factura(0.05, {{"Zelle", 1}}, " JOSÉ "), "Ana\\B", ""), factura(2, {})}),
      construirReportePropinasPOS("local", "local", "", "", "", {}),
  };
  for (const auto& r : casos) {
    SCOPED_TRACE(r.modo);
    // The byte 0xFF in "Ro\xffsa" is not UTF-8. The library throws on it by default; the replace
    // handler writes the replacement character, and the direct writer must produce the same.
    EXPECT_EQ(textoJson(r),
              puente::Json(aJson(r)).dump(-1, ' ', false, puente::Json::error_handler_t::replace));
  }
}

TEST(PropinasReporte, Predicados) {
  // Blanks around the method and its letter case do not matter.
  EXPECT_TRUE(esMetodoEfectivoPropina(" EFECTIVO Bs "));
  EXPECT_FALSE(esMetodoEfectivoPropina("Pago Móvil"));
  // Refund and cancellation types are recognised with or without accents and in either case.
  for (const char* t : {"Devolución", "REFUND", "reembolso", "nota_credito", "Anulacion"})
    EXPECT_TRUE(esDocumentoExcluidoPropina(t)) << t;
  // A blank type is an ordinary sale; excluding it would lose invoices stored without a type.
  for (const char* t : {"", "  ", "VENTA", "mesa"}) EXPECT_FALSE(esDocumentoExcluidoPropina(t)) << t;
  // Ids are compared with ids and names with names, trimmed and without case, and one match is
  // enough.
  EXPECT_TRUE(coincideUsuarioActivoPropina(" U1 ", "", "u1", ""));
  // The case folding must cover accented letters: "é" equals "É".
  EXPECT_TRUE(coincideUsuarioActivoPropina("", " josé ", "", "JOSÉ"));
  // Two blanks are no match; otherwise a sale without a user would belong to a session without
  // one.
  EXPECT_FALSE(coincideUsuarioActivoPropina("", "", "", ""));
  EXPECT_FALSE(coincideUsuarioActivoPropina("u2", "Ana", "u1", "Marta"));
}

}  // namespace
}  // namespace tarvo::closing
