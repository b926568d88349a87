// The live row of an open account and its post.
#include <gtest/gtest.h>

#include <thread>

#include "waiter/cuentas_vivo/espejo.h"
#include "waiter/cuentas_vivo/fila_cuenta.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {
namespace {

using waiter::PedidoVivo;

class Espejo : public EntornoVivo {
 protected:
  // The row the stand-in was sent, with the build time set aside.
  OJson filaEnviada(std::size_t i = 0) {
    auto posts = peticiones("POST", "pos_cuentas_abiertas");
    // A null value when fewer rows were sent, so a test can report the missing post instead of
    // reading past the end.
    if (posts.size() <= i) return nullptr;
    OJson j = OJson::parse(posts[i].cuerpo);
    // Checked before it is overwritten, or a row without its build time would go unnoticed.
    EXPECT_FALSE(j.value("actualizado_en", "").empty());
    j["actualizado_en"] = "<ahora>";
    return j;
  }
};

// The arepas come to 2 × 3 − 7 = −1 and are held at 0; the juice is 5 × 38.5 = 192.5 bolívares.
// The payment stored as 14:20Z appears as 10:20 at −04:00, and the account's tip of 1.5 goes on
// the later payment alone, so that adding up the entries does not count it twice.
constexpr const char* kFilaDosLineas = R"({
  "id": "cta-1", "empresa_id": "emp-1", "sede_id": "S1", "numero_documento": "5", "nombre_cuenta": "Mesa 5",
  "total": 5, "pago_repartidor": 0, "fecha_apertura": "2026-03-05T10:00:00-04:00", "actualizado_en": "<ahora>",
  "detalles": [
    {"producto_id": "A", "producto": "Arepa doble", "nombre": "Arepa doble", "cantidad": 2, "precio_unitario": 3,
     "descuento": 7, "total": 0, "total_bs": 0, "tasa_efectiva": 38.5, "comentario": "sin sal",
     "mesero_nombre": "Luis", "cliente_cedula": "", "cliente_telefono": "", "mesa_id": "5"},
    {"producto_id": "B", "producto": "Jugo", "nombre": "Jugo", "cantidad": 1, "precio_unitario": 5,
     "descuento": 0, "total": 5, "total_bs": 192.5, "tasa_efectiva": 38.5, "comentario": "",
     "mesero_nombre": "Luis", "cliente_cedula": "", "cliente_telefono": "", "mesa_id": "5"},
    {"tipo": "meta_pago", "metodo": "Zelle", "monto": 2, "monto_usd": 2, "moneda": "USD", "referencia": "R-p1",
     "cuenta_receptora_alias": "", "comprobante_url": "", "validado_banco": true, "datos_coinciden": true,
     "propina": 0, "hora": "2026-03-05T10:05:00-04:00", "mesero": "Luis"},
    {"tipo": "meta_pago", "metodo": "Efectivo", "monto": 1, "monto_usd": 1, "moneda": "USD", "referencia": "R-p2",
     "cuenta_receptora_alias": "", "comprobante_url": "", "validado_banco": true, "datos_coinciden": true,
     "propina": 1.5, "hora": "2026-03-05T10:20:00-04:00", "mesero": "Luis"}
  ],
  "estado_mesa": "ABIERTA", "total_pagado": 3, "saldo_pendiente": 2
})";

TEST_F(Espejo, LaFilaDeUnaCuentaConLineasYPagos) {
  pedido({.id = "cta-1", .mesa = "5", .total = 5});
  sql("UPDATE Pedidos SET propina = 1.5, total_pagado = 3, saldo_pendiente = 2 WHERE id = 'cta-1'");
  linea("cta-1", "A", "Arepa doble", 2, 3, 7, "sin sal");
  // Stored without a name; the row is expected to show "Jugo" all the same.
  linea("cta-1", "B", "", 1, 5);
  // Stored newest first: the entries go by payment time.
  pago("cta-1", "p2", "Efectivo", 1, "2026-03-05T14:20:00Z");
  pago("cta-1", "p1", "Zelle", 2, "2026-03-05T10:05:00-04:00");
  // An older copy waiting to be sent: once the post succeeds it is out of date and has to go.
  copiaEncolada("cta-1");

  waiter::sincronizarCuentaAbiertaEnVivo(app, "cta-1");

  // Compared as text, so the order of the fields counts too, and a failure shows both rows line by
  // line.
  EXPECT_EQ(filaEnviada().dump(2), OJson::parse(kFilaDosLineas).dump(2));
  ASSERT_EQ(idsEnNube(), std::vector<std::string>{"cta-1"});
  EXPECT_EQ(copiasPendientes("cta-1"), 0);
  auto post = peticiones("POST", "pos_cuentas_abiertas").at(0);
  // merge-duplicates turns the POST into an upsert, so sending an open account again updates its
  // row instead of failing on the key.
  EXPECT_EQ(post.cabecera("Prefer"), "resolution=merge-duplicates,return=minimal");
  EXPECT_EQ(post.cabecera("Authorization"), "Bearer " + sesion.access_token);
  EXPECT_TRUE(peticiones("POST", "delivery_asignaciones_preventivas").empty());
}

// With no lines, the effective rate has no entry to travel in, so a "meta" entry carries it ahead
// of the payments. A payment without a method becomes "Pago Móvil", and one without a time keeps
// it empty.
TEST_F(Espejo, SinLineasVaLaEntradaMetaYLuegoLosPagos) {
  pedido({.id = "cta-2", .nombre = "Ana", .fecha = "", .total = 0});
  pago("cta-2", "p1", "", 4, "");
  waiter::sincronizarCuentaAbiertaEnVivo(app, "cta-2");
  OJson f = filaEnviada();
  ASSERT_FALSE(f.is_null());
  EXPECT_EQ(f["detalles"].dump(), OJson::parse(R"([{"tipo": "meta", "tasa_efectiva": 38.5},
    {"tipo": "meta_pago", "metodo": "Pago Móvil", "monto": 4, "monto_usd": 4, "moneda": "USD", "referencia": "R-p1",
     "cuenta_receptora_alias": "", "comprobante_url": "", "validado_banco": true, "datos_coinciden": true,
     "propina": 0, "hora": "", "mesero": "Luis"}])")
                                      .dump());
  // No creation time: opened now.
  EXPECT_FALSE(f.value("fecha_apertura", "").empty());
  // 4 paid on a total of 0 is not expected to show as −4.
  EXPECT_EQ(f["saldo_pendiente"], 0);
}

// 0.0125 × 10 = 0.125, a tie between two cents. It must give 0.13, where rounding halves to even
// would give 0.12.
TEST(FilaCuentaVivo, LosBolivaresSeRedondeanLejosDelCero) {
  waiter::CuentaVivo c;
  c.tasa = 10;
  c.lineas.push_back({"X", "Chicle", "", 1, 0.0125, 0});
  EXPECT_EQ(waiter::filaCuentaVivo(c)["detalles"][0]["total_bs"], 0.13);
}

// The points are added to the rate: 36.5 + 2 = 38.5. With −40 the sum would be −3.5, so the plain
// rate is kept, and with no rate at all the result is 1, which still works as a factor.
TEST(FilaCuentaVivo, LaTasaEfectiva) {
  struct Caso {
    double tasa, puntos, esperada;
  };
  for (const auto& c : {Caso{36.5, 2, 38.5}, Caso{36.5, -40, 36.5}, Caso{0, 0, 1}})
    EXPECT_EQ(waiter::tasaEfectivaVivo(c.tasa, c.puntos), c.esperada) << c.tasa << " / " << c.puntos;
}

TEST(FilaCuentaVivo, DocumentoYNombreDeLaCuenta) {
  struct Caso {
    std::string mesa, nombre, id, documento, cuenta;
  };
  // The trimmed table is the document number; without one it is the first 8 characters of the id,
  // and a shorter id such as "corto" gives none. The account's own name wins over "Mesa" or
  // "Orden" plus that number.
  const Caso casos[] = {
      {"5", "", "cualquiera", "5", "Mesa 5"},
      {"", "", "f4c1a2b3-0000-4000-8000-00000000abcd", "f4c1a2b3", "Orden f4c1a2b3"},
      {" Terraza ", "Ana", "cualquiera", "Terraza", "Ana"},
      // Characters, not bytes.
      {"", "", "ñandú-1234", "ñandú-12", "Orden ñandú-12"},
      {"", "", "corto", "", "Orden "},
  };
  for (const auto& c : casos) {
    PedidoVivo p;
    p.mesa_identificador = c.mesa;
    p.nombre_eventual = c.nombre;
    p.id = c.id;
    // The number comes first because the name may be built from it.
    const std::string doc = waiter::numeroDocumentoVivo(p);
    EXPECT_EQ(doc, c.documento) << c.id;
    EXPECT_EQ(waiter::nombreCuentaVivo(p, doc), c.cuenta) << c.id;
  }
}

// The line's price is the fee; if it is 0, the first number in the name is used, so "Envío $2.50"
// gives 2.5 and "Flete 2 4" gives 2. With no number the fee is 0 and no assignment is posted.
TEST_F(Espejo, LaTarifaDeDeliveryYSuAsignacion) {
  struct Caso {
    std::string nombre;
    double precio, tarifa;
    bool asignacion;
  };
  const Caso casos[] = {
      {"Delivery Norte", 3, 3, true},
      {"Envío $2.50", 0, 2.5, true},
      {"Transporte", 0, 0, false},
      {"Flete 2 4", 0, 2, true},  // one word per entry
  };
  int n = 0;
  for (const auto& c : casos) {
    // filaEnviada() reads the first post, which must be the one of this case.
    nube.limpiarSolicitudes();
    const std::string id = "PED-AB" + std::to_string(++n) + "-XYZ";
    pedido({.id = id, .mesa = "7", .total = 9});
    linea(id, "D", c.nombre, 1, c.precio);
    waiter::sincronizarCuentaAbiertaEnVivo(app, id);
    EXPECT_EQ(filaEnviada()["pago_repartidor"], c.tarifa) << c.nombre;
    auto asig = peticiones("POST", "delivery_asignaciones_preventivas");
    ASSERT_EQ(asig.size(), c.asignacion ? 1u : 0u) << c.nombre;
    if (!c.asignacion) continue;
    OJson a = OJson::parse(asig[0].cuerpo);
    // First 8 characters of the id in lower case: "PED-AB1-XYZ" becomes "ped-ab1-". The assignment
    // uses it as document number too, not the table. This holds while n has one digit.
    const std::string corto = "ped-ab" + std::to_string(n) + "-";
    EXPECT_EQ(a, (OJson{{"id_pos", corto},
                               {"numero_documento", corto},
                               {"empresa_id", "emp-1"},
                               {"sede_id", "S1"},
                               {"cliente_nombre", "Mesa 7"},
                               {"total", 9},
                               {"pago_repartidor", c.tarifa},
                               {"estado_delivery", "PENDIENTE"}}));
  }
}

// The account is read again as an open one when it is mirrored; one already paid is not found,
// which is logged, and no request leaves.
TEST_F(Espejo, UnaCuentaQueYaNoEstaAbiertaNoSeEnvia) {
  pedido({.id = "cta-3", .estado = "cobrado", .mesa = "2"});
  testing::internal::CaptureStderr();
  waiter::sincronizarCuentaAbiertaEnVivo(app, "cta-3");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[MeseroSync] sincronizarCuentaAbiertaEnVivo error leyendo Pedido cta-3: "), std::string::npos)
      << log;
  EXPECT_TRUE(rutas().empty());
}

TEST_F(Espejo, UnRechazoRenuevaUnaVezOSeQuedaLaCopia) {
  struct Caso {
    const char* nombre;
    int primerEstado;  // 0: the token has expired instead
    std::size_t posts;
    int64_t copias;
  };
  // An expired token costs a second post, and after its success the queued copy is removed. A 409
  // is not retried, and the copy stays as the only way the account can still reach the cloud.
  const Caso casos[] = {
      {"401 y renovación", 0, 2, 0},
      {"409", 409, 1, 1},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string id = "cta-r" + std::to_string(++n);
    pedido({.id = id, .mesa = std::to_string(20 + n)});
    copiaEncolada(id);
    nube.limpiarSolicitudes();
    // Expiring the token tests the whole path: the refusal comes from the token itself and ends
    // only with a real renewal.
    if (c.primerEstado == 0)
      nube.expirarTokens();
    else
      nube.fallar("POST", "/rest/v1/pos_cuentas_abiertas", {.estado = c.primerEstado, .cuerpo = "{}", .veces = 1});
    waiter::sincronizarCuentaAbiertaEnVivo(app, id);
    EXPECT_EQ(peticiones("POST", "pos_cuentas_abiertas").size(), c.posts) << c.nombre;
    EXPECT_EQ(copiasPendientes(id), c.copias) << c.nombre;
  }
}

// An id holding "_" is no pattern: each account keeps the other's copies.
TEST_F(Espejo, SoloSeBorranLasCopiasDeLaPropiaCuenta) {
  // In a LIKE pattern "_" stands for any one character, so "a_1" would also match "ab1" and delete
  // its copy.
  for (const char* id : {"a_1", "ab1"}) {
    pedido({.id = id, .mesa = id});
    copiaEncolada(id);
  }
  waiter::sincronizarCuentaAbiertaEnVivo(app, "a_1");
  EXPECT_EQ(copiasPendientes("a_1"), 0);
  EXPECT_EQ(copiasPendientes("ab1"), 1);
  // The first mirror removed this copy, so it is queued again to test the other direction.
  copiaEncolada("a_1");
  waiter::sincronizarCuentaAbiertaEnVivo(app, "ab1");
  EXPECT_EQ(copiasPendientes("ab1"), 0);
  EXPECT_EQ(copiasPendientes("a_1"), 1);
}

TEST_F(Espejo, DosEspejosALaVezDejanUnaFila) {
  pedido({.id = "cta-9", .mesa = "9", .total = 5});
  linea("cta-9", "B", "", 1, 5);
  std::thread a([&] { waiter::sincronizarCuentaAbiertaEnVivo(app, "cta-9"); });
  std::thread b([&] { waiter::sincronizarCuentaAbiertaEnVivo(app, "cta-9"); });
  a.join();
  b.join();
  // Neither thread skips its post because of the other; the upsert on the id is what leaves a
  // single row.
  EXPECT_EQ(peticiones("POST", "pos_cuentas_abiertas").size(), 2u);
  EXPECT_EQ(idsEnNube(), std::vector<std::string>{"cta-9"});
}

}  // namespace
}  // namespace tarvo::pruebas
