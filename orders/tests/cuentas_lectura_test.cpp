// The read side: the open accounts listed for the tables view, an order's
// lines as cart lines, a reprint of every line and a stored pre-bill.
#include <gtest/gtest.h>

#include "orders/cuentas/impresion_cuenta.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "orders/tests/cuentas_entorno.h"

namespace tarvo::orders {
namespace {

using pruebas::linea;

// Orders are inserted directly with SQL, which allows old dates, NULLs and states that a save
// would not leave behind.
class LecturaCuentas : public pruebas::EntornoCuentas {
 protected:
  // The date and the total are database values rather than strings or numbers so that a test can
  // pass NULL. The user is inserted on each call, and the conflict clause makes repeats harmless.
  void pedido(const std::string& id, bd::Valor fecha, bd::Valor total = 10.0, const std::string& nombre = "",
              const std::string& mesa = "", const std::string& estado = "abierto") {
    sql("INSERT INTO Usuarios (id, nombre, rol) VALUES ('u1', 'Ana', 'cajero') ON CONFLICT(id) DO NOTHING");
    sql("INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesa_identificador, total, tipo, estado, "
        "fecha_creacion, mesero_nombre) VALUES (?, 'S1', 'u1', ?, ?, ?, 'mesa', ?, ?, 'Luis')",
        {id, nombre, mesa, total, estado, fecha});
  }

  std::vector<std::string> listadas() {
    auto r = ObtenerCuentasAbiertas(app);
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    std::vector<std::string> v;
    for (const auto& c : r.value_or(nlohmann::json::array())) v.push_back(c["id"].get<std::string>());
    return v;
  }

  // SQLite's own clock, shifted, in the forms the till stores.
  std::string haceMinutos(int minutos, bool conOffset) {
    // Both forms name the same instant. At 16:00 UTC, ten minutes ago is 15:50:00Z or
    // 11:50:00-04:00.
    if (conOffset)
      return texto("SELECT strftime('%Y-%m-%dT%H:%M:%S', 'now', ?, '-4 hours') || '-04:00'",
                   {"-" + std::to_string(minutos) + " minutes"});
    return texto("SELECT strftime('%Y-%m-%dT%H:%M:%SZ', 'now', ?)", {"-" + std::to_string(minutos) + " minutes"});
  }
};

// The window is measured on instants, whatever offset the date was stored with. Ten minutes either
// side of 24 hours are tried in both forms.
TEST_F(LecturaCuentas, SoloLasAbiertasDeLasUltimas24Horas) {
  auto vacia = ObtenerCuentasAbiertas(app);
  ASSERT_TRUE(vacia.has_value());
  // With no accounts the answer is an empty list, not null.
  EXPECT_EQ(vacia->dump(), "[]");

  pedido("viejo-utc", haceMinutos(24 * 60 + 10, false));
  pedido("viejo-caracas", haceMinutos(24 * 60 + 10, true));
  pedido("nuevo-utc", haceMinutos(23 * 60 + 50, false));
  // Compared as plain text with a UTC limit, this date would look four hours older, 27 h 50 min,
  // and drop out.
  pedido("nuevo-caracas", haceMinutos(23 * 60 + 50, true));
  // An empty date is still listed, while the NULL one below is not.
  pedido("sin-fecha", "");
  pedido("fecha-nula", nullptr);
  pedido("cobrado", haceMinutos(5, false), 10.0, "", "", "cobrado");
  auto v = listadas();
  // Sorted because the order of the list is not under test here.
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<std::string>{"nuevo-caracas", "nuevo-utc", "sin-fecha"}));
}

// The table number decides the name when the stored one is empty or is "Mesa X", giving "Mesa 12"
// and "Mesa 7". A name of another kind, "Barra Alta", stays although it has table 3.
TEST_F(LecturaCuentas, NombreDeMesaYFechaEnLaZonaDeLaEmpresa) {
  sql("UPDATE Configuracion_Local SET zona_horaria = 'America/Caracas' WHERE id = 1");
  // Stored in UTC on purpose: the -04:00 expected below can only come from converting to the
  // company's zone.
  const std::string hace = texto("SELECT strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-1 hours')");
  pedido("m12", hace, 10.0, "Mesa X", "12");
  pedido("barra", hace, 10.0, "Barra Alta", "3");
  pedido("vacia", hace, 10.0, "", "7");
  // These columns are emptied to reach the defaults: an open table, nothing paid, and the whole
  // total of 10 as balance.
  sql("UPDATE Pedidos SET saldo_pendiente = NULL, estado_mesa = NULL, total_pagado = NULL WHERE id = 'm12'");
  auto r = ObtenerCuentasAbiertas(app);
  ASSERT_TRUE(r.has_value());
  std::map<std::string, nlohmann::json> por;
  for (const auto& c : *r) por[c["id"]] = c;
  EXPECT_EQ(por["m12"]["nombre_eventual"], "Mesa 12");
  EXPECT_EQ(por["barra"]["nombre_eventual"], "Barra Alta");
  EXPECT_EQ(por["vacia"]["nombre_eventual"], "Mesa 7");
  const std::string fecha = por["m12"]["fecha_creacion"];
  EXPECT_TRUE(fecha.ends_with("-04:00")) << fecha;
  // The defaults of a row the till never paid.
  EXPECT_EQ(por["m12"]["estado_mesa"], "ABIERTA");
  EXPECT_EQ(por["m12"]["saldo_pendiente"], 10.0);
  EXPECT_EQ(por["m12"]["total_pagado"], 0.0);
  EXPECT_EQ(por["m12"]["mesero_nombre"], "Luis");
  // The number of fields is fixed too, so adding or dropping one in the listing has to be
  // reflected here.
  EXPECT_EQ(por["m12"].size(), 14u);
}

// The id may be given by its beginning and with spaces around it. A line's name comes from the
// row, and from the catalogue when the row has none.
TEST_F(LecturaCuentas, LineasComoCarritoPorIdOPrefijo) {
  sql("INSERT INTO Productos (id, nombre, precio_venta, activo, codigo_barras) VALUES ('P9', 'Tequeños', 4, 1, "
      "'7591')");
  pedido("abcdef12-0000-4000-8000-000000000001", "");
  const std::string id = "abcdef12-0000-4000-8000-000000000001";
  // d1 has a stored name, a NULL discount and round 2. d2 has no name and was not sent. d3 refers
  // to its product by bar code, 7591, instead of by id, and has a NULL round.
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, descuento, "
      "impreso_cocina, notas) VALUES ('d1', ?, 'A', 'Arepa grande', 1, 10, NULL, 2, 'sin sal'), "
      "('d2', ?, 'B', '', 2, 5, 1, 0, NULL), ('d3', ?, '7591', '', 1, 4, 0, NULL, '')",
      {id, id, id});
  auto lineas = ObtenerDetallesPedido(app, " abcdef12 ");
  ASSERT_EQ(lineas.size(), 3u);
  // One column gives two fields: impreso_cocina 2 means sent, and in round 2. The NULL discount
  // must read as the field's default.
  EXPECT_EQ(lineas[0], (pos::ItemCarrito{.id = "d1", .producto_id = "A", .nombre = "Arepa grande", .cantidad = 1,
                                         .precio_unitario = 10, .impreso_cocina = true, .ronda = 2,
                                         .comentario = "sin sal"}));
  EXPECT_EQ(lineas[1].nombre, "Jugo");
  EXPECT_FALSE(lineas[1].impreso_cocina);
  EXPECT_EQ(lineas[1].ronda, 0);
  EXPECT_EQ(lineas[1].descuento, 1);
  EXPECT_EQ(lineas[2].nombre, "Tequeños");
  // A NULL round counts as not sent.
  EXPECT_FALSE(lineas[2].impreso_cocina);

  // Wildcards match nothing; an empty id asks nobody.
  conNube();
  // Used raw in a prefix pattern, "a%" would match the order above and "_" any order at all, so
  // the characters have to be taken literally.
  for (const char* p : {"_", "a%", "  "}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(ObtenerDetallesPedido(app, p).empty());
  }
  // The page's call answers a list.
  auto r = llamar("ObtenerDetallesPedido", puente::Json::array({"abcdef12"}));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->size(), 3u);
}

// A whole id still brings the lines of every order whose id begins with it,
// in any case.
TEST_F(LecturaCuentas, LineasDeUnIdEnteroYDeLosQueEmpiezanPorEl) {
  for (const char* id : {"mesa-7", "mesa-70", "MESA-7b"}) pedido(id, "");
  // l5 belongs to mesa-7 but is inserted last, to show how lines of several orders are mixed.
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) VALUES "
      "('l1', 'mesa-7', 'A', 'Arepa', 1, 1), ('l2', 'mesa-70', 'A', 'Arepa', 1, 1), "
      "('l3', 'MESA-7b', 'A', 'Arepa', 1, 1), ('l5', 'mesa-7', 'A', 'Arepa', 1, 1)");
  const struct {
    const char* id;
    // For mesa-7 the lines are not grouped by order: l5 follows those of mesa-70 and MESA-7b. The
    // reverse does not hold, since mesa-70 does not bring the lines of the shorter id.
    std::vector<std::string> lineas;
  } casos[] = {{"mesa-7", {"l1", "l2", "l3", "l5"}}, {"mesa-70", {"l2"}}, {"MESA-70", {"l2"}},
               {"mesa-7b", {"l3"}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> ids;
    for (const auto& l : ObtenerDetallesPedido(app, c.id)) ids.push_back(l.id);
    EXPECT_EQ(ids, c.lineas);
  }
}

// An id with no local lines is asked of the cloud once by each of two routes, and empty answers
// give an empty list.
TEST_F(LecturaCuentas, UnIdDesconocidoPasaUnaVezPorLaNube) {
  conNube();
  // Clears earlier requests so that the total of two below belongs to this lookup alone.
  nube.limpiarSolicitudes();
  EXPECT_TRUE(ObtenerDetallesPedido(app, "desconocido").empty());
  EXPECT_EQ(nube.solicitudes("POST", "/rest/v1/rpc/pos_obtener_detalles_venta").size(), 1u);
  EXPECT_EQ(nube.solicitudes("GET", "/rest/v1/ventas_detalles").size(), 1u);
  EXPECT_EQ(nube.solicitudes().size(), 2u);
}

TEST_F(LecturaCuentas, LaReimpresionMandaTodasLasLineasComoReimpresion) {
  // A catalogue name of blanks counts as no name, which is what makes the third line fall back to
  // its stored one.
  sql("INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('Z', '  ', 1, 1)");
  // Saved without printing, so the reprint is the first entry in rondas. Arepa is already sent and
  // Jugo is not; both must come out.
  guardarBien({.id = "r1", .nombre = "Mesa 3", .mesero = "Ana",
               .lineas = {linea("A", 1, 10, true, 1), linea("B", 2)}, .modo = pruebas::Modo::SinImprimir});
  // The stored name now differs from the catalogue's, so the check below can tell which of them
  // was used.
  sql("UPDATE Detalles_Pedido SET nombre_producto = 'Arepita' WHERE producto_id = 'A'");
  sql("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario) "
      "VALUES ('dz', 'r1', 'Z', 'Guardado', 1, 1)");
  auto r = ReimprimirComandaMesa(app, "r1");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  // Printed on the call's own task: recorded before it returned.
  ASSERT_EQ(rondas.size(), 1u);
  // Round -1 marks a reprint, so it cannot be taken for a new round; those start at 1.
  EXPECT_EQ(rondas[0].ronda, -1);
  EXPECT_EQ(rondas[0].copias, 0);
  EXPECT_FALSE(rondas[0].sinPantallas);
  EXPECT_EQ(rondas[0].mesa, "Mesa 3");
  EXPECT_EQ(rondas[0].mesero, "Ana");
  ASSERT_EQ(rondas[0].lineas.size(), 3u);
  // The catalogue's name first, then the stored one.
  EXPECT_EQ(rondas[0].lineas[0].nombre, "Arepa");
  EXPECT_TRUE(rondas[0].lineas[0].impreso_cocina);
  EXPECT_EQ(rondas[0].lineas[1].nombre, "Jugo");
  EXPECT_FALSE(rondas[0].lineas[1].impreso_cocina);
  EXPECT_EQ(rondas[0].lineas[2].nombre, "Guardado");
  // Jugo and the row added by hand are still unsent: a reprint does not mark lines, and the next
  // save can still send them.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = 'r1' AND impreso_cocina = 0"), 2);

  // Unlike a save, a reprint returns the printer's error to its caller.
  falloRonda = "sin papel";
  r = ReimprimirComandaMesa(app, "r1");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "sin papel");
  r = ReimprimirComandaMesa(app, "nadie");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("nadie"), std::string::npos) << r.error().mensaje;
}

// A stored total of 0 makes the pre-bill add up its lines: 2 x 10 - 3 = 17 for the first and 5 -
// 9, held at 0, for the second, so 17.
TEST_F(LecturaCuentas, PrecuentaDeUnaCuentaGuardada) {
  sql("UPDATE Configuracion_Local SET tasa_bcv_nube = 40, puntos_ajuste = 0.5 WHERE id = 1");
  auto a = linea("A", 2, 10);
  a.descuento = 3;
  auto b = linea("B", 1, 5);
  b.descuento = 9;  // a line never counts below 0
  guardarBien({.id = "q1", .nombre = "Mesa 8", .mesero = "Ana", .lineas = {a, b}, .total = 0});
  auto r = ImprimirPrecuentaMesa(app, "q1");
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  ASSERT_EQ(precuentas.size(), 1u);
  const auto& p = precuentas[0];
  EXPECT_EQ(p.pedido_id, "q1");
  EXPECT_DOUBLE_EQ(p.total, 17);
  EXPECT_EQ(p.cliente, "Mesa 8");
  EXPECT_EQ(p.mesero, "Ana");
  EXPECT_EQ(p.cajero, "Cajero");
  // The rate is the cloud's plus the adjustment: 40 + 0.5.
  EXPECT_DOUBLE_EQ(p.tasa, 40.5);
  EXPECT_TRUE(p.extras.empty());
  ASSERT_EQ(p.lineas.size(), 2u);
  // The discount still travels with the line, besides being taken off the total.
  EXPECT_EQ(p.lineas[0].descuento, 3);

  // A stored total stands as it is.
  sql("UPDATE Pedidos SET total = 12.5 WHERE id = 'q1'");
  ASSERT_TRUE(ImprimirPrecuentaMesa(app, "q1").has_value());
  EXPECT_DOUBLE_EQ(precuentas[1].total, 12.5);

  r = ImprimirPrecuentaMesa(app, "nadie");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().mensaje.starts_with("error al buscar la cuenta: ")) << r.error().mensaje;
  // A NULL tip makes reading the account fail, with the same opening words as an account that does
  // not exist.
  sql("UPDATE Pedidos SET propina = NULL WHERE id = 'q1'");
  r = ImprimirPrecuentaMesa(app, "q1");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().mensaje.starts_with("error al buscar la cuenta: ")) << r.error().mensaje;
  // Two prints succeeded; neither failed call reached the printer.
  EXPECT_EQ(precuentas.size(), 2u);
}

}  // namespace
}  // namespace tarvo::orders
