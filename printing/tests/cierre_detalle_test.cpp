// The closing summary's JSON and the order its report lists methods in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/cierre/detalle_cierre.h"

namespace tarvo {
namespace {

using nlohmann::json;
using Lista = std::vector<std::string>;

// The list is built from three sources in turn: the stored order, the remaining keys of the
// takings, and "Crédito" at the end unless an earlier source gave it. The stored names are trimmed
// but the keys are not, so "Zelle " counts as a different method from "Zelle". Byte order puts Z
// (0x5A) before b (0x62), and É after both because its first UTF-8 byte is 0xC3.
TEST(ObtenerListaMetodosOrdenada, Casos) {
  struct {
    const char* nombre;
    Lista ordenados;
    std::map<std::string, double> ventas;
    Lista esperado;
  } casos[] = {
      {"vacío: solo Crédito", {}, {}, {"Crédito"}},
      {"recortados, sin blancos ni repetidos, luego las claves restantes en orden de bytes",
       {" Zelle", "Zelle", "", "Efectivo USD"},
       {{"Zelle", 1}, {"Otros", 2}, {"Cashea", 3}},
       {"Zelle", "Efectivo USD", "Cashea", "Otros", "Crédito"}},
      {"Crédito ya presente no se repite", {"Crédito", "  "}, {{"Crédito", 0}}, {"Crédito"}},
      {"orden de bytes: mayúsculas antes, acentos al final", {}, {{"Éxito", 1}, {"b", 1}, {"Z", 1}},
       {"Z", "b", "Éxito", "Crédito"}},
      {"una clave con blancos no se recorta", {"Zelle"}, {{"Zelle ", 1}}, {"Zelle", "Zelle ", "Crédito"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DetalleCierre d;
    d.metodos_ordenados = c.ordenados;
    d.ventas_por_metodo = c.ventas;
    EXPECT_EQ(obtenerListaMetodosOrdenada(d), c.esperado);
  }
}

// The dump is compared as text, so the order of the members counts as well as their values.
// Doubles that hold whole numbers keep a decimal (8.0), while the counts do not.
TEST(DetalleCierre, JsonIdaYVuelta) {
  DetalleCierre d;
  d.ventas_brutas = 125.1;
  d.total_reembolsos = 8;
  d.total_descuentos = 2.5;
  d.total_credito = 50;
  d.venta_neta = 117.1;
  d.cantidad_ventas = 12;
  d.cantidad_devoluciones = 1;
  d.cantidad_descuentos = 2;
  d.cantidad_creditos = 1;
  d.numero_informe = 4;
  d.primer_documento = "a1";
  d.ultimo_documento = "b2";
  d.tasa_bcv = 36.55;
  d.metodos_ordenados = {"Zelle", "Efectivo USD", "Crédito"};
  // Given with Zelle first but dumped with "Crédito" first, since a std::map sorts its keys. The
  // method list just above is a vector and keeps its order.
  d.por_metodo = {{"Zelle", 10}, {"Efectivo USD", 0.1}, {"Crédito", 50}};
  d.ventas_por_metodo = d.por_metodo;
  const auto texto = aJsonOrdenado(d).dump();
  EXPECT_EQ(texto,
            R"({"ventas_brutas":125.1,"total_reembolsos":8.0,"total_descuentos":2.5,"total_credito":50.0,)"
            R"("venta_neta":117.1,"cantidad_ventas":12,"cantidad_devoluciones":1,"cantidad_descuentos":2,)"
            R"("cantidad_creditos":1,"numero_informe":4,"primer_documento":"a1","ultimo_documento":"b2",)"
            R"("tasa_bcv":36.55,"metodos_ordenados":["Zelle","Efectivo USD","Crédito"],)"
            R"("por_metodo":{"Crédito":50.0,"Efectivo USD":0.1,"Zelle":10.0},)"
            R"("ventas_por_metodo":{"Crédito":50.0,"Efectivo USD":0.1,"Zelle":10.0},"reembolsos_por_metodo":{}})");
  // The plain json type sorts members by name, so an equal second dump shows that the order comes
  // from aJsonOrdenado and not from the text read.
  const auto vuelta = json::parse(texto).get<DetalleCierre>();
  EXPECT_EQ(aJsonOrdenado(vuelta).dump(), texto);

  const auto vacio = aJsonOrdenado(DetalleCierre{});
  // An empty summary still writes its 17 members, with empty containers as [] and {} rather than
  // null.
  EXPECT_EQ(vacio.size(), 17u);
  EXPECT_EQ(vacio["metodos_ordenados"].dump(), "[]");
  EXPECT_EQ(vacio["reembolsos_por_metodo"].dump(), "{}");
}

// Absent and null members both leave the default, and an integer such as 84 is accepted for a
// double.
TEST(DetalleCierre, MiembrosAusentesONulos) {
  const auto d = json::parse(R"({"venta_neta":84,"metodos_ordenados":null,"ventas_por_metodo":{"Zelle":1.5}})")
                     .get<DetalleCierre>();
  EXPECT_EQ(d.venta_neta, 84);
  EXPECT_EQ(d.ventas_brutas, 0);
  EXPECT_EQ(d.numero_informe, 0);
  EXPECT_EQ(d.primer_documento, "");
  EXPECT_TRUE(d.metodos_ordenados.empty());
  EXPECT_TRUE(d.por_metodo.empty());
  EXPECT_EQ(d.ventas_por_metodo, (std::map<std::string, double>{{"Zelle", 1.5}}));
  // An array where an object belongs gives an empty summary instead of throwing.
  EXPECT_EQ(aJsonOrdenado(json::parse("[]").get<DetalleCierre>()).dump(), aJsonOrdenado(DetalleCierre{}).dump());
}

}  // namespace
}  // namespace tarvo
