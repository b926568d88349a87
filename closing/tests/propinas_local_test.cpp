// This till's tipped sales: which orders count, the record each becomes,
// and the report through the page's operation.
#include <gtest/gtest.h>

#include <set>

#include "closing/propinas/fuentes.h"
#include "closing/tests/propinas_entorno.h"

namespace tarvo::closing {
namespace {

using pruebas::PedidoPropina;

class PropinasLocal : public pruebas::EntornoPropinas {
 protected:
  // The set drops order and repeats, so tests using it check which sales come back and not their
  // sequence. A failed read records a failure and gives an empty set.
  std::set<std::string> ids(const std::string& desde, const std::string& hasta) {
    auto r = obtenerPropinasLocalSQLite(app, desde, hasta, "u1", "Marta", 40);
    EXPECT_TRUE(r) << r.error().mensaje;
    std::set<std::string> s;
    if (r)
      for (const auto& f : *r) s.insert(f.id);
    return s;
  }

  // The pointer looks into the caller's vector and lasts no longer than it. Null comes with a
  // recorded failure, so callers assert on it before reading.
  const PropinaFacturaItem* buscar(const std::vector<PropinaFacturaItem>& v, const std::string& id) {
    for (const auto& f : v)
      if (f.id == id) return &f;
    ADD_FAILURE() << id << " no está";
    return nullptr;
  }
};

// Days are those of the till's zone, four hours behind UTC. 03:30Z on 2 March is 23:30 on 1 March
// and counts, while 03:30Z on 1 March is still 28 February and does not. A closing date that
// cannot be read as an instant but begins with the wanted day counts too.
TEST_F(PropinasLocal, QuePedidosCuentan) {
  struct Caso {
    PedidoPropina p;
    bool cuenta;
  } casos[] = {
      {{.id = "normal"}, true},
      {{.id = "mesa-abierta", .estado = "abierto"}, false},
      {{.id = "mesa-pagada", .estado = "abierto", .estado_mesa = "PAGADA_EN_MESA", .usuario = "sin-nombre",
        .mesero = " Luis "},
       true},
      {{.id = "de-sistema", .usuario = "sistema"}, false},
      {{.id = "anulado", .estado = "anulado"}, false},
      {{.id = "negativo", .total = -5}, false},
      {{.id = "sin-propina", .propina = 0}, false},
      {{.id = "reembolso", .tipo = "Reembolso"}, false},
      {{.id = "devolucion", .tipo = "DEVOLUCION"}, false},
      {{.id = "noche-del-1", .fecha_cierre = "2026-03-02T03:30:00Z"}, true},
      {{.id = "noche-del-28", .fecha_cierre = "2026-03-01T03:30:00Z"}, false},
      {{.id = "ilegible", .fecha_cierre = "2026-03-01 a mediodía"}, true},
      {{.id = "sin-cierre", .fecha_cierre = std::nullopt}, false},  // its creation, 1 January
      {{.id = "otro-mes", .fecha_cierre = "2026-04-01T12:00:00-04:00"}, false},
  };
  for (const auto& c : casos) pedido(c.p);
  // The expected set comes from the flags of the table, so a new case needs no other edit for the
  // one-day query.
  std::set<std::string> esperados;
  for (const auto& c : casos)
    if (c.cuenta) esperados.insert(c.p.id);
  EXPECT_EQ(ids("2026-03-01", "2026-03-01"), esperados);

  // Either date empty: no limit at all.
  esperados.insert({"noche-del-28", "sin-cierre", "otro-mes"});
  // Orders refused for their state, type, user, total or tip stay out even without dates; the
  // three added ones were out for their day alone.
  EXPECT_EQ(ids("2026-03-01", ""), esperados);
  EXPECT_EQ(ids("", "2026-03-01"), esperados);
}

TEST_F(PropinasLocal, ElRegistroDeCadaPedido) {
  // Longer than eight characters, so the document number is its first eight in capitals. The
  // eight-character id below stays as written.
  const std::string largo = "0a1b2c3d-aaaa-bbbb-cccc-000000000001";
  // A stored rate of 1 is treated like a missing one: the record carries the 40 passed in.
  pedido({.id = largo, .propina = 2.345, .tasa = 1, .nombre = " Ana "});
  pedido({.id = "abcd1234", .tasa = std::nullopt, .tipo = "mesa", .mesero = "Luis"});
  pedido({.id = "mesa-pagada", .estado = "abierto", .estado_mesa = "PAGADA_EN_MESA", .usuario = "sin-nombre",
          .mesero = " Luis "});
  pedido({.id = "en-blanco", .fecha_cierre = "2026-03-01T09:00:00-04:00"});
  // Cash is 4 of 10 paid, so its part of the 2.345 tip is 0.938, which rounds to 0.94.
  pago(largo, "Efectivo USD", 4);
  pago(largo, "Pago Móvil", 6);
  // A payment whose method is blank is dropped from the record, so this sale ends up with no
  // payments.
  pago("en-blanco", "   ", 10);

  // The active user has an id but no name here, so the match on es_mi_usuario below comes from the
  // id.
  auto r = obtenerPropinasLocalSQLite(app, "", "", "u1", "", 40);
  ASSERT_TRUE(r) << r.error().mensaje;
  ASSERT_EQ(r->size(), 4u);
  EXPECT_EQ(r->back().id, "en-blanco");  // newest first: 09:00 is the earliest

  const auto* l = buscar(*r, largo);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->numero_documento, "0A1B2C3D");
  EXPECT_EQ(l->nombre_eventual, "Ana");
  EXPECT_EQ(l->cajero, "Marta");
  EXPECT_DOUBLE_EQ(l->propina, 2.35);
  EXPECT_DOUBLE_EQ(l->tasa_bcv, 40);
  EXPECT_DOUBLE_EQ(l->propina_bs, 93.8);  // 2.345 × 40, not 2.35 × 40
  ASSERT_EQ(l->pagos.size(), 2u);
  // Local payments store no rate of their own in this fixture; they take the one settled for the
  // sale.
  EXPECT_DOUBLE_EQ(l->pagos[1].tasa_cambio, 40);
  EXPECT_DOUBLE_EQ(l->propina_efectivo_usd, 0.94);
  EXPECT_TRUE(l->es_mi_usuario);
  EXPECT_TRUE(l->es_local);
  // Despite its name the field holds the closing time; the row's creation date is 1 January.
  EXPECT_EQ(l->fecha_creacion, "2026-03-01T12:00:00-04:00");

  const auto* c = buscar(*r, "abcd1234");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->numero_documento, "abcd1234");
  EXPECT_DOUBLE_EQ(c->tasa_bcv, 40);
  // The order's own type is kept, while its blank customer name becomes "Venta Rápida" whatever
  // that type is.
  EXPECT_EQ(c->tipo_documento, "mesa");
  EXPECT_EQ(c->nombre_eventual, "Venta Rápida");
  EXPECT_EQ(c->cajero, "Marta");  // a named user wins over the waiter

  const auto* m = buscar(*r, "mesa-pagada");
  ASSERT_TRUE(m);
  // The user's name is blank, so the waiter's trimmed name stands in, with a prefix that marks it
  // as a waiter.
  EXPECT_EQ(m->cajero, "Mesero: Luis");
  EXPECT_EQ(m->mesero_nombre, "Luis");
  EXPECT_FALSE(m->es_mi_usuario);

  const auto* b = buscar(*r, "en-blanco");
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->pagos.empty());
  EXPECT_TRUE(b->metodos_pago.empty());
  // With no usable payment the whole tip, 1 by default, goes to the digital side.
  EXPECT_DOUBLE_EQ(b->propina_digital_usd, 1);
}

TEST_F(PropinasLocal, LaOperacionDeLaPagina) {
  // No rate on the order, so the report must show the effective one from the settings.
  pedido({.id = "p1", .tasa = std::nullopt});
  // The blanks around the id must be trimmed, or neither the reported id nor the name looked up
  // for it would match.
  app.fijarCurrentUserID(" u1 ");
  struct Caso {
    const char* nombre;
    puente::Json args;
    std::string modo, origen, advertencia;
  } casos[] = {
      {"local", {"local", "", ""}, "local", "local", ""},
      {"cualquier otro texto", {"todas", "2026-03-01", "2026-03-01"}, "local", "local", ""},
      // "sede-default" is no cloud link: this till's sales, with the warning.
      {"SEDE con blancos", {"  SEDE ", "", ""}, "sede", "local_fallback", kAdvertenciaRespaldoLocal},
  };
  // Set before the loop, it also holds for the local cases, which shows that a local report does
  // not depend on the cloud link.
  ajuste("sede_id", "sede-default");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = llamar("ObtenerPropinasCaja", c.args);
    ASSERT_TRUE(r) << r.error().mensaje;
    EXPECT_EQ((*r)["modo"], c.modo);
    EXPECT_EQ((*r)["origen"], c.origen);
    EXPECT_EQ((*r)["advertencia"], c.advertencia);
    EXPECT_EQ((*r)["usuario_activo_id"], "u1");
    EXPECT_EQ((*r)["usuario_activo_nombre"], "Marta");
    EXPECT_EQ((*r)["cantidad_facturas"], 1);
    EXPECT_EQ((*r)["facturas"][0]["tasa_bcv"], 40.0);
  }
  // Rate 0 + 0: the effective rate is 1.
  ajuste("tasa_bcv_nube", 0.0);
  // Both parts have to be zero: with the adjustment still at 1 the sum would be 1 as well and the
  // fallback would go untested.
  ajuste("puntos_ajuste", 0.0);
  auto r = llamar("ObtenerPropinasCaja", {"local", "", ""});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["facturas"][0]["tasa_bcv"], 1.0);
}

// Dates must be real calendar days with padded zeros, so "2026-02-30" fails although its form is
// right. The mode is lenient: a missing or unknown one gives the local report, but a number in its
// place is an argument error.
TEST_F(PropinasLocal, EntradasHostilesDanSuErrorONada) {
  pedido({.id = "p1"});
  const std::string enorme(10000, '9');
  struct Caso {
    const char* nombre;
    puente::Json args;
    std::string error;  // "" when the report comes back
  } casos[] = {
      {"sin argumentos", puente::Json::array(), ""},
      {"fecha sin ceros", {"local", "2026-3-1", "2026-03-01"}, "fecha inválida «2026-3-1»"},
      {"fecha imposible", {"local", "2026-02-30", "2026-03-01"}, "fecha inválida «2026-02-30»"},
      {"comillas", {"local", "2026-03-01", "2026-03-01' OR 1=1 --"}, "fecha inválida «2026-03-01' OR 1=1 --»"},
      {"10.000 caracteres", {"local", enorme, ""}, "fecha inválida «999"},
      {"número por texto", {1, "", ""}, "argumentos inválidos para ObtenerPropinasCaja: el argumento 1 debe ser un texto"},
      {"modo enorme", {enorme, "", ""}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = llamar("ObtenerPropinasCaja", c.args);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().mensaje;
      EXPECT_EQ((*r)["cantidad_facturas"], 1);
    } else {
      ASSERT_FALSE(r);
      // The error quotes the whole date, so the search is for a piece of it and the printed text
      // is cut to keep a 10,000-character value out of the log.
      EXPECT_NE(r.error().mensaje.find(c.error), std::string::npos) << r.error().mensaje.substr(0, 200);
    }
  }
  // The quoted date reached no statement that changed the table; the one order is still there.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 1);
}

// Renaming the table makes the query itself fail. The operation has to return that error, since a
// report with zero sales would look like a day without tips.
TEST_F(PropinasLocal, UnaLecturaFallidaEsElErrorDeLaOperacion) {
  sql("DROP TABLE Pagos_Pedido");
  sql("ALTER TABLE Pedidos RENAME TO Pedidos_viejos");
  auto r = llamar("ObtenerPropinasCaja", {"local", "", ""});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().mensaje.starts_with("error consultando propinas locales: ")) << r.error().mensaje;
}

}  // namespace
}  // namespace tarvo::closing
