// Kitchen display screens against the cloud stand-in: the registration of
// the screen stations, the list, and the two sends, from what it received.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orders/pantallas/credenciales.h"
#include "orders/pantallas/registro_pantallas.h"
#include "orders/tests/orders_entorno.h"

namespace tarvo::orders {
namespace {

using nube_local::Falla;
using pruebas::Json;

constexpr const char* kRegistrar = "/rest/v1/rpc/registrar_pantalla_kds";
constexpr const char* kCategorias = "/rest/v1/rpc/pos_sincronizar_categorias_pantalla_kds";
constexpr const char* kEnviar = "/rest/v1/rpc/pos_enviar_comanda_kds";
constexpr const char* kLista = "/rest/v1/pantallas_kds";

class Pantallas : public pruebas::EntornoOrders {
 protected:
  // The base must open the database before conNube writes the address into the settings. The
  // seeded stations are removed so that only those a test plants can be registered.
  void SetUp() override {
    EntornoOrders::SetUp();
    conNube();
    sql("DELETE FROM Estaciones_Impresion");
  }

  // The type defaults to a paper printer, so a station planted without one can only count as a
  // screen through its printer name.
  void estacion(const std::string& id, const std::string& nombre, const std::string& impresora,
                const std::string& tipo = "windows", int activa = 1) {
    sql("INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, es_principal, activa) "
        "VALUES (?, ?, ?, ?, 0, ?)",
        {id, nombre, impresora, tipo, activa});
  }

  std::vector<Json> cuerpos(const char* ruta) const {
    std::vector<Json> r;
    for (const auto& s : nube.solicitudes("POST", ruta)) r.push_back(s.json());
    return r;
  }

  // A line as the page hands it over. Its impreso_cocina field is input only and does not appear
  // in what is sent.
  static Json linea(const std::string& producto, const std::string& nombre, double cantidad,
                    const std::string& comentario = "") {
    return Json{{"producto_id", producto}, {"nombre", nombre},         {"cantidad", cantidad},
                {"precio_unitario", 4.5},  {"comentario", comentario}, {"impreso_cocina", false}};
  }

  // The same line as the cloud must receive it: without impreso_cocina, and with the order, the
  // round and a flag that tells the station's own lines from those shown for reference.
  static Json enviado(const std::string& producto, const std::string& nombre, double cantidad, bool deEstacion,
                      const std::string& comentario = "", const std::string& pedido = "ped-1", int64_t ronda = 0) {
    return Json{{"producto_id", producto}, {"nombre", nombre},         {"cantidad", cantidad},
                {"precio_unitario", 4.5},  {"comentario", comentario}, {"es_estacion", deEstacion},
                {"pedido_id", pedido},     {"ronda", ronda}};
  }

  // The id is always est_x, which the background test relies on when it saves this station and
  // later assigns and deletes it.
  static Json estacionPantalla(const std::string& nombre, const std::string& impresora) {
    return Json{{"id", "est_x"},
                {"nombre", nombre},
                {"impresora", impresora},
                {"tipo_impresora", "pantalla"},
                {"activa", true}};
  }

  // The arguments are positional: order, the station's lines, the whole round's lines, table,
  // waiter, station, cancellation and comment. The waiter is always empty here, so the sends carry
  // the fallback "Caja POS".
  Resultado<Json> enviarEstacion(const Json& deEstacion, const Json& deRonda, const std::string& mesa, const Json& est,
                                 bool cancelacion = false, const std::string& comentario = "") {
    return llamar("EnviarComandaPantallaDigital",
                  Json::array({"ped-1", deEstacion, deRonda, mesa, "", est, cancelacion, comentario}));
  }
};

// A station is a screen if its type says so or its printer starts with "pantalla:" in any case.
// The screen's name is the trimmed text after the prefix, or the station's own name when nothing
// follows it; without a prefix the printer name serves. The inactive station and the paper one are
// left out.
TEST_F(Pantallas, ElRegistroEnviaCadaPantallaConSusCategorias) {
  estacion("est_horno", "Parrilla y PIZZA", "pantalla:  Hornos ", "pantalla");
  estacion("est_dulce", "Postres", " PANTALLA: Dulces ");
  estacion("est_barra", "Barra", "pantalla:");
  estacion("est_tv", "Tele", "Tele Sala", "pantalla");
  estacion("est_pausa", "Cocina Pausada", "pantalla:Pausa", "pantalla", 0);
  estacion("est_papel", "Cocina", "Cocina-80");
  sql("INSERT INTO Categorias (id, nombre, estacion_id) VALUES ('c2', 'Pizzas', 'est_horno'), "
      "('c1', 'Carnes', 'est_horno'), ('c3', 'Tortas', 'est_dulce'), ('c4', 'Sopas', 'est_papel')");

  // Called directly, it finishes its requests before returning, so they can be read at once
  // without waiting for tasks.
  sincronizarPantallasConCategorias(app);

  // In the stations' order: by name, binary.
  EXPECT_EQ(
      cuerpos(kRegistrar),
      (std::vector<Json>{{{"p_sede_id", "sede-centro"}, {"p_nombre", "Barra"}, {"p_tipo_estacion", "BARRA"}},
                         {{"p_sede_id", "sede-centro"}, {"p_nombre", "Hornos"}, {"p_tipo_estacion", "COCINA"}},
                         {{"p_sede_id", "sede-centro"}, {"p_nombre", "Dulces"}, {"p_tipo_estacion", "BARRA"}},
                         {{"p_sede_id", "sede-centro"}, {"p_nombre", "Tele Sala"}, {"p_tipo_estacion", "BARRA"}}}));
  // Ids and names travel as parallel lists, with c1 first although c2 was inserted first. A screen
  // with no categories still sends two empty lists instead of being passed over.
  EXPECT_EQ(cuerpos(kCategorias),
            (std::vector<Json>{
                Json::parse(R"({"p_sede_id":"sede-centro","p_nombre_pantalla":"Barra","p_categorias_ids":[],
                      "p_categorias_nombres":[]})"),
                Json::parse(R"({"p_sede_id":"sede-centro","p_nombre_pantalla":"Hornos","p_categorias_ids":["c1","c2"],
                      "p_categorias_nombres":["Carnes","Pizzas"]})"),
                Json::parse(R"({"p_sede_id":"sede-centro","p_nombre_pantalla":"Dulces","p_categorias_ids":["c3"],
                      "p_categorias_nombres":["Tortas"]})"),
                Json::parse(R"({"p_sede_id":"sede-centro","p_nombre_pantalla":"Tele Sala","p_categorias_ids":[],
                      "p_categorias_nombres":[]})")}));
  for (const auto& s : nube.solicitudes()) {
    EXPECT_EQ(s.cabecera("apikey"), nube.clave());
    EXPECT_EQ(s.cabecera("Authorization"), "Bearer " + nube.clave());
    EXPECT_EQ(s.cabecera("Content-Type"), "application/json");
  }

  // The stand-in keeps them, and the list reads them back.
  auto lista = llamar("GetPantallasDigitales");
  ASSERT_TRUE(lista);
  ASSERT_EQ(lista->size(), 4u);
  std::vector<std::string> nombres;
  for (const auto& p : *lista)
    nombres.push_back(p["nombre"].get<std::string>() + ":" + p["tipo_estacion"].get<std::string>());
  // The list is ordered by screen name, so Dulces comes before Hornos; the registration followed
  // the station names, where Parrilla precedes Postres.
  EXPECT_EQ(nombres, (std::vector<std::string>{"Barra:BARRA", "Dulces:BARRA", "Hornos:COCINA", "Tele Sala:BARRA"}));
  EXPECT_EQ((*lista)[2]["activa"], true);
  EXPECT_FALSE((*lista)[2]["ultima_conexion"].get<std::string>().empty());
  auto pedidas = nube.solicitudes("GET", kLista);
  ASSERT_EQ(pedidas.size(), 1u);
  EXPECT_EQ(pedidas[0].consulta,
            "sede_id=eq.sede-centro&activa=eq.true&select=id,nombre,tipo_estacion,activa,ultima_conexion"
            "&order=nombre.asc");
}

// An incomplete terminal must not reach the network at all. The list then comes back empty without
// an error, while both sends fail with a message, since a lost order has to be noticed.
TEST_F(Pantallas, LaGuardiaDeLaSede) {
  estacion("est_tv", "Barra", "pantalla:Barra", "pantalla");
  const Json est = estacionPantalla("Barra", "pantalla:Barra");
  struct Caso {
    const char* nombre;
    const char* cambio;
    bool envia;
  };
  // A branch of only spaces counts as missing, and so does "sede-default"; "sede-local" is an
  // ordinary branch and does send.
  const Caso casos[] = {
      {"sin sede", "UPDATE Configuracion_Local SET sede_id = '  ' WHERE id = 1", false},
      {"sede por defecto", "UPDATE Configuracion_Local SET sede_id = 'sede-default' WHERE id = 1", false},
      {"sin dirección", "UPDATE Configuracion_Local SET supabase_url = '' WHERE id = 1", false},
      {"sin clave", "UPDATE Configuracion_Local SET supabase_key = '' WHERE id = 1", false},
      {"sede local", "UPDATE Configuracion_Local SET sede_id = 'sede-local' WHERE id = 1", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Complete settings are restored before each case breaks one of them; otherwise the faults
    // would pile up and the last case could not send.
    apuntarANube();
    sql(c.cambio);
    nube.limpiarSolicitudes();
    sincronizarPantallasConCategorias(app);
    auto lista = llamar("GetPantallasDigitales");
    ASSERT_TRUE(lista);
    auto envio = enviarEstacion(Json::array(), Json::array(), "", est);
    auto directa = llamar("EnviarComandaDirectaKDS", Json::array({"ped", Json::array(), "", ""}));
    if (c.envia) {
      EXPECT_TRUE(envio && directa);
      EXPECT_EQ(nube.solicitudes().size(), 5u);  // register, categories, list, two sends
    } else {
      EXPECT_TRUE(lista->empty());
      for (const auto* r : {&envio, &directa}) {
        ASSERT_FALSE(*r);
        EXPECT_EQ(r->error().mensaje, "configuración de sede incompleta en esta caja POS");
      }
      EXPECT_TRUE(nube.solicitudes().empty());
    }
  }
}

// Each station line cancels one equal line of the round, compared without case or outer spaces,
// and what remains goes as reference. So the first pizza is sent once as the station's own, and
// the pizza with quantity 3 stays as a reference line. The texts are sent as they came, spaces
// included.
TEST_F(Pantallas, EnvioDeUnaEstacionConSusLineasYLasDeReferencia) {
  // The same dish twice in the round, once routed here: one of each.
  const Json deEstacion = Json::array({linea(" p1 ", "Pizza Margarita", 1, "sin queso ")});
  const Json deRonda = Json::array({linea("p1", "PIZZA margarita ", 1, "sin queso"), linea("p2", "Mojito", 2),
                                    linea("p1", "Pizza Margarita", 3, " sin queso")});
  testing::internal::CaptureStderr();
  // The blank table becomes "Mostrador". The bare prefix gives an empty destination here, whereas
  // the registration would fall back to the station's name.
  auto r = enviarEstacion(deEstacion, deRonda, "  ", estacionPantalla("Barra", " pantalla: "), true, "rápido ");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r) << r.error().mensaje;

  auto s = nube.solicitudes("POST", kEnviar);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].json(), (Json{{"p_sede_id", "sede-centro"},
                               {"p_mesa_identificador", "Mostrador"},
                               {"p_mesero_nombre", "Caja POS"},
                               {"p_items", Json::array({enviado(" p1 ", "Pizza Margarita", 1, true, "sin queso "),
                                                        enviado("p2", "Mojito", 2, false),
                                                        enviado("p1", "Pizza Margarita", 3, false, " sin queso")})},
                               {"p_pantalla_destino", ""},
                               {"p_comentario_general", "rápido "},
                               {"p_es_cancelacion", true}}));
  // Shortest numbers, keys of a line in their order.
  EXPECT_THAT(s[0].cuerpo, testing::HasSubstr(R"({"producto_id":"p2","nombre":"Mojito","cantidad":2,)"
                                              R"("precio_unitario":4.5,"comentario":"","es_estacion":false,)"
                                              R"("pedido_id":"ped-1","ronda":0})"));
  EXPECT_EQ(s[0].cabecera("Authorization"), "Bearer " + nube.clave());
  EXPECT_THAT(
      log, testing::HasSubstr("[KDS] Comanda enviada exitosamente a pantalla '' (estación: Barra, mesa: Mostrador)"));
  EXPECT_EQ(nube.filas("comandas_kds").size(), 1u);

  // Unlike the lines and the general comment, the table and the destination are trimmed before
  // sending.
  auto conNombre =
      enviarEstacion(deEstacion, Json::array(), " Mesa 4 ", estacionPantalla("Hornos", "pantalla: Horno 1 "));
  ASSERT_TRUE(conNombre);
  // The first send is still on record, so only the last request belongs to this call.
  auto ultimo = nube.solicitudes("POST", kEnviar).back().json();
  EXPECT_EQ(ultimo["p_pantalla_destino"], "Horno 1");
  EXPECT_EQ(ultimo["p_mesa_identificador"], "Mesa 4");
}

// A direct sale has no station, so every line is marked as the station's own and the destination
// stays empty. The blank table becomes "Venta Directa", the waiter's name is trimmed, and the
// general comment is a fixed mark.
TEST_F(Pantallas, EnvioDirectoDeUnaVenta) {
  testing::internal::CaptureStderr();
  auto r = llamar(
      "EnviarComandaDirectaKDS",
      Json::array({"ped-9", Json::array({linea("p1", "Arepa", 2), linea("p2", "Jugo", 1, "sin hielo")}), "", " Ana "}));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r) << r.error().mensaje;
  auto s = nube.solicitudes("POST", kEnviar);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(
      s[0].json(),
      (Json{{"p_sede_id", "sede-centro"},
            {"p_mesa_identificador", "Venta Directa"},
            {"p_mesero_nombre", "Ana"},
            {"p_items", Json::array({enviado("p1", "Arepa", 2, true, "", "ped-9"),
                                     enviado("p2", "Jugo", 1, true, "sin hielo", "ped-9")})},
            {"p_pantalla_destino", ""},
            {"p_comentario_general", "[VENTA DIRECTA]"},
            {"p_es_cancelacion", false}}));
  EXPECT_THAT(log, testing::HasSubstr(
                       "[KDS] Venta directa enviada exitosamente a KDS (identificador: Venta Directa, 2 productos)"));
}

// A refusal by the server and a lost connection give different messages, and each also leaves a
// line in the log. The two sends word the connection error differently, so each has its own
// expected text.
TEST_F(Pantallas, FallosDeLosEnvios) {
  const Json est = estacionPantalla("Barra", "pantalla:Barra");
  const Json lineas = Json::array({linea("p1", "Arepa", 1)});
  struct Caso {
    const char* nombre;
    Falla falla;
    const char* errorEstacion;
    const char* logEstacion;
    const char* errorDirecta;
    const char* logDirecta;
  };
  const Caso casos[] = {
      {"HTTP 500", Falla{.estado = 500, .cuerpo = "{}"}, "el servidor rechazó la comanda digital (HTTP 500)",
       "[KDS] Error HTTP 500 enviando comanda a pantalla digital", "el servidor rechazó la comanda digital (HTTP 500)",
       "[KDS] Error HTTP 500 enviando comanda directa a KDS"},
      {"conexión cortada", Falla{.cortarConexion = true}, "sin conexión con la nube para enviar a pantalla",
       "[KDS] Error enviando comanda a pantalla digital: ", "sin conexión con la nube para enviar a pantalla KDS",
       "[KDS] Error enviando venta directa a pantalla digital: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The fault from the previous case is removed first, so that only the current one can answer.
    nube.quitarFallas();
    nube.fallar("POST", kEnviar, c.falla);
    nube.limpiarSolicitudes();
    testing::internal::CaptureStderr();
    auto envio = enviarEstacion(lineas, lineas, "Mesa 1", est);
    auto directa = llamar("EnviarComandaDirectaKDS", Json::array({"ped", lineas, "Mesa 1", ""}));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(envio);
    ASSERT_FALSE(directa);
    EXPECT_EQ(envio.error().mensaje, c.errorEstacion);
    EXPECT_EQ(directa.error().mensaje, c.errorDirecta);
    EXPECT_THAT(log, testing::HasSubstr(c.logEstacion));
    EXPECT_THAT(log, testing::HasSubstr(c.logDirecta));
    // Two requests are one per send.
    EXPECT_EQ(nube.solicitudes().size(), 2u) << "nada se reintenta";
  }
}

// The list is only a help for the page, so a bad answer gives an empty list and not an error. The
// status is checked before the body: a 500 that carries a usable list is still ignored. One field
// of the wrong type discards the whole answer.
TEST_F(Pantallas, UnaListaIlegibleEsVaciaSinError) {
  const std::pair<const char*, Falla> casos[] = {
      {"HTTP 500 con una lista", Falla{.estado = 500, .cuerpo = R"([{"id":"1","nombre":"X"}])"}},
      {"no es una lista", Falla{.estado = 200, .cuerpo = R"({"id":"1"})"}},
      {"un tipo equivocado", Falla{.estado = 200, .cuerpo = R"([{"id":"1","activa":"sí"}])"}},
  };
  for (const auto& [nombre, falla] : casos) {
    SCOPED_TRACE(nombre);
    nube.quitarFallas();
    nube.fallar("GET", kLista, falla);
    auto r = llamar("GetPantallasDigitales");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Json::array());
  }
}

// Unescaped, the "&" and "=" in the branch would add a second filter to the query. As %26 and %3D
// they stay part of the branch's value, and the real activa filter follows.
TEST_F(Pantallas, UnaSedeConSignosViajaEscapada) {
  apuntarANube("s&activa=eq.false");
  ASSERT_TRUE(llamar("GetPantallasDigitales"));
  auto pedidas = nube.solicitudes("GET", kLista);
  ASSERT_EQ(pedidas.size(), 1u);
  EXPECT_THAT(pedidas[0].consulta, testing::StartsWith("sede_id=eq.s%26activa%3Deq.false&activa=eq.true&"));
}

// Changes that can alter a screen or the categories it shows start a registration in the
// background. Marking a category for a separate ticket or routing a single product alters neither,
// so those must start nothing.
TEST_F(Pantallas, LosCambiosDeEstacionRegistranEnSegundoPlano) {
  estacion("est_tv", "Barra", "pantalla:Barra", "pantalla");
  sql("INSERT INTO Categorias (id, nombre) VALUES ('c1', 'Tragos')");
  struct Caso {
    const char* op;
    Json args;
    bool registra;
  };
  // The cases depend on their order: the first saves est_x, the third routes a category to it and
  // the fourth deletes it. The planted est_tv remains, so a screen is still left to register after
  // the deletion.
  const Caso casos[] = {
      {"SaveEstacionImpresion", Json::array({estacionPantalla("Postres", "pantalla:Dulces")}), true},
      {"AsignarEstacionACategoria", Json::array({"c1", "est_tv"}), true},
      {"AsignarEstacionesCategorias", Json::array({{{"c1", "est_x"}}}), true},
      {"DeleteEstacionImpresion", Json::array({"est_x"}), true},
      {"SetCategoriaSeparaComanda", Json::array({"c1", true}), false},
      {"AsignarEstacionAProducto", Json::array({"p1", "est_tv"}), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.op);
    // Tasks from the set-up or the previous case must end before the record is cleared; a late
    // request would otherwise be counted against this case.
    ASSERT_TRUE(tareasTerminadas());
    nube.limpiarSolicitudes();
    ASSERT_TRUE(llamar(c.op, c.args));
    if (!c.registra) {
      // Nothing started: no task in flight and nothing sent.
      EXPECT_TRUE(app.tareas().enCurso().empty());
      EXPECT_TRUE(nube.solicitudes().empty());
      continue;
    }
    ASSERT_TRUE(tareasTerminadas());
    EXPECT_FALSE(nube.solicitudes("POST", kRegistrar).empty());
  }
}

// This runs without the fixture, on an App built by hand, because it needs only a database and a
// credential store. The folder is declared first so that it is destroyed last, after the App and
// the database handle that use its files.
TEST(CredencialesPantallas, SeLeenRecortadasYElPortadorCaeEnLaClave) {
  pruebas::CarpetaTemporal carpeta;
  App app{nullptr, nullptr};
  fijarAlmacenCredenciales(app, credenciales::almacenArchivo(carpeta / "credenciales.json"));
  auto db = bd::InitDB(carpeta / "tarvo.db");
  ASSERT_TRUE(db);
  app.fijarDb(*db);
  // The address must lose its outer spaces and both trailing slashes, while the key and the branch
  // lose only spaces.
  ASSERT_TRUE(
      (*db)->ejecutar("UPDATE Configuracion_Local SET supabase_url = ' https://x.test// ', "
                      "supabase_key = ' k1 ', sede_id = ' s1 ' WHERE id = 1"));
  auto c = resolverCredencialesNube(app);
  EXPECT_EQ(c.destino.url, "https://x.test");
  EXPECT_EQ(c.destino.clave, "k1");
  // With no master key stored, the bearer falls back to the terminal's key; once one is set, its
  // trimmed value takes over.
  EXPECT_EQ(c.bearer, "k1");
  EXPECT_EQ(c.sede, "s1");
  ASSERT_TRUE(SetMasterKey(app, " tok "));
  EXPECT_EQ(resolverCredencialesNube(app).bearer, "tok");
}

}  // namespace
}  // namespace tarvo::orders
