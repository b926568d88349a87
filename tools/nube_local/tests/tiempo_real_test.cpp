/*
 * Exercises the realtime service through real WebSocket connections against an in-process server.
 * Tests join topics with unir, cause an event by a broadcast, a presence message or a REST write,
 * and read what each connection receives. Silence is proved without waiting: nadaMasQueLatido
 * sends a heartbeat and demands its reply as the very next message. Because messages are read in
 * strict order, a test must consume each one it causes on a connection before checking that
 * connection again.
 */
#include "tools/nube_local/tiempo_real.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/tests/cliente_tiempo_real.h"

namespace tarvo::nube_local {
namespace {

using prueba::ClienteTiempoReal;

// Two companies, a branch each; a user of each.
class TiempoRealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = nube.iniciar();
    ASSERT_TRUE(p.has_value());
    puerto = *p;
    // The service learns a user's company from perfiles and a topic's or a row's from sedes, so
    // both tables must be filled before the first join.
    nube.insertar("sedes", Json::array({{{"id", "sede-1"}, {"empresa_id", "emp-1"}},
                                        {{"id", "sede-2"}, {"empresa_id", "emp-2"}}}));
    nube.insertar("perfiles", Json::array({{{"id", "u-1"}, {"empresa_id", "emp-1"}},
                                           {{"id", "u-2"}, {"empresa_id", "emp-2"}}}));
    nube.crearTabla("ventas_facturas");
    nube.crearTabla("ventas_pagos");
    nube.crearTabla("comandas_mesero");
    token1 = nube.emitirSesion("u-1").access_token;
    token2 = nube.emitirSesion("u-2").access_token;
  }

  // A WebSocket handshake is a GET, so the key and the protocol version go in the query.
  std::string consulta() const { return "apikey=" + nube.clave() + "&vsn=2.0.0"; }

  std::unique_ptr<ClienteTiempoReal> conectado() {
    auto c = std::make_unique<ClienteTiempoReal>();
    EXPECT_TRUE(c->conectar(puerto, consulta()));
    return c;
  }

  // Presence is switched on by giving a key: an empty one sends enabled as false, and the join is
  // then answered without a presence_state after it.
  static Json configuracion(const Json& cambios = Json::array(), bool privado = false, const std::string& clave = "",
                            bool propio = false) {
    return {{"broadcast", {{"ack", false}, {"self", propio}}},
            {"presence", {{"key", clave}, {"enabled", !clave.empty()}}},
            {"postgres_changes", cambios},
            {"private", privado}};
  }

  // Joins and returns the reply's payload.
  static Json unir(ClienteTiempoReal& c, const std::string& tema, const Json& config, const std::string& token = "") {
    Json carga{{"config", config}};
    // Left out when empty, and the service then treats the join as made with the publishable key.
    if (!token.empty()) carga["access_token"] = token;
    c.enviar("1", "1", "realtime:" + tema, "phx_join", carga);
    Json r = c.leerJson();
    // A message is an array of five: join ref, ref, topic, event and payload.
    EXPECT_TRUE(r.is_array() && r.size() == 5) << r;
    if (!r.is_array() || r.size() != 5) return Json();
    EXPECT_EQ(r[3], "phx_reply");
    return r[4];
  }

  // A heartbeat's reply is the next message: nothing else was sent before it.
  static void nadaMasQueLatido(ClienteTiempoReal& c) {
    // Messages leave a connection in the order they were queued, so anything sent to it earlier
    // would be read here in place of the reply. Use it only once the event under test is known to
    // have been handled.
    c.enviar(nullptr, "latido", "phoenix", "heartbeat", Json::object());
    Json r = c.leerJson();
    EXPECT_EQ(r, Json::array({nullptr, "latido", "phoenix", "phx_reply", {{"status", "ok"}, {"response", Json::object()}}}));
  }

  // Without a token the write is made with the publishable key, which keeps the writer apart from
  // the session that listens. Returns 0 when there is no answer.
  int post(const std::string& tabla, const Json& fila, const std::string& token = "") {
    httplib::Client cli(nube.url());
    auto r = cli.Post("/rest/v1/" + tabla,
                      {{"apikey", nube.clave()}, {"Authorization", "Bearer " + (token.empty() ? nube.clave() : token)}},
                      fila.dump(), "application/json");
    return r ? r->status : 0;
  }

  NubeLocal nube;
  std::uint16_t puerto = 0;
  std::string token1, token2;
};

TEST_F(TiempoRealTest, DifusionLlegaALosDemasYNoVuelveAlRemitente) {
  // a and b join with the default settings; propio asks to hear its own broadcasts.
  auto a = conectado(), b = conectado(), propio = conectado();
  EXPECT_EQ(unir(*a, "sala", configuracion())["status"], "ok");
  EXPECT_EQ(unir(*b, "sala", configuracion())["status"], "ok");
  EXPECT_EQ(unir(*propio, "sala", configuracion(Json::array(), false, "", true))["status"], "ok");

  const std::string carga = R"({"filas":[1,2,3]})";
  ASSERT_TRUE(a->enviarBinario(ClienteTiempoReal::difusion("1", "", "realtime:sala", "state_update", carga)));
  // Members get kind 4: topic, event, no metadata, JSON encoding, payload.
  std::string esperado = std::string{4, 13, 12, 0, 1} + "realtime:sala" + "state_update" + carga;
  // The lengths in the expected bytes are those of the texts: realtime:sala has 9 + 4 = 13
  // characters and state_update has 12. The sender's refs are gone from the frame.
  for (auto* c : {b.get(), propio.get()}) {
    auto m = c->leer();
    ASSERT_TRUE(m && m->binario);
    EXPECT_EQ(m->datos, esperado);
  }
  // a sent the broadcast on this same connection, so it was handled before the heartbeat and an
  // echo would show up first.
  nadaMasQueLatido(*a);

  // Who asked for its own broadcasts hears them; a text broadcast is relayed as text.
  propio->enviar("1", "2", "realtime:sala", "broadcast", {{"type", "broadcast"}, {"event", "request_state"}, {"payload", {}}});
  // This time propio is the sender, and all three must hear it.
  for (auto* c : {a.get(), b.get(), propio.get()}) {
    Json m = c->leerJson();
    ASSERT_TRUE(m.is_array()) << m;
    EXPECT_EQ(m[3], "broadcast");
    EXPECT_EQ(m[4]["event"], "request_state");
  }
}

TEST_F(TiempoRealTest, PresenciaDaEstadoYDiferencias) {
  auto a = conectado(), b = conectado();
  unir(*a, "sala", configuracion(Json::array(), false, "clave-a"));
  // The state follows the reply to the join, which unir has already read.
  EXPECT_EQ(a->leerJson()[3], "presence_state");
  a->enviar("1", "2", "realtime:sala", "presence", {{"type", "presence"}, {"event", "track"}, {"payload", {{"online_at", "t1"}}}});
  Json diff = a->leerJson();  // the sender sees its own join
  ASSERT_EQ(diff[3], "presence_diff") << diff;
  EXPECT_EQ(diff[4]["joins"]["clave-a"]["metas"][0]["online_at"], "t1");
  // The acknowledgement comes after the difference; reading them the other way round would fail.
  EXPECT_EQ(a->leerJson()[4]["status"], "ok");

  unir(*b, "sala", configuracion(Json::array(), false, "clave-b"));
  // The newcomer receives those already tracked, with the data they gave, and does not appear
  // itself.
  Json estado = b->leerJson();
  ASSERT_EQ(estado[3], "presence_state");
  ASSERT_TRUE(estado[4].contains("clave-a")) << estado;
  EXPECT_EQ(estado[4]["clave-a"]["metas"][0]["online_at"], "t1");
  EXPECT_FALSE(estado[4].contains("clave-b"));  // not tracked yet

  b->enviar("1", "3", "realtime:sala", "presence", {{"type", "presence"}, {"event", "track"}, {"payload", {{"online_at", "t2"}}}});
  EXPECT_EQ(a->leerJson()[4]["joins"]["clave-b"]["metas"][0]["online_at"], "t2");
  // No untrack is sent: closing the socket alone must tell the others, with the data last tracked.
  b->cerrar();
  Json salida = a->leerJson();
  ASSERT_EQ(salida[3], "presence_diff");
  EXPECT_EQ(salida[4]["leaves"]["clave-b"]["metas"][0]["online_at"], "t2");
  EXPECT_TRUE(salida[4]["joins"].empty());
}

TEST_F(TiempoRealTest, EscriturasRestLleganComoCambiosFiltrados) {
  auto c = conectado();
  // The filter keeps the rows of one branch, so the invoice of sede-2 below must not arrive.
  Json cambios = Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "ventas_facturas"}, {"filter", "sede_id=eq.sede-1"}}});
  Json r = unir(*c, "pos-cierre-realtime-sede-1", configuracion(cambios), token1);
  ASSERT_EQ(r["status"], "ok") << r;
  ASSERT_EQ(r["response"]["postgres_changes"].size(), 1u);
  // The service numbers each requested change in its reply, and the events carry that number back.
  const Json id = r["response"]["postgres_changes"][0]["id"];
  EXPECT_EQ(r["response"]["postgres_changes"][0]["filter"], "sede_id=eq.sede-1");

  httplib::Client cli(nube.url());
  httplib::Headers h{{"apikey", nube.clave()}, {"Authorization", "Bearer " + token1}};
  struct Caso {
    std::string nombre;
    std::function<int()> escribir;
    std::string tipo;  // "" when nothing may arrive
  };
  // The order matters: the update and the deletion work on the row f1 that the first case inserts.
  // Its total goes from 10 to 12, and the deletion must report 12 as the old value.
  const std::vector<Caso> casos = {
      {"alta", [&] { return post("ventas_facturas", {{"id", "f1"}, {"sede_id", "sede-1"}, {"total", 10}}); }, "INSERT"},
      {"otra sede", [&] { return post("ventas_facturas", {{"id", "f2"}, {"sede_id", "sede-2"}, {"total", 5}}); }, ""},
      {"cambio", [&] { return cli.Patch("/rest/v1/ventas_facturas?id=eq.f1", h, R"({"total":12})", "application/json")->status; }, "UPDATE"},
      {"baja", [&] { return cli.Delete("/rest/v1/ventas_facturas?id=eq.f1", h)->status; }, "DELETE"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    int estado = caso.escribir();
    EXPECT_TRUE(estado >= 200 && estado < 300) << estado;
    if (caso.tipo.empty()) {
      nadaMasQueLatido(*c);
      continue;
    }
    Json m = c->leerJson();
    ASSERT_TRUE(m.is_array()) << m;
    EXPECT_EQ(m[2], "realtime:pos-cierre-realtime-sede-1");
    EXPECT_EQ(m[3], "postgres_changes");
    EXPECT_EQ(m[4]["ids"], Json::array({id}));
    const Json& d = m[4]["data"];
    EXPECT_EQ(d["type"], caso.tipo);
    EXPECT_EQ(d["table"], "ventas_facturas");
    // A deletion has no new record, so the total is read from the old one.
    EXPECT_EQ(caso.tipo == "DELETE" ? d["old_record"]["total"] : d["record"]["total"], caso.tipo == "INSERT" ? 10 : 12);
    if (caso.tipo == "UPDATE") {
      EXPECT_EQ(d["old_record"]["total"], 10);
    }
  }

  // A session that ended hears nothing more.
  nube.expirarToken(token1);
  EXPECT_EQ(post("ventas_facturas", {{"id", "f3"}, {"sede_id", "sede-1"}}), 201);
  nadaMasQueLatido(*c);
}

// A session hears only the rows of its own company, by the row's company or
// its branch's, a payment by its invoice's; a row of no company reaches nobody.
TEST_F(TiempoRealTest, CadaSesionOyeSoloLasFilasDeSuEmpresa) {
  auto c = conectado();
  // No filters are given, so the company alone decides what arrives.
  Json cambios = Json::array({{{"event", "INSERT"}, {"schema", "public"}, {"table", "ventas_facturas"}},
                              {{"event", "INSERT"}, {"schema", "public"}, {"table", "ventas_pagos"}}});
  ASSERT_EQ(unir(*c, "pos-cierre-realtime-sede-2", configuracion(cambios), token2)["status"], "ok");
  struct Caso {
    const char* nombre;
    Json fila;
    bool llega;
  } casos[] = {
      {"sede de otra empresa", {{"id", "f1"}, {"sede_id", "sede-1"}}, false},
      {"empresa ajena", {{"id", "f2"}, {"empresa_id", "emp-1"}}, false},
      {"sin empresa", {{"id", "f3"}}, false},
      {"sede propia", {{"id", "f4"}, {"sede_id", "sede-2"}}, true},
      {"empresa propia", {{"id", "f5"}, {"empresa_id", "emp-2"}}, true},
      {"pago de una factura de otra empresa", {{"id", "p1"}, {"factura_id", "f1"}}, false},
      {"pago de una factura de la sede propia", {{"id", "p4"}, {"factura_id", "f4"}}, true},
      {"pago de una factura de la empresa propia", {{"id", "p5"}, {"factura_id", "f5"}}, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // Only payments carry factura_id, so its presence picks the table.
    EXPECT_EQ(post(caso.fila.contains("factura_id") ? "ventas_pagos" : "ventas_facturas", caso.fila), 201);
    if (!caso.llega) {
      nadaMasQueLatido(*c);
      continue;
    }
    Json m = c->leerJson();
    ASSERT_TRUE(m.is_array()) << m;
    EXPECT_EQ(m[4]["data"]["record"]["id"], caso.fila["id"]);
  }
}

TEST_F(TiempoRealTest, ConLaClavePublicaSoloLleganLasComandasDelMesero) {
  auto c = conectado();
  Json cambios = Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "comandas_mesero"}, {"filter", "sede_id=eq.sede-1"}},
                              {{"event", "*"}, {"schema", "public"}, {"table", "ventas_facturas"}}});
  // Both tables are accepted at the join; the restriction acts when changes are published.
  ASSERT_EQ(unir(*c, "pos-realtime-comandas-sede-1", configuracion(cambios))["status"], "ok");
  EXPECT_EQ(post("ventas_facturas", {{"id", "f1"}, {"sede_id", "sede-1"}}), 201);
  EXPECT_EQ(post("comandas_mesero", {{"id", "c1"}, {"sede_id", "sede-1"}, {"mesa", "4"}}), 201);
  // The invoice was written first, so if it were delivered it would be read here instead of the
  // order.
  Json m = c->leerJson();
  ASSERT_TRUE(m.is_array()) << m;
  EXPECT_EQ(m[4]["data"]["table"], "comandas_mesero");
  EXPECT_EQ(m[4]["data"]["record"]["mesa"], "4");
  nadaMasQueLatido(*c);
}

TEST_F(TiempoRealTest, TemaPrivadoSoloParaUnaSesionDeLaEmpresa) {
  struct Caso {
    std::string nombre;
    std::string token;
    bool admitido;
  };
  // A second session of the same user is the one expired, which leaves token1 valid for the last
  // case.
  const std::string vencido = nube.emitirSesion("u-1").access_token;
  nube.expirarToken(vencido);
  const std::vector<Caso> casos = {
      {"clave pública", "", false},
      {"token vencido", vencido, false},
      {"token desconocido", "nl-acceso-falso.a.b", false},
      {"otra empresa", token2, false},
      {"sesión de la empresa", token1, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    auto c = conectado();
    // The topic ends in the id of a branch of emp-1, and that is what ties it to a company.
    Json r = unir(*c, "caja-sync-sede-1", configuracion(Json::array(), true), caso.token);
    EXPECT_EQ(r["status"], caso.admitido ? "ok" : "error") << r;
  }

  // A public join of the same name hears nothing of the private one.
  auto privado = conectado(), publico = conectado(), otro = conectado();
  ASSERT_EQ(unir(*privado, "caja-sync-sede-1", configuracion(Json::array(), true), token1)["status"], "ok");
  ASSERT_EQ(unir(*otro, "caja-sync-sede-1", configuracion(Json::array(), true), token1)["status"], "ok");
  ASSERT_EQ(unir(*publico, "caja-sync-sede-1", configuracion())["status"], "ok");
  privado->enviarBinario(ClienteTiempoReal::difusion("1", "", "realtime:caja-sync-sede-1", "state_update", "{}"));
  // Once otro has the broadcast, it has been passed to the members, so the silence checked on
  // publico afterwards means something.
  auto m = otro->leer();
  ASSERT_TRUE(m && m->binario);
  nadaMasQueLatido(*publico);
}

TEST_F(TiempoRealTest, ElCorteTiraLasConexionesYRehusaLasNuevas) {
  auto a = conectado();
  ASSERT_EQ(unir(*a, "sala", configuracion())["status"], "ok");
  // The fault on the service's path has two effects: open sockets are dropped and later handshakes
  // refused. Removing it lets new connections in, but the dropped one does not come back.
  nube.fallar("", std::string(TiempoReal::kRuta), Falla{.cortarConexion = true});
  EXPECT_FALSE(a->leer().has_value());  // dropped
  ClienteTiempoReal nueva;
  EXPECT_FALSE(nueva.conectar(puerto, consulta()));
  nube.quitarFallas();
  auto otra = conectado();
  nadaMasQueLatido(*otra);
}

TEST_F(TiempoRealTest, EntradasHostilesNoTumbanElServicio) {
  // The witness stays joined throughout, to show at the end that no bad input closed its
  // connection or sent it anything.
  auto testigo = conectado();
  ASSERT_EQ(unir(*testigo, "sala", configuracion())["status"], "ok");

  ClienteTiempoReal sinClave;
  EXPECT_FALSE(sinClave.conectar(puerto, "vsn=2.0.0"));
  ClienteTiempoReal otraVersion;
  // The query now holds vsn twice, 2.0.0 and then 9; the last one counts, so the handshake is
  // refused.
  EXPECT_FALSE(otraVersion.conectar(puerto, consulta() + "&vsn=9"));

  struct Caso {
    std::string nombre;
    std::function<void(ClienteTiempoReal&)> enviar;
    bool cierra;  // else an error reply
  };
  // Messages that cannot be read as frames cost the connection, while well-formed ones asking for
  // something impossible get an error reply. The binary texts give their length because a zero
  // byte would end them early. The short one declares five texts of 5 bytes, 7 + 25 = 32 in all,
  // but has 9; its literal is split so that ab is not read as part of the hex escape.
  const std::vector<Caso> casos = {
      {"no es JSON", [](auto& c) { c.enviar("{no json"); }, true},
      {"no es el marco", [](auto& c) { c.enviar(R"({"topic":"x","event":"phx_join"})"); }, true},
      {"binario de otro tipo", [](auto& c) { c.enviarBinario(std::string("\x09\x00\x00", 3)); }, true},
      {"binario corto", [](auto& c) { c.enviarBinario(std::string("\x03\x05\x05\x05\x05\x05\x01" "ab", 9)); }, true},
      {"mayor de 1 MB", [](auto& c) { c.enviar(std::string(TiempoReal::kLimiteMensaje + 1, ' ')); }, true},
      {"tema no unido", [](auto& c) { c.enviar("1", "2", "realtime:otra", "broadcast", {{"event", "x"}}); }, false},
      {"evento desconocido", [](auto& c) { c.enviar(nullptr, "2", "phoenix", "nada", Json::object()); }, false},
      {"unión sin configuración", [](auto& c) { c.enviar("1", "2", "realtime:sala", "phx_join", "texto"); }, false},
      {"filtro no admitido", [](auto& c) {
         // The filter has a column but no equals sign, so it holds no condition.
         c.enviar("1", "2", "realtime:sala", "phx_join",
                  {{"config", {{"postgres_changes", {{{"event", "*"}, {"table", "t"}, {"filter", "sede_id"}}}}}}});
       }, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // A fresh connection each time, since several cases end with it closed.
    auto c = conectado();
    caso.enviar(*c);
    auto m = c->leer();
    if (caso.cierra) {
      // The text after the check is evaluated only on failure, when there is a message to show.
      EXPECT_FALSE(m.has_value()) << m->datos;
    } else {
      ASSERT_TRUE(m.has_value());
      Json r = m->json();
      EXPECT_EQ(r[3], "phx_reply");
      EXPECT_EQ(r[4]["status"], "error") << r;
    }
  }
  nadaMasQueLatido(*testigo);
}

}  // namespace
}  // namespace tarvo::nube_local
