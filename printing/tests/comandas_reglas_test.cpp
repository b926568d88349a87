// The rules both kitchen-ticket forms share: the table and waiter texts,
// the delivery amount and its QR text, the round codes and the size rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "printing/comandas/comanda.h"
#include "printing/comandas/item_coordinacion.h"
#include "printing/comandas/textos_comanda.h"
#include "printing/estaciones/estacion_impresion.h"

namespace tarvo {
namespace {

using nlohmann::json;

// Each row is raw table text and the text the ticket should show. Placeholder phrases are cut
// first and the leftover edges trimmed after: "Mesa 4 - sin asignar" loses the phrase, leaving
// "Mesa 4 - ", whose dash and blanks go too. A text that is only a generic word such as "orden" or
// "cliente", with or without a "#" number, ends up empty. In "Mesa Sin Asignar 7" the word "Mesa"
// goes with the phrase, so only "7" stays.
TEST(ComandaTextos, NombreDeMesa) {
  struct {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"Mesa: Sin asignar", ""},
      {"sin mesa", ""},
      {"Mesa", ""},
      {"Cliente Directo", ""},
      {"cliente", ""},
      {"orden", ""},
      {"Orden #12", ""},
      {"orden#5", ""},
      {"   ", ""},
      {"Mesa 4 - sin asignar", "Mesa 4"},
      {"  Terraza 2  ", "Terraza 2"},
      {"MESA: SIN ASIGNAR", ""},
      // Removals are exact and case-sensitive: "SIN asignar" is none of them.
      {"Barra SIN asignar", "Barra SIN asignar"},
      {"sin_asignar / Barra |", "Barra"},
      // Only "-", ":", "/", "|" and blanks are trimmed, then it is empty.
      {"- : / sin asignar / - :", ""},
      {"Mesa Sin Asignar 7", "7"},
      {"Patio Café sin mesa", "Patio Café"},
      // Lower-casing is Unicode: "ÓRDEN" is not "orden", so it stays.
      {"ÓRDEN #3", "ÓRDEN #3"},
      {"CLIENTE DIRECTO", ""},
      {"Terraza Ñandú", "Terraza Ñandú"},
  };
  // The input is streamed because every row fails on this same line; it tells which one did.
  for (const auto& c : casos) EXPECT_EQ(limpiarNombreMesaComanda(c.entrada), c.esperado) << c.entrada;
}

// The placeholders match the whole trimmed text in any case, not a part of it: "CAJERO" becomes
// the till wording, but "Cajera Luisa" is a real name and stays. Real names are trimmed and
// upper-cased with their accents, so "é" and "ñ" must change as well as the plain letters.
TEST(ComandaTextos, Mesero) {
  struct {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"", "PEDIDO EN CAJA"},
      {"  ", "PEDIDO EN CAJA"},
      {"mesero", "PEDIDO EN CAJA"},
      {"Caja", "PEDIDO EN CAJA"},
      {"CAJERO", "PEDIDO EN CAJA"},
      {"Sin vendedor", "PEDIDO EN CAJA"},
      {"(sin mesero)", "PEDIDO EN CAJA"},
      {"SIN_ASIGNAR", "PEDIDO EN CAJA"},
      {"ana", "ANA"},
      {" José Peña ", "JOSÉ PEÑA"},
      {"Cajera Luisa", "CAJERA LUISA"},
  };
  for (const auto& c : casos) EXPECT_EQ(formatearMeseroComanda(c.entrada), c.esperado) << c.entrada;
}

// Builds a cart line with only the fields these tests need; the others keep the defaults of
// ItemCarrito. Without a category, only the name can mark the line as delivery.
pos::ItemCarrito linea(std::string nombre, double cantidad, double precio, std::string categoria = "") {
  pos::ItemCarrito i;
  i.nombre = std::move(nombre);
  i.cantidad = cantidad;
  i.precio_unitario = precio;
  i.categoria_nombre = std::move(categoria);
  return i;
}

// A positive unit price is the amount. Otherwise the first positive number in the name is the unit
// price, times the quantity: "Envio $1.75" by 3 gives 5.25. In "Delivery -2 $0 +1.5 9" the -2 and
// the 0 are passed over, 1.5 is taken and the 9 ignored, so 2 units give 3.00. Ordinary items such
// as the burger never add to it.
TEST(ComandaDelivery, MontoYTextoDelQr) {
  struct {
    const char* caso;
    std::vector<pos::ItemCarrito> items;
    std::vector<ItemCoordinacion> coordinacion;
    const char* qr;
  } casos[] = {
      {"con precio", {linea("Hamburguesa", 2, 8), linea("Delivery", 1, 3.5)}, {}, "7F3A|3.50"},
      {"importe en el nombre", {linea("Envio $1.75", 3, 0)}, {}, "7F3A|5.25"},
      {"acento y mayúsculas", {linea("ENVÍO $2", 2, 0)}, {}, "7F3A|4.00"},
      {"categoría", {linea("Moto zona 2", 1, 2.25, "Despacho")}, {}, "7F3A|2.25"},
      {"en la coordinación", {linea("Pizza", 1, 10)}, {{linea("Flete", 1, 1.5), "Barra"}}, "7F3A|1.50"},
      {"inf", {linea("Delivery inf", 1, 0)}, {}, "7F3A"},
      {"nan", {linea("Delivery nan", 1, 0)}, {}, "7F3A"},
      {"exponente", {linea("Delivery 1e3", 1, 0)}, {}, "7F3A"},
      {"hexadecimal", {linea("Delivery 0x10", 1, 0)}, {}, "7F3A"},
      {"negativo", {linea("Delivery -2", 1, 0)}, {}, "7F3A"},
      {"dos puntos", {linea("Delivery 1.2.3", 1, 0)}, {}, "7F3A"},
      {"la primera palabra positiva", {linea("Delivery -2 $0 +1.5 9", 2, 0)}, {}, "7F3A|3.00"},
      {"sin delivery", {linea("Tequeños", 3, 6)}, {}, "7F3A"},
      {"precio negativo lee el nombre", {linea("Transporte 4", 1, -1)}, {}, "7F3A|4.00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // The two functions are checked as a chain. With no usable amount the QR text is the order
    // code alone, without the "|" separator. Both item lists are searched, so a delivery line
    // found only in the coordination list still counts.
    EXPECT_EQ(textoQrComanda("7F3A", montoDelivery(c.items, c.coordinacion)), c.qr);
  }
}

// The whole text must be a number: an optional sign, digits and at most one point, with at least
// one digit on either side of it.
TEST(ComandaDelivery, LectorDecimalEstricto) {
  for (const char* si : {"2", "-2", "+3.5", ".5", "5.", "007"}) EXPECT_TRUE(leerDecimalEstricto(si)) << si;
  // The C library's strtod would take "1e3", "0x10", "inf" and "nan", and would read "1,5" or "2$"
  // up to the odd character. Refusing them keeps a word in an item name from turning into an
  // amount.
  for (const char* no : {"", "+", ".", "-.", "1e3", "0x10", "inf", "nan", "1.2.3", "1,5", "2$", " 2"})
    EXPECT_FALSE(leerDecimalEstricto(no)) << no;
  EXPECT_EQ(*leerDecimalEstricto("+3.5"), 3.5);
}

// Codes above zero are the round itself and 0 reads as round 1. -1 is a reprint and -2 a plain
// copy; from there down the code is a copy of round -codigo - 2, so -5 is round 3 and -6 is round
// 4. Only the negative codes have a banner.
TEST(ComandaRonda, CodigosDeRonda) {
  struct {
    int64_t codigo;
    const char* banner;
    const char* etiqueta;
  } casos[] = {
      {4, "", "[Ronda 4]"},
      {0, "", "[Ronda 1]"},
      {-1, "*** REIMPRESIÓN ***", "[Reimpresión]"},
      {-2, "*** COPIA ***", "[Copia]"},
      {-5, "-- RONDA 3 (COPIA) --", "[Ronda 3 - Copia]"},
      {-6, "-- RONDA 4 (COPIA) --", "[Ronda 4 - Copia]"},
      {INT64_MIN, "-- RONDA 9223372036854775806 (COPIA) --", "[Ronda 9223372036854775806 - Copia]"},
  };
  for (const auto& c : casos) {
    // INT64_MIN is in the table because it cannot be negated in an int64_t. Adding 2 before
    // changing the sign fits and gives 9223372036854775806.
    const auto r = rondaComanda(c.codigo);
    EXPECT_EQ(r.banner, c.banner) << c.codigo;
    EXPECT_EQ(r.etiqueta, c.etiqueta) << c.codigo;
  }
}

TEST(ComandaTextos, OrdenYPersonal) {
  EXPECT_EQ(numeroOrden("7f3a-b2"), "7F3A");
  EXPECT_EQ(numeroOrden("abc"), "ABC");
  EXPECT_EQ(numeroOrden(""), "");
  // Blanks around the business type are ignored, and a type that is not the restaurant one falls
  // back to "Vendedor".
  EXPECT_EQ(etiquetaPersonal(" Restaurante "), "Mesero");
  EXPECT_EQ(etiquetaPersonal("general"), "Vendedor");
  EXPECT_EQ(etiquetaPersonal(""), "Vendedor");
  // The comment is split at line breaks, each part is trimmed and blank parts are dropped, so the
  // double break adds no empty line to the ticket.
  EXPECT_EQ(partesComentario("sin sal\n\n  poco picante  \n"), (std::vector<std::string>{"sin sal", "poco picante"}));
}

TEST(ComandaRegistros, CoordinacionYEstacionEnJson) {
  ItemCoordinacion c{linea("Mojito", 2, 5), "Barra"};
  const json j = c;
  EXPECT_EQ(j["AreaEtiqueta"], "Barra");
  EXPECT_EQ(j["Item"]["nombre"], "Mojito");
  EXPECT_EQ(j.get<ItemCoordinacion>(), c);
  // A null "Item" and an absent "AreaEtiqueta" both read as defaults; only a value of the wrong
  // type is an error, even one nested inside the item.
  EXPECT_EQ(json::parse(R"({"Item":null})").get<ItemCoordinacion>(), ItemCoordinacion{});
  EXPECT_THROW(json::parse(R"({"Item":{"cantidad":"dos"}})").get<ItemCoordinacion>(), puente::DatoInvalido);
  EXPECT_THROW(json::parse(R"([1])").get<ItemCoordinacion>(), puente::DatoInvalido);

  EstacionImpresion e;
  e.ID = "est_cocina";
  e.Nombre = "Cocina";
  // nlohmann::json sorts its keys, so the dump is alphabetical whatever the order of the fields.
  // It pins the defaults of a new station, and "categorias_ids" is left out while the list is
  // empty.
  EXPECT_EQ(
      json(e).dump(),
      R"({"activa":true,"copias":1,"es_principal":false,"id":"est_cocina","impresora":"","nombre":"Cocina","papel":"80mm","tamano_fuente":100,"tipo_impresora":"windows"})");
  e.CategoriasIDs = {"c1"};
  EXPECT_EQ(json(e)["categorias_ids"], json({"c1"}));
}

}  // namespace
}  // namespace tarvo
