// The order-line and payment records as the page sends them.
#include <gtest/gtest.h>

#include "platform/puente/operaciones.h"
#include "pos/registros/item_carrito.h"

namespace tarvo::pos {
namespace {

Json J(const char* texto) { return Json::parse(texto); }

// The braces fill the members by position, so this list follows the declaration order of
// ItemCarrito; swapping two neighbours of the same type would still compile. Fifteen values are
// given, none of them empty, zero or false, because the writing test below expects all fifteen
// keys and the round trip has to show that no member is dropped.
ItemCarrito itemCompleto() {
  return {"l1", "p1", "Café", 2, 1.5, 0.25, true, 3, "sin azúcar", "Bebidas", "L1", "Mayor", true, true, 1.25};
}

// Also filled by position: the three texts after the amount are the reference, the alias of the
// receiving account and the receipt URL, and then come two flags. None is empty, so each one has
// to appear when the record is written.
Pago pagoCompleto() { return {"Pago Móvil", 10, "0123", "Pago Móvil Venezuela", "https://x/c.png", true, true}; }

TEST(ItemCarrito, SeLeeConIndulgencia) {
  ItemCarrito minimo;
  minimo.producto_id = "p1";
  minimo.nombre = "Café";
  minimo.cantidad = 2;
  minimo.precio_unitario = 1.5;
  ItemCarrito ronda2 = minimo;
  ronda2.ronda = 2;
  // A custom price of zero is a price, not a missing one. This expected value is kept apart from
  // the minimal line so that the cases with null and with 0 must give different results.
  ItemCarrito custom0 = minimo;
  custom0.precio_custom = 0;
  struct Caso {
    const char* nombre;
    const char* json;
    ItemCarrito esperado;
  };
  // Each case compares the whole record, so a key that leaked into the wrong member would show. A
  // null member reads like an absent one and keeps its default, 2.0 is accepted as the integer 2,
  // and keys the record does not know are passed over without an error.
  const Caso casos[] = {
      {"objeto vacío", "{}", ItemCarrito{}},
      {"null es vacío", "null", ItemCarrito{}},
      {"mínimo", R"({"producto_id":"p1","nombre":"Café","cantidad":2,"precio_unitario":1.5})", minimo},
      {"miembros null", R"({"producto_id":"p1","nombre":"Café","cantidad":2,"precio_unitario":1.5,"id":null,
         "descuento":null,"ronda":null,"comentario":null,"es_promo":null})", minimo},
      {"ronda escrita 2.0", R"({"producto_id":"p1","nombre":"Café","cantidad":2,"precio_unitario":1.5,"ronda":2.0})",
       ronda2},
      {"precio_custom null es ausente",
       R"({"producto_id":"p1","nombre":"Café","cantidad":2,"precio_unitario":1.5,"precio_custom":null})", minimo},
      {"precio_custom 0 está presente",
       R"({"producto_id":"p1","nombre":"Café","cantidad":2,"precio_unitario":1.5,"precio_custom":0})", custom0},
      {"claves desconocidas del carrito",
       R"({"producto_id":"p1","nombre":"Café","cantidad":2,"precio_unitario":1.5,"descuento_tipo":"porcentaje",
         "lista_origen":{"id":"L"},"notas_preparacion":["x"],"grupo_similar":"g"})", minimo},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = leerItemCarrito(J(c.json));
    // Stops the test before the dereference below, which needs a value; the trace above tells
    // which case it was.
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ(*r, c.esperado);
  }
}

TEST(Pago, ElMinimoTraeTextosVaciosYBanderasFalsas) {
  auto r = leerPago(J(R"({"tipo_pago":"Efectivo USD","monto":20,"otro":1})"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (Pago{"Efectivo USD", 20, "", "", "", false, false}));
  EXPECT_EQ(*leerPago(J("{}")), Pago{});
}

TEST(Registros, UnTipoEquivocadoEsUnErrorQueNombraElCampo) {
  struct Caso {
    const char* nombre;
    // Items and payment lists give different result types, so the two lambdas below drop the value
    // and keep the error, which lets both kinds share one table.
    Resultado<void> r;
    const char* mensaje;
  };
  auto item = [](const char* j) -> Resultado<void> {
    auto r = leerItemCarrito(J(j));
    if (!r) return fallo(r.error());
    return {};
  };
  auto pagos = [](const char* j) -> Resultado<void> {
    auto r = leerPagos(J(j));
    if (!r) return fallo(r.error());
    return {};
  };
  // The readers run while this table is built, and the loop only inspects their results. Payments
  // are numbered from one in the message: the bad amount sits at index 1, so the text says "pago
  // 2".
  const Caso casos[] = {
      {"cantidad en texto", item(R"({"cantidad":"tres"})"), "el campo \"cantidad\" debe ser un número"},
      {"ronda fraccionaria", item(R"({"ronda":2.5})"), "el campo \"ronda\" debe ser un número entero"},
      {"bandera en texto", item(R"({"impreso_cocina":"si"})"), "el campo \"impreso_cocina\" debe ser verdadero o falso"},
      {"nombre numérico", item(R"({"nombre":5})"), "el campo \"nombre\" debe ser un texto"},
      {"precio_custom en texto", item(R"({"precio_custom":"1"})"), "el campo \"precio_custom\" debe ser un número"},
      {"no es un objeto", item(R"("x")"), "se esperaba un objeto JSON"},
      {"segundo pago", pagos(R"([{"monto":1},{"monto":"10"}])"), "pago 2: el campo \"monto\" debe ser un número"},
      {"lista que no es lista", pagos(R"({"monto":1})"), "se esperaba una lista"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_FALSE(c.r.has_value());
    EXPECT_EQ(c.r.error().mensaje, c.mensaje);
    EXPECT_EQ(c.r.error().tipo, TipoError::Validacion);
  }
}

TEST(Registros, UnaOperacionQueLosRecibeRespondeConElCampoSinLanzar) {
  puente::RegistroOperaciones ops;
  int llamadas = 0;
  // The parameter types decide how the bridge converts the JSON argument list: its first element
  // becomes the items and its second the payments. One of each gives 1 + 1 = 2.
  ops.agregar("Recibir", [&](const std::vector<ItemCarrito>& items, const std::vector<Pago>& pagos) {
    ++llamadas;
    return items.size() + pagos.size();
  });
  auto bien = ops.llamar("Recibir", J(R"([[{"cantidad":1}], [{"monto":2}]])"));
  ASSERT_TRUE(bien.has_value()) << bien.error().mensaje;
  EXPECT_EQ(*bien, 2);
  auto mal = ops.llamar("Recibir", J(R"([[{"cantidad":"tres"}], []])"));
  ASSERT_FALSE(mal.has_value());
  // The operation name is put before the reader's own message. The conversion fails before the
  // handler is entered, so the counter stays at 1 from the good call.
  EXPECT_EQ(mal.error().mensaje, "Recibir: el campo \"cantidad\" debe ser un número");
  EXPECT_EQ(llamadas, 1);
}

TEST(Registros, AlEscribirseSeOmitenExactamenteLosMiembrosVacios) {
  ItemCarrito minimo;
  minimo.producto_id = "p1";
  struct Caso {
    const char* nombre;
    Json j;
    std::vector<std::string> claves;
  };
  // The expected keys are in alphabetical order because the default nlohmann object iterates its
  // keys sorted. The minimal line still writes an empty name and comment and a zero price, so
  // those keys are part of every written line, while the other members are left out when empty.
  const Caso casos[] = {
      {"línea mínima", Json(minimo),
       {"cantidad", "comentario", "impreso_cocina", "nombre", "precio_unitario", "producto_id"}},
      {"línea completa", Json(itemCompleto()),
       {"cantidad", "categoria_nombre", "comentario", "descuento", "es_promo", "id", "impreso_cocina",
        "lista_manual", "lista_precio_id", "lista_precio_nombre", "nombre", "precio_custom", "precio_unitario",
        "producto_id", "ronda"}},
      {"pago mínimo", Json(Pago{}), {"monto", "tipo_pago"}},
      {"pago completo", Json(pagoCompleto()),
       {"comprobante_url", "cuenta_receptora_alias", "es_monto_manual", "monto", "referencia", "tipo_pago",
        "verificado"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<std::string> claves;
    for (const auto& [k, _] : c.j.items()) claves.push_back(k);
    EXPECT_EQ(claves, c.claves);
  }
  // Zero has to survive writing: leaving it out would read back as having no custom price.
  ItemCarrito custom0 = minimo;
  custom0.precio_custom = 0;
  EXPECT_EQ(Json(custom0).at("precio_custom"), 0);
  // Read back, nothing is lost.
  EXPECT_EQ(*leerItemCarrito(Json(itemCompleto())), itemCompleto());
  EXPECT_EQ(*leerPago(Json(pagoCompleto())), pagoCompleto());
  // In field order where the payload keeps its order.
  nlohmann::ordered_json o = itemCompleto();
  // An ordered_json keeps the order of insertion, so the first and last keys show that the writer
  // goes from the first member to the last.
  EXPECT_EQ(o.begin().key(), "id");
  EXPECT_EQ((--o.end()).key(), "precio_custom");
}

}  // namespace
}  // namespace tarvo::pos
