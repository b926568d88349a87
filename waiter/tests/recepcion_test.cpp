// The pairing code, the worker's schedule, the acknowledgement and the intake.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <regex>
#include <thread>

#include "core/reposo/modo_reposo.h"
#include "tools/nube_local/rpc_meseros.h"
#include "waiter/cuentas_vivo/espejo.h"
#include "waiter/enlace/codigo.h"
#include "waiter/enlace/trabajador.h"
#include "waiter/recepcion/acuse.h"
#include "waiter/recepcion/intake.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRutaPendientes = "/rest/v1/rpc/pos_obtener_comandas_pendientes";
constexpr const char* kRutaAcuse = "/rest/v1/rpc/pos_marcar_comanda_recibida";

class Recepcion : public EntornoVivo {
 protected:
  void SetUp() override {
    EntornoVivo::SetUp();
    nube_local::registrarRpcMeseros(nube);
    sql("UPDATE Configuracion_Local SET codigo_terminal = 'MESA-AB23' WHERE id = 1");
    nube.insertar("sedes", Json{{"id", "S1"}, {"codigo_terminal", "MESA-AB23"}});
    auto& m = waiter::manejadoresComanda(app);
    // The replacement handlers acknowledge for themselves, as the intake leaves that to the
    // handler when it dispatches a request.
    m.alerta = [this](App& a, const waiter::ComandaRemota& c) {
      manejadas.push_back("alerta " + c.id);
      waiter::marcarComandaRecibida(a, c.id);
    };
    m.ronda = [this](App& a, const waiter::ComandaRemota& c, const waiter::ManejadoresComanda::Lineas& items,
                     const waiter::ManejadoresComanda::Cuenta&) {
      manejadas.push_back("ronda " + c.id + " x" + std::to_string(items.size()));
      waiter::marcarComandaRecibida(a, c.id);
      return true;
    };
  }
  // created_at repeats the id, so c1, c2 and c3 are also in order of creation.
  void solicitud(const std::string& id, const std::string& tipo, Json items = Json::array({{{"nombre", "Arepa"}, {"cantidad", 1}}})) {
    nube.insertar("comandas_mesero", Json{{"id", id}, {"sede_id", "S1"}, {"tipo", tipo}, {"estado", "pendiente"},
                                          {"mesa_identificador", "Mesa 4"}, {"mesero_nombre", "Luis"},
                                          {"items", items}, {"created_at", id}});
  }
  std::string estadoLocal(const std::string& id) {
    return texto("SELECT IFNULL(estado, '') || '|' || tipo FROM Comandas_Externas WHERE id = ?", {id});
  }
  std::vector<std::string> manejadas;
};

TEST(CodigoTerminal, ElTextoDeEstado) {
  struct Caso {
    std::string instancia;
    double tasa, puntos;
    std::string esperado;
  };
  // A rate of 36.5 is written as 37.0000 and a rate of 0 as 1.0000, while the points keep their
  // two decimals.
  for (const auto& c : {Caso{"POS-1", 36.5, 0.5, "DEVICE:POS-1|TASA:37.0000|PUNTOS:0.50"},
                        Caso{"POS-1", 0, 0, "DEVICE:POS-1|TASA:1.0000|PUNTOS:0.00"},
                        Caso{"", 10, 0, "DEVICE:|TASA:10.0000|PUNTOS:0.00"}})
    EXPECT_EQ(waiter::estadoSistemaPos(c.instancia, c.tasa, c.puntos), c.esperado);
}

TEST_F(Recepcion, UnCodigoNuevoSeGuardaYSeSubeUnaVez) {
  // The fixture's code is removed so that the first call has to make one.
  sql("UPDATE Configuracion_Local SET codigo_terminal = '' WHERE id = 1");
  auto c = waiter::ObtenerCodigoTerminal(app);
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(std::regex_match(*c, std::regex("^MESA-[A-HJ-NP-Z2-9]{4}$"))) << *c;
  EXPECT_EQ(*waiter::GenerarCodigoTerminal(app), *c);
  // The upload runs as a background task, so the requests are counted only once it has finished.
  ASSERT_TRUE(tareasTerminadas());
  auto subidas = peticiones("PATCH", "sedes");
  ASSERT_EQ(subidas.size(), 1u);
  EXPECT_EQ(Json::parse(subidas[0].cuerpo)["codigo_terminal"], *c);
  auto otro = waiter::RegenerarCodigoTerminal(app);
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_NE(*otro, *c);
  // The count runs from the start of the test: one upload for the first code and one for the
  // regenerated one.
  EXPECT_EQ(peticiones("PATCH", "sedes").size(), 2u);
}

TEST_F(Recepcion, ElAcuseMarcaLaFilaSegunRespondaLaNube) {
  struct Caso {
    const char* nombre;
    std::optional<nube_local::Falla> rpc, parche;
    std::size_t parches;
    std::string estado;
  };
  // A 200 from the RPC is enough, while a 204 or a dropped connection leads to one PATCH. Any
  // answer to that PATCH, even a 401, marks the row; it stays pendiente only when both connections
  // drop.
  const Caso casos[] = {
      {"200", std::nullopt, std::nullopt, 0, "recibido"},
      {"204 y 204", nube_local::Falla{.estado = 204}, std::nullopt, 1, "recibido"},
      {"caída y 401", nube_local::Falla{.cortarConexion = true}, nube_local::Falla{.estado = 401, .cuerpo = "{}"}, 1,
       "recibido"},
      {"caída y caída", nube_local::Falla{.cortarConexion = true}, nube_local::Falla{.cortarConexion = true}, 1,
       "pendiente"},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string id = "cm-" + std::to_string(++n);
    // No state is given, so the row starts with the table's default, the pendiente that the last
    // case expects to find unchanged.
    sql("INSERT INTO Comandas_Externas (id, tipo, mesa_identificador) VALUES (?, 'alerta_pago', 'Mesa 1')", {id});
    // Failures and recorded requests carry over between cases, so both are cleared to make the
    // PATCH count belong to this one.
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    if (c.rpc) nube.fallar("POST", kRutaAcuse, *c.rpc);
    if (c.parche) nube.fallar("PATCH", "/rest/v1/comandas_mesero", *c.parche);
    waiter::marcarComandaRecibida(app, id);
    EXPECT_EQ(peticiones("PATCH", "comandas_mesero").size(), c.parches) << c.nombre;
    EXPECT_EQ(estadoLocal(id), c.estado + "|alerta_pago") << c.nombre;
  }
}

TEST_F(Recepcion, LasAlertasPendientesSeListanCuentanYDescartan) {
  // Each alert is a minute older than the one before, which makes a0 the newest and the first in
  // the list. The list stops at 20 while the count covers all 25.
  for (int i = 0; i < 25; ++i)
    sql("INSERT INTO Comandas_Externas (id, tipo, mesa_identificador, mesero_nombre, recibido_en) VALUES (?, "
        "'alerta_pago', 'Mesa 1', 'Luis', datetime('now', ?))",
        {"a" + std::to_string(i), "-" + std::to_string(i) + " minutes"});
  auto lista = waiter::ObtenerAlertasPago(app);
  ASSERT_TRUE(lista.has_value());
  ASSERT_EQ(lista->size(), 20u);
  EXPECT_EQ(lista->front().id, "a0");
  EXPECT_EQ(lista->front().cliente, "");
  EXPECT_EQ(*waiter::GetAlertasPagoCount(app), 25);
  // Dismissing an alert twice, or one that does not exist, succeeds without effect, so three calls
  // lower the count by one.
  for (const char* id : {"a0", "a0", "no-existe"}) EXPECT_TRUE(waiter::DismissAlertaPago(app, id).has_value());
  EXPECT_EQ(*waiter::GetAlertasPagoCount(app), 24);
  waiter::emitirAlertaPago(app, "Mesa 1", "Luis", "", "Zelle", "a1");  // no window yet: nothing, no failure
}

TEST_F(Recepcion, LaRecepcionArchivaDespachaYAcusa) {
  solicitud("c1", "alerta_pago");
  solicitud("c2", "");
  // The type is compared with its case: this is no payment alert, and with no lines it is no round
  // either, so no handler runs. An empty type with lines, like c2, is a round.
  solicitud("c3", "Alerta_pago", Json::array());
  waiter::procesarComandasPendientes(app);
  EXPECT_EQ(manejadas, (std::vector<std::string>{"alerta c1", "ronda c2 x1"}));
  EXPECT_EQ(estadoLocal("c1"), "recibido|alerta_pago");
  EXPECT_EQ(estadoLocal("c2"), "recibido|");
  EXPECT_EQ(estadoLocal("c3"), "recibido|Alerta_pago");  // no lines: acknowledged only
  // Handled once: a request the cloud hands over again is only acknowledged.
  sql("UPDATE Comandas_Externas SET estado = 'pendiente' WHERE id = 'c2'");
  // Puts all the requests back to pendiente in the cloud so that the second run receives them
  // again. The local row of c2 says pendiente too, so it is not that state which keeps it from
  // being handled twice.
  nube.actualizar("comandas_mesero", [](const Json&) { return true; }, Json{{"estado", "pendiente"}});
  manejadas.clear();
  waiter::procesarComandasPendientes(app);
  EXPECT_TRUE(manejadas.empty());
}

// A request's handling does not wait for the cloud to answer the one
// before's acknowledgement: the first one is held in the stand-in until the
// last round has been handled. The run still returns with every request
// acknowledged once and marked; the same request twice in one batch is
// handled once.
TEST_F(Recepcion, LosAcusesNoFrenanLasRondasSiguientes) {
  for (const char* id : {"c1", "c2", "c3"}) solicitud(id, "");
  // The lambda is called on the spot, so the answer is fixed here as c1, c2, c3 and c2 again.
  nube.fallar("POST", kRutaPendientes, {.estado = 200, .cuerpo = [&] {
                                          Json v = nube.filas("comandas_mesero");
                                          v.push_back(v[1]);
                                          return v.dump();
                                        }()});
  std::promise<void> ultima;
  bool acuseRetenidoHastaLaUltima = false;
  // Only the first acknowledgement is held. If the rounds waited for it, c3 would never be
  // reached; the 5 s limit turns that into a false flag instead of a test that hangs.
  nube.fallar("POST", kRutaAcuse, {.veces = 1, .alLlegar = [&] {
                                     acuseRetenidoHastaLaUltima =
                                         ultima.get_future().wait_for(5s) == std::future_status::ready;
                                   }});
  auto& ronda = waiter::manejadoresComanda(app).ronda;
  // ronda is a reference to the handler being replaced, so the old one is copied into the capture
  // before the assignment overwrites it.
  ronda = [this, &ultima, anterior = ronda](App& a, const waiter::ComandaRemota& c,
                                            const waiter::ManejadoresComanda::Lineas& items,
                                            const waiter::ManejadoresComanda::Cuenta& cuenta) {
    const bool r = anterior(a, c, items, cuenta);
    // A promise can be fulfilled once, and a second set_value would throw; c3 comes only once in
    // the batch.
    if (c.id == "c3") ultima.set_value();
    return r;
  };
  waiter::procesarComandasPendientes(app);
  EXPECT_TRUE(acuseRetenidoHastaLaUltima);
  EXPECT_EQ(manejadas, (std::vector<std::string>{"ronda c1 x1", "ronda c2 x1", "ronda c3 x1"}));
  // A multiset keeps repeats, so a request acknowledged twice would show, and it does not depend
  // on the order in which the acknowledgements arrive.
  std::multiset<std::string> acusadas;
  for (const auto& s : nube.solicitudes("POST", kRutaAcuse)) acusadas.insert(Json::parse(s.cuerpo)["p_comanda_id"]);
  EXPECT_EQ(acusadas, (std::multiset<std::string>{"c1", "c2", "c3"}));
  for (const char* id : {"c1", "c2", "c3"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(estadoLocal(id), "recibido|");
  }
}

TEST_F(Recepcion, LasLineasSeGuardanTalCualYUnaSolicitudMalFormadaNoFrenaLasDemas) {
  // m1 has a text where the tip's number belongs, which spoils that element alone.
  nube.fallar("POST", kRutaPendientes,
              {.estado = 200,
               .cuerpo = R"([{"id":"m1","tipo":"x","propina":"dos","mesa_identificador":"Mesa 1"},
                {"id":"m2","tipo":"","mesa_identificador":"Mesa 2","items":[ {"cantidad":2.50} ]}])"});
  testing::internal::CaptureStderr();
  waiter::procesarComandasPendientes(app);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[MeseroSync] Solicitud m1 ignorada: formato inválido"), std::string::npos) << log;
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Comandas_Externas WHERE id = 'm1'"), 0);
  // The spaces and the 2.50 have to survive: parsing the lines and writing them out again would
  // give 2.5 without the spaces.
  EXPECT_EQ(texto("SELECT items_json FROM Comandas_Externas WHERE id = 'm2'"), R"([ {"cantidad":2.50} ])");
  EXPECT_EQ(manejadas, std::vector<std::string>{"ronda m2 x1"});
}

TEST_F(Recepcion, UnaRespuestaQueNoSirveNoArchivaNada) {
  // An error status, a dropped connection, a body that is not JSON and one that is not UTF-8 must
  // all end the run with an empty archive, though a request is waiting.
  for (const auto& f : {nube_local::Falla{.estado = 500, .cuerpo = "[]"}, nube_local::Falla{.cortarConexion = true},
                        nube_local::Falla{.estado = 200, .cuerpo = "no es json"},
                        nube_local::Falla{.estado = 200, .cuerpo = "\xff\xfe"}}) {
    nube.quitarFallas();
    solicitud("r1", "alerta_pago");
    nube.fallar("POST", kRutaPendientes, f);
    waiter::procesarComandasPendientes(app);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Comandas_Externas"), 0);
  }
}

// Hostile requests are stored as text and handled; an element whose texts
// are not UTF-8 is skipped like any malformed one.
TEST_F(Recepcion, SolicitudesHostilesSeGuardanComoTextoYNoFrenanElLote) {
  // Mixes a closing quote, an SQL statement and the LIKE wildcards, then grows past 10 KiB with
  // control bytes and terminal escapes.
  std::string mesa = "Mesa 4'; DROP TABLE Pedidos; -- \" % _ ";
  while (mesa.size() < 10 * 1024) mesa += "\x01\x1b[0m%'\"";
  // Used as a LIKE pattern, the % in the account marker would match any account, P-otra included.
  Json hostil{{"id", "h1"}, {"tipo", ""}, {"mesa_identificador", mesa}, {"comentario_general", "[CUENTA_ID:%]"},
              {"items", Json::array({{{"nombre", mesa}, {"cantidad", 1}}})}};
  // Joined by hand because dump() throws on text that is not UTF-8, and h2 needs the bytes FF FE
  // inside its table name.
  const std::string cuerpo = "[" + hostil.dump() +
                             R"(,{"id":"h2","tipo":"","mesa_identificador":"Mesa )" + std::string("\xff\xfe") +
                             R"(","items":[{"cantidad":1}]},{"id":"h3","tipo":"alerta_pago","mesa_identificador":"Mesa 5"}])";
  nube.fallar("POST", kRutaPendientes, {.estado = 200, .cuerpo = cuerpo, .veces = 1});
  pedido({.id = "P-otra", .nombre = "Mesa 50 - Ana", .fecha = "-1 hours"});
  // Starts with a value so that a handler that never ran cannot be mistaken for one that was given
  // no account.
  std::optional<waiter::CuentaEncontrada> cuenta{waiter::CuentaEncontrada{.id = "sin buscar"}};
  waiter::manejadoresComanda(app).ronda = [&](App& a, const waiter::ComandaRemota& c,
                                              const waiter::ManejadoresComanda::Lineas&,
                                              const waiter::ManejadoresComanda::Cuenta& encontrada) {
    manejadas.push_back("ronda " + c.id);
    cuenta = encontrada;
    waiter::marcarComandaRecibida(a, c.id);
    return true;
  };
  testing::internal::CaptureStderr();
  waiter::procesarComandasPendientes(app);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(manejadas, (std::vector<std::string>{"ronda h1", "alerta h3"}));
  EXPECT_FALSE(cuenta.has_value());
  EXPECT_EQ(texto("SELECT mesa_identificador FROM Comandas_Externas WHERE id = 'h1'"), mesa);
  // The table and its one account are still there, so the statement inside the table name was kept
  // as text and not run.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Pedidos"), 1);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Comandas_Externas WHERE id = 'h2'"), 0);
  EXPECT_NE(log.find("[MeseroSync] Solicitud h2 ignorada: formato inválido"), std::string::npos) << log.substr(0, 300);
}

// Two runs started together take turns, the whole of the first one
// (acknowledgements included) before the second one's fetch; a mirror a
// handler starts does not wait for the lock.
TEST_F(Recepcion, DosRecepcionesSeTurnanYElEspejoNoEspera) {
  // The request is for Mesa 4, so this account is the one the handler should be given.
  pedido({.id = "P4", .mesa = "4", .fecha = "-1 hours", .total = 3});
  linea("P4", "A", "Arepa", 1, 3);
  solicitud("c1", "");
  std::thread segunda;
  // While the first run's fetch is held in the stand-in, the second run starts.
  nube.fallar("POST", kRutaPendientes,
              {.demora = 200ms, .veces = 1, .alLlegar = [&] {
                 // Started from inside the first run's fetch, when that run already has its turn;
                 // the 200 ms delay gives the second one time to arrive and wait.
                 segunda = std::thread([this] { waiter::procesarComandasPendientes(app); });
               }});
  // No real count comes near 99, so the check below fails if the handler never runs.
  std::size_t busquedasDuranteLaRonda = 99;
  bool espejoTerminado = false;
  waiter::manejadoresComanda(app).ronda = [&](App& a, const waiter::ComandaRemota& c,
                                              const waiter::ManejadoresComanda::Lineas&,
                                              const waiter::ManejadoresComanda::Cuenta& cuenta) {
    EXPECT_TRUE(cuenta.has_value());
    std::promise<void> hecho;
    a.tareas().lanzar("espejo de prueba", [&](const SenalParada&) {
      waiter::sincronizarCuentaAbiertaEnVivo(a, "P4");
      hecho.set_value();
    });
    // If the mirror needed the intake's lock it would wait for this run while this run waits for
    // it; the limit of 10 s ends that with a false flag.
    espejoTerminado = hecho.get_future().wait_for(10s) == std::future_status::ready;
    waiter::marcarComandaRecibida(a, c.id);
    // Counted after the acknowledgement, so a 1 means that the second run had still not fetched by
    // then.
    busquedasDuranteLaRonda = nube.solicitudes("POST", kRutaPendientes).size();
    return true;
  };
  waiter::procesarComandasPendientes(app);
  // Joined before the routes are read, since the second fetch is part of the expected order.
  segunda.join();
  EXPECT_TRUE(espejoTerminado);
  EXPECT_EQ(busquedasDuranteLaRonda, 1u);
  EXPECT_EQ(idsEnNube(), std::vector<std::string>{"P4"});
  std::vector<std::string> orden;
  for (const auto& r : rutas())
    if (r.starts_with("POST rpc/")) orden.push_back(r);
  EXPECT_EQ(orden, (std::vector<std::string>{"POST rpc/pos_obtener_comandas_pendientes",
                                             "POST rpc/pos_marcar_comanda_recibida",
                                             "POST rpc/pos_obtener_comandas_pendientes"}));
}

TEST(MarcadoresComanda, ValoresYMesa) {
  // The value is trimmed. A marker that is never closed gives an empty text, while one in another
  // case is not found and gives nullopt.
  EXPECT_EQ(waiter::valorMarcador("x [CUENTA_ID: abc ] y", "[CUENTA_ID:"), "abc");
  EXPECT_EQ(waiter::valorMarcador("x [CUENTA_ID: abc", "[CUENTA_ID:"), "");
  EXPECT_EQ(waiter::valorMarcador("x [cuenta_id:abc]", "[CUENTA_ID:"), std::nullopt);
  struct Caso {
    std::string mesa, numero, etiqueta;
  };
  // A leading "mesa " in any case is dropped, so "MESA 7" gives 7. "Mesa" alone has nothing after
  // it and is kept whole, which makes its label "Mesa Mesa".
  for (const auto& c : {Caso{"mesa 7", "7", "Mesa 7"}, Caso{"MESA 7", "7", "Mesa 7"}, Caso{"Mesa", "Mesa", "Mesa Mesa"},
                        Caso{"Terraza 2", "Terraza 2", "Mesa Terraza 2"}}) {
    waiter::ComandaRemota r;
    r.mesa_identificador = c.mesa;
    auto m = waiter::mesaDeComanda(r);
    EXPECT_EQ(m.numero, c.numero) << c.mesa;
    EXPECT_EQ(m.etiqueta, c.etiqueta) << c.mesa;
  }
  waiter::ComandaRemota r;
  // An account id of blanks counts as none, so the reference comes from the marker in the comment.
  r.pos_cuenta_id = "   ";
  r.comentario_general = "[CUENTA_ID:cta-9]";
  EXPECT_EQ(waiter::mesaDeComanda(r).referencia, "cta-9");
}

// The schedule, with pauses that return at once: reconciliations on the
// ninth ticks while awake, 30-s pauses while resting.
TEST_F(Recepcion, ElTrabajadorSigueSuHorario) {
  sql("UPDATE Configuracion_Local SET modulo_mesero_activo = 1 WHERE id = 1");
  fijarAlDespertarReposo(app, {});  // the worker's own ticks only
  auto& a = waiter::accionesMesero(app);
  std::mutex mx;
  std::vector<std::string> hechos;
  int pausas = 0;
  // The hooks run on the worker's task, so what they share is guarded by mx.
  a.recibir = [&](App&) {
    std::lock_guard l(mx);
    hechos.push_back("recibir");
  };
  a.conciliar = [&](App&, bool forzar) {
    std::lock_guard l(mx);
    // Stamped with the pauses made so far, which places each reconciliation in the schedule:
    // "forzada@0" ran before the first pause.
    hechos.push_back(std::string(forzar ? "forzada" : "conciliar") + "@" + std::to_string(pausas));
  };
  a.pausar = [&](App& ap, std::chrono::steady_clock::duration d) {
    std::lock_guard l(mx);
    ++pausas;
    // The loop is certain to be active here, because it is the one calling this hook.
    if (pausas == 1) waiter::StartMeseroSyncWorker(ap);  // while the loop runs: refused
    if (pausas == 9) SetModoReposo(ap, true);        // rests during the tick n = 8
    if (pausas == 10) {
      EXPECT_EQ(d, std::chrono::steady_clock::duration(30s));
      SetModoReposo(ap, false);
    }
    // Returning true stops the loop, which happens at the nineteenth pause.
    return pausas > 18;
  };
  testing::internal::CaptureStderr();
  waiter::StartMeseroSyncWorker(app);
  ASSERT_TRUE(tareasTerminadas());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[MeseroSync] Worker iniciado. Terminal: MESA-AB23"), std::string::npos) << log;
  EXPECT_NE(log.find("[MeseroSync] Worker ya está activo, ignorando instancia duplicada."), std::string::npos);
  EXPECT_NE(log.find("[MeseroSync] Deteniendo worker por cierre de aplicación."), std::string::npos);
  std::vector<std::string> conciliaciones;
  for (const auto& h : hechos)
    if (h != "recibir") conciliaciones.push_back(h);
  // One is forced at the start. The one due after nine pauses is skipped because the ninth pause
  // put the till to rest, and the next comes after eighteen.
  EXPECT_EQ(conciliaciones, (std::vector<std::string>{"forzada@0", "conciliar@18"}));
  // One receipt for each of the nineteen pauses, with none missing for the resting tick.
  EXPECT_EQ(std::count(hechos.begin(), hechos.end(), "recibir"), 19);
  EXPECT_EQ(peticiones("PATCH", "sedes").size(), 2u);
}

}  // namespace
}  // namespace tarvo::pruebas
