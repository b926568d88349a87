// The outbox worker in fake time, its senders a recording fake: each row's
// history under one answer, the cut of a batch, the order of an account's
// copies and removal and of a sale and its changes, the pick of a batch.
#include <gtest/gtest.h>

#include <thread>

#include "sync/salida/cola.h"
#include "sync/salida/en_serie.h"
#include "sync/tests/salida_entorno.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;
using pruebas::EntornoSalida;

class TrabajadorSalidaTest : public EntornoSalida {};

struct Historia {
  const char* nombre;
  std::string respuesta;
  std::string payload;
  int rondas;
  std::vector<std::string> estados;  // after each round
  int renovaciones;
  int64_t fallosDespues;  // the breaker held 2 before
  const char* lineaLog;
};

TEST_F(TrabajadorSalidaTest, CadaRespuestaDaSuHistoriaALaFila) {
  const std::string cuenta = R"({"id":"m1","sede_id":"s1"})";
  const Historia casos[] = {
      {"validación", "HTTP 422: {\"message\":\"bad\"}", cuenta, 3,
       {"pendiente|1|20", "pendiente|2|40", "cuarentena|3|21600"}, 0, 2,
       "[SyncWorker DLQ] Item f1 (pos_cuentas_abiertas) aislado en CUARENTENA por error 4xx de validación (3 "
       "intentos): HTTP 422: {\"message\":\"bad\"}"},
      // 1000 s between rounds: every round is a periodic revival; the pause
      // of 30 min ends between the 6th and 7th round.
      {"servidor", "HTTP 500: oops", cuenta, 7,
       {"pendiente|1|20", "pendiente|2|40", "pendiente|3|80", "pendiente|4|160", "fallido|5|1800", "fallido|5|800",
        "pendiente|3|80"},
       0, 8, "[SyncWorker] Item f1 pausado en estado 'fallido' (30m) tras 5 intentos: HTTP 500: oops"},
      {"mesa abierta", "HTTP 409: {\"message\":\"duplicate key value violates unique constraint \\\"idx_unica_mesa_abierta\\\"\"}",
       cuenta, 1, {"borrada"}, 0, 2,
       "[SyncWorker] Ignorando sincronización por mesa ya abierta (Race Condition resuelta). ID: f1"},
      {"mesa abierta, otra forma", "HTTP 409: violates unique constraint on pos_cuentas_abiertas", cuenta, 1,
       {"borrada"}, 0, 2, "Race Condition resuelta"},
      {"éxito", "", cuenta, 1, {"borrada"}, 0, 0, "[SyncWorker] Item f1 (pos_cuentas_abiertas) sincronizado exitosamente."},
      {"sesión sin curar", "HTTP 401: JWT expired", cuenta, 1, {"pendiente|1|20"}, 1, 2,
       "[SyncWorker] Error en item f1 (intento 1/5), próximo en 20s: HTTP 401: JWT expired"},
      {"payload inválido", "", "[1,2]", 3, {"pendiente|1|20", "pendiente|2|40", "cuarentena|3|21600"}, 0, 2,
       "payload JSON inválido"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Sync_Outbox");
    interruptor().recordSuccess();
    (void)interruptor().recordTransientFailure();
    (void)interruptor().recordTransientFailure();
    renovaciones = 0;
    respuesta = [r = c.respuesta](const salida::OutboxItem&) { return r; };
    encolar("f1", "pos_cuentas_abiertas", "UPSERT", c.payload, 5);
    std::vector<std::string> vistos;
    testing::internal::CaptureStderr();
    correr(c.rondas, 1000s, [&](int) { vistos.push_back(estadoFila("f1")); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(vistos, c.estados);
    EXPECT_EQ(renovaciones.load(), c.renovaciones);
    EXPECT_EQ(interruptor().fallos(), c.fallosDespues);
    EXPECT_NE(log.find(c.lineaLog), std::string::npos) << log;
    if (c.estados.back() != "borrada") {
      const std::string esperado = c.payload == "[1,2]" ? "payload JSON inválido" : c.respuesta;
      EXPECT_EQ(valor("SELECT error_ultimo FROM Sync_Outbox WHERE id = 'f1'"), esperado);
    }
  }
}

TEST_F(TrabajadorSalidaTest, UnReinicioDevuelveLosPausadosACeroYLaCuarentenaADos) {
  encolar("pausada", "productos", "UPSERT", "{}", 50, "fallido", 5, haceSegundos(-1800));
  encolar("aislada", "productos", "UPSERT", "{}", 40, "cuarentena", 3, haceSegundos(-21600));
  encolar("enviada", "abono_credito", "INSERT", "{}", 30, "enviado", 0);
  correr(0, 0s);
  EXPECT_EQ(estadoFila("pausada"), "pendiente|0|∅");
  EXPECT_EQ(estadoFila("aislada"), "pendiente|2|∅");
  EXPECT_EQ(estadoFila("enviada"), "enviado|0|∅");
}

TEST_F(TrabajadorSalidaTest, ElTercerFalloTransitorioCortaElLoteYElCircuitoEspera) {
  for (int i = 1; i <= 5; ++i) encolar("r" + std::to_string(i), "productos", "UPSERT", "{}", 100 - i);
  respuesta = [](const salida::OutboxItem&) { return std::string("HTTP 503: busy"); };
  testing::internal::CaptureStderr();
  correr(2, 10s);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_EQ(estadoFila("r4"), "pendiente|0|∅");
  EXPECT_EQ(estadoFila("r5"), "pendiente|0|∅");
  // 30 s plus the middle draw of its quarter: 33.75 s.
  EXPECT_NE(log.find("[SyncWorker] Cortando lote actual para proteger la nube (enfriamiento 34s)."), std::string::npos)
      << log;
  EXPECT_NE(log.find("[SyncWorker] Circuito abierto, pausando envíos por 24s..."), std::string::npos) << log;
}

TEST_F(TrabajadorSalidaTest, LaRemocionDeUnaCuentaSeLlevaSusCopiasAnterioresYNoLasPosteriores) {
  // The old copy waits for its back-off; the removal goes through.
  encolar("copia-vieja", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","numero_documento":"Mesa 4"})", 300,
          "pendiente", 1, haceSegundos(-60));
  encolar("otra-cuenta", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m10"})", 280, "pendiente", 1,
          haceSegundos(-60));
  encolar("remocion", "pos_cuentas_abiertas?id=eq.m1", "DELETE", "{}", 200);
  encolar("copia-nueva", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","numero_documento":"Mesa 4"})", 100);
  correr(1, 1s);
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"remocion", "copia-nueva"}));
  EXPECT_EQ(estadoFila("copia-vieja"), "borrada");
  EXPECT_EQ(estadoFila("otra-cuenta"), "pendiente|1|59");
  // A paused or quarantined copy would be revived and sent later: it goes too.
  encolar("copia-pausada", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1"})", 90, "fallido", 5);
  encolar("copia-aislada", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1"})", 80, "cuarentena", 3);
  encolar("remocion-2", "pos_cuentas_abiertas?id=eq.m1", "DELETE", "{}", 70);
  salida::borrarEnviada(db(), salida::OutboxItem{"remocion-2", "pos_cuentas_abiertas?id=eq.m1", "DELETE", "{}", 0});
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox"), "1");
}

// A copy of an account older than a row of it still queued is moot: the
// newer row decides what the cloud holds, and the old one sent first would
// show a charged table open for a while.
TEST_F(TrabajadorSalidaTest, UnaCopiaConUnaFilaMasNuevaDeSuCuentaEnColaNoSeEnvia) {
  struct Caso {
    const char* nombre;
    std::string entidad, operacion, payload;
  };
  const Caso casos[] = {
      {"una remoción más nueva", "pos_cuentas_abiertas?id=eq.m1", "DELETE", "{}"},
      {"una copia más nueva", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","total":9})"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Sync_Outbox");
    {
      std::lock_guard lk(m);
      enviados.clear();
    }
    encolar("copia-vieja", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","total":5})", 300);
    encolar("otra-cuenta", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m10"})", 250);
    encolar("nueva", c.entidad, c.operacion, c.payload, 200);
    correr(1, 1s);
    EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"otra-cuenta", "nueva"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox"), "0");
  }
}

// The live removal of an account that comes while the worker sends one of
// its copies goes after that send, never ahead of it.
TEST_F(TrabajadorSalidaTest, UnRetiroEnVivoDuranteElEnvioDeUnaCopiaVaDespues) {
  encolar("copia", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1"})", 300);
  std::vector<std::string> orden;
  auto& t = salida::emisoresSalida(app);
  const salida::Emisor falso = t.rest;
  t.rest = [&, falso](App& a, const salida::OutboxItem& f, const nlohmann::json& p, http::Cliente& cl,
                      const std::string& url, const std::string& clave, std::string& tok) {
    salida::enSerie(a, {"pos_cuentas_abiertas", "m1"}, [&] { orden.push_back("retiro en vivo"); });
    auto r = falso(a, f, p, cl, url, clave, tok);
    orden.push_back("copia enviada");
    return r;
  };
  correr(1, 1s);
  t.rest = falso;
  EXPECT_EQ(orden, (std::vector<std::string>{"copia enviada", "retiro en vivo"}));
}

TEST_F(TrabajadorSalidaTest, LosCambiosDeUnaVentaEsperanAQueLaVentaSeVaya) {
  encolar("venta", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v1"}})", 300, "pendiente", 1,
          haceSegundos(-25));
  encolar("otra-venta", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v10"},"nota":"v1"})", 290);
  encolar("anulacion", "anular_venta_rpc", "RPC", R"({"p_id_pos":"v1"})", 200);
  encolar("nota", "ventas_facturas?id_pos=eq.v1", "UPDATE", R"({"notas":"sin hielo"})", 100);
  std::vector<std::vector<std::string>> porRonda;
  correr(2, 20s, [&](int) { porRonda.push_back(enviadosHastaAhora()); });
  // The first round sends only the other sale; the sale goes in the
  // second, its void and note right after it.
  ASSERT_EQ(porRonda.size(), 2u);
  EXPECT_EQ(porRonda[0], (std::vector<std::string>{"otra-venta"}));
  EXPECT_EQ(estadoFila("anulacion"), "borrada");
  EXPECT_EQ(porRonda[1], (std::vector<std::string>{"otra-venta", "venta", "anulacion", "nota"}));
}

// A round writes its sales' removals together at its end: a sale accepted
// earlier in the round is not sent again meanwhile by another path (the
// immediate flush), though its row is still in the file.
TEST_F(TrabajadorSalidaTest, UnaVentaAceptadaEnLaRondaNoSeEnviaOtraVezAntesDeSuBaja) {
  const salida::OutboxItem primera{"v1", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v1"}})", 0};
  encolar(primera.ID, primera.Entidad, primera.Operacion, primera.Payload, 300);
  encolar("v2", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v2"}})", 200);
  auto& t = salida::emisoresSalida(app);
  const salida::Emisor falso = t.venta;
  std::string filaDuranteLaRonda;
  bool otraVezAceptada = false;
  t.venta = [&, falso](App& a, const salida::OutboxItem& f, const nlohmann::json& p, http::Cliente& cl,
                       const std::string& url, const std::string& clave, std::string& tok) {
    if (f.ID == "v2") {
      filaDuranteLaRonda = estadoFila(primera.ID);
      std::string token = tok;
      otraVezAceptada = salida::enviarFila(a, db(), primera, cl, url, clave, token).has_value();
    }
    return falso(a, f, p, cl, url, clave, tok);
  };
  correr(1, 1s);
  t.venta = falso;
  EXPECT_NE(filaDuranteLaRonda, "borrada");
  EXPECT_TRUE(otraVezAceptada);
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"v1", "v2"}));
  EXPECT_EQ(estadoFila("v1"), "borrada");
  EXPECT_EQ(estadoFila("v2"), "borrada");
}

TEST_F(TrabajadorSalidaTest, UnaVentaRetenidaNoCuentaIntentosYUnaEnCuarentenaNoRetieneNada) {
  encolar("venta", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v1"}})", 300, "pendiente", 1,
          haceSegundos(-600));
  encolar("anulacion", "anular_venta_rpc", "RPC", R"({"p_id_pos":"v1"})", 200);
  encolar("nota", "ventas_facturas?id_pos=eq.v1", "UPDATE", "{}", 100);
  correr(2, 10s);
  EXPECT_TRUE(enviadosHastaAhora().empty());
  EXPECT_EQ(estadoFila("anulacion"), "pendiente|0|∅");
  EXPECT_EQ(estadoFila("nota"), "pendiente|0|∅");
  // Quarantined at the worker's start it would be revived; here it is
  // quarantined while the worker runs.
  sql("UPDATE Sync_Outbox SET estado = 'cuarentena' WHERE id = 'venta'");
  auto r = salida::leerLote(db(), ahoraTexto(), 50);
  ASSERT_TRUE(r.has_value());
  for (const auto& f : *r) EXPECT_FALSE(salida::esperaSuVenta(db(), f)) << f.ID;
}

TEST_F(TrabajadorSalidaTest, ElLoteTomaCincuentaFilasDebidasLasMasViejasPrimero) {
  for (int i = 0; i < 60; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "d%02d", i);
    encolar(id, "productos", "UPSERT", "{}", 1000 - i);
  }
  encolar("futura", "productos", "UPSERT", "{}", 5000, "pendiente", 1, haceSegundos(-30));
  encolar("vencida", "productos", "UPSERT", "{}", 4000, "pendiente", 1, haceSegundos(30));
  encolar("vacia", "productos", "UPSERT", "{}", 3900, "pendiente", 1, std::string());
  encolar("agotada", "productos", "UPSERT", "{}", 5000, "pendiente", 5);
  encolar("pausada", "productos", "UPSERT", "{}", 5000, "fallido", 5);
  encolar("aislada", "productos", "UPSERT", "{}", 5000, "cuarentena", 3);
  encolar("enviada", "productos", "UPSERT", "{}", 5000, "enviado", 0);
  sql("UPDATE Sync_Outbox SET max_intentos = NULL, intentos = NULL WHERE id = 'd59'");
  auto r = salida::leerLote(db(), ahoraTexto(), 50);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 50u);
  EXPECT_EQ((*r)[0].ID, "vencida");
  EXPECT_EQ((*r)[1].ID, "vacia");
  EXPECT_EQ((*r)[2].ID, "d00");
  EXPECT_EQ((*r)[49].ID, "d47");
  for (const auto& f : *r) EXPECT_TRUE(f.ID[0] == 'd' || f.ID == "vencida" || f.ID == "vacia") << f.ID;
  // NULL attempts and limit read as 0 and 5.
  auto todos = salida::leerLote(db(), ahoraTexto(), 100);
  ASSERT_TRUE(todos.has_value());
  EXPECT_EQ(todos->size(), 62u);
  EXPECT_EQ(todos->back().ID, "d59");
  EXPECT_EQ(todos->back().Intentos, 0);
}

TEST_F(TrabajadorSalidaTest, SinFilasNoHayPeticionNiLinea) {
  testing::internal::CaptureStderr();
  correr(3, 10s);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(enviadosHastaAhora().empty());
  EXPECT_EQ(log.find("items pendientes"), std::string::npos) << log;
  EXPECT_NE(log.find("[SyncWorker] Iniciando worker de sincronización en segundo plano..."), std::string::npos);
  EXPECT_NE(log.find("[SyncWorker] Deteniendo worker por cierre de aplicación."), std::string::npos);
}

TEST_F(TrabajadorSalidaTest, SinNubeLaColaEsperaComoEsta) {
  encolar("pausada", "productos", "UPSERT", "{}", 50, "fallido", 5, haceSegundos(-1800));
  encolar("debida", "productos", "UPSERT", "{}", 40);
  testing::internal::CaptureStderr();
  correr(3, 1000s, {}, "", " ");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(enviadosHastaAhora().empty());
  EXPECT_EQ(estadoFila("pausada"), "fallido|5|-1200");
  EXPECT_EQ(estadoFila("debida"), "pendiente|0|∅");
  const std::string linea = "[SyncWorker] Sin dirección o clave de la nube: la cola espera.";
  EXPECT_NE(log.find(linea), std::string::npos) << log;
  EXPECT_EQ(log.find(linea), log.rfind(linea));
}

TEST_F(TrabajadorSalidaTest, LaReconciliacionArrancaAlInicioYEnCadaRevivida) {
  std::atomic<int> reconciliaciones{0};
  salida::estadoSalida(app).SincronizarVentasPendientes = [&](App&) { ++reconciliaciones; };
  correr(4, 500s);  // revivals at 1000 s and 2000 s
  for (int i = 0; i < 400 && reconciliaciones < 3; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(reconciliaciones.load(), 3);
}

TEST_F(TrabajadorSalidaTest, UnSegundoArranqueSeNiegaYLaParadaTerminaElLoteAntes) {
  salida::estadoSalida(app).trabajador = 1;
  testing::internal::CaptureStderr();
  salida::StartSyncWorker(app, nube.url(), nube.clave());
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "[SyncWorker] Worker ya está en ejecución, ignorando llamada duplicada."),
            std::string::npos);
  salida::estadoSalida(app).trabajador = 0;

  // The stop fires while the first row is sent: the other two still go.
  for (int i = 1; i <= 3; ++i) encolar("r" + std::to_string(i), "productos", "UPSERT", "{}", 10 - i);
  respuesta = [this](const salida::OutboxItem&) {
    parada->disparar();
    return std::string();
  };
  salida::AjustesTrabajador a;
  a.pausa = 1ms;
  a.esperaReconciliacion = 0s;
  testing::internal::CaptureStderr();
  salida::StartSyncWorker(app, nube.url(), nube.clave(), a);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_NE(log.find("[SyncWorker] Deteniendo worker por cierre de aplicación."), std::string::npos) << log;
  EXPECT_EQ(salida::estadoSalida(app).trabajador.load(), 0);
}

// Nothing due: the worker sits in its pause until the stop ends it (an hour's
// pause would hang the test if the stop waited for it).
TEST_F(TrabajadorSalidaTest, LaParadaDuranteLaPausaLoTermina) {
  salida::AjustesTrabajador a;
  a.pausa = std::chrono::hours(1);
  a.esperaReconciliacion = 0s;
  testing::internal::CaptureStderr();
  std::thread trabajador([&] { salida::StartSyncWorker(app, nube.url(), nube.clave(), a); });
  while (salida::estadoSalida(app).trabajador.load() == 0) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  parada->disparar();
  trabajador.join();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[SyncWorker] Deteniendo worker por cierre de aplicación."), std::string::npos) << log;
  EXPECT_EQ(salida::estadoSalida(app).trabajador.load(), 0);
  EXPECT_TRUE(enviadosHastaAhora().empty());
}

// A whole batch sent and accepted goes on at once; a failure, a held row or
// a short batch keeps the pause, so the breaker still sees every failure.
TEST_F(TrabajadorSalidaTest, UnLoteCompletoSigueSinPausaYUnFalloLaDevuelve) {
  struct Caso {
    const char* nombre;
    std::string falla;  // the row that fails, "" for none
    std::size_t enviadas;
  } casos[] = {
      {"todo aceptado", "", 120},
      {"un fallo en el primer lote", "r010", 50},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Sync_Outbox");
    {
      std::lock_guard lk(m);
      enviados.clear();
    }
    for (int i = 0; i < 120; ++i) {
      char id[8];
      std::snprintf(id, sizeof id, "r%03d", i);
      encolar(id, "productos", "UPSERT", "{}", 1000 - i);
    }
    respuesta = [f = c.falla](const salida::OutboxItem& fila) {
      return fila.ID == f ? std::string("HTTP 500: oops") : std::string();
    };
    correr(1, 1s);
    EXPECT_EQ(enviadosHastaAhora().size(), c.enviadas);
  }
}

// A debt payment applied before its sale's document would be erased by it.
TEST_F(TrabajadorSalidaTest, UnAbonoEsperaASuVenta) {
  encolar("venta", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v1"}})", 300);
  encolar("abono", "abono_credito", "INSERT", R"({"pago_id":"a1","pedido_id":"v1","monto_usd":4})", 200);
  bool ventaFalla = true;
  respuesta = [&](const salida::OutboxItem& f) {
    return f.ID == "venta" && ventaFalla ? std::string("HTTP 500: oops") : std::string();
  };
  std::vector<std::vector<std::string>> porRonda;
  correr(2, 30s, [&](int) {
    porRonda.push_back(enviadosHastaAhora());
    ventaFalla = false;
  });
  ASSERT_EQ(porRonda.size(), 2u);
  EXPECT_EQ(porRonda[0], (std::vector<std::string>{"venta"}));
  EXPECT_EQ(estadoFila("abono"), "borrada");
  EXPECT_EQ(porRonda[1], (std::vector<std::string>{"venta", "venta", "abono"}));
}

// The cloud refuses a second open account on a table still open elsewhere:
// the row goes, the cashier is told which table.
TEST_F(TrabajadorSalidaTest, UnaMesaAbiertaEnOtraCajaSeAvisaConSuNombre) {
  encolar("f1", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","numero_documento":"Mesa 7"})", 5);
  respuesta = [](const salida::OutboxItem&) {
    return std::string(
        R"(HTTP 409: {"code":"23505","message":"duplicate key value violates unique constraint \"idx_unica_mesa_abierta\""})");
  };
  correr(1, 1s);
  EXPECT_EQ(estadoFila("f1"), "borrada");
  std::vector<std::string> avisos;
  {
    std::lock_guard lk(ctx.m);
    for (const auto& [nombre, datos] : ctx.eventos)
      if (nombre == "error_impresion") avisos.push_back(datos.get<std::string>());
  }
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("«Mesa 7» ya está abierta en otra caja"), std::string::npos) << avisos[0];
}

// A failure note that cannot be written leaves the row as it was: it is
// said in the log, and the batch stops rather than send rows whose outcome
// cannot be kept either.
TEST_F(TrabajadorSalidaTest, UnaNotaDeFalloQueNoSeEscribeSeDiceYCortaElLote) {
  encolar("f1", "productos", "UPSERT", "{}", 10);
  encolar("f2", "productos", "UPSERT", "{}", 5);
  sql("CREATE TRIGGER sin_nota BEFORE UPDATE ON Sync_Outbox BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  respuesta = [](const salida::OutboxItem&) { return std::string("HTTP 500: oops"); };
  testing::internal::CaptureStderr();
  correr(1, 1s);
  const std::string log = testing::internal::GetCapturedStderr();
  sql("DROP TRIGGER sin_nota");
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"f1"}));
  EXPECT_NE(log.find("[SyncWorker Error] No se pudo anotar el fallo del item f1 (intento 1, pendiente)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("disco lleno"), std::string::npos) << log;
  EXPECT_EQ(estadoFila("f1"), "pendiente|0|∅");
}

TEST(DespachoTest, LaPrimeraReglaQueCoincideElige) {
  using salida::Regla;
  struct Caso {
    const char* entidad;
    const char* operacion;
    const char* payload;
    Regla regla;
  } casos[] = {
      {"cuadre_detallado", "INSERT", "{}", Regla::Cuadre},
      {"cierres_caja", "INSERT", R"({"factura":{}})", Regla::Cuadre},
      {"abono_credito", "INSERT", "{}", Regla::AbonoCredito},
      {"anular_venta_rpc", "RPC", "{}", Regla::Anulacion},
      {"anulacion_pos", "RPC", "{}", Regla::Anulacion},
      {"ventas_facturas?id_pos=eq.v1", "UPDATE", R"({"factura":{}})", Regla::ActualizacionVenta},
      {"ventas_facturas?id_pos=eq.v1", "UPDATE", R"({"saldo_pendiente":0,"pagos":[]})", Regla::CorreccionPagos},
      {"ventas_facturas?id_pos=eq.v1", "UPDATE", R"({"pagos":"no"})", Regla::ActualizacionVenta},
      {"ventas_facturas?id_pos=eq.v1", "UPSERT", R"({"pagos":[]})", Regla::Rest},
      {"ventas_facturas?id_pos=eq.v1", "DELETE", "{}", Regla::Rest},
      {"ventas_facturas", "UPSERT", "{}", Regla::Venta},
      {"productos", "UPSERT", R"({"factura":1})", Regla::Venta},
      {"Ventas_Facturas", "UPSERT", "{}", Regla::Rest},
      {"pos_cuentas_abiertas", "UPSERT", R"({"id":"m1"})", Regla::Rest},
      {"desconocida", "UPSERT", "{}", Regla::Rest},
  };
  for (const auto& c : casos) {
    salida::OutboxItem f{"x", c.entidad, c.operacion, c.payload, 0};
    EXPECT_EQ(salida::reglaDeSalida(f, nlohmann::json::parse(c.payload)), c.regla) << c.entidad << " " << c.payload;
  }
}

}  // namespace
}  // namespace tarvo::sync
