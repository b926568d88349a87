// The immediate flush over the worker's fake senders: rounds and their end,
// the order of a round, what each failure does to its row, the renewal it
// makes itself, the breaker, and the worker's rules it shares.
#include <gtest/gtest.h>

#include "sync/salida/inmediato.h"
#include "sync/tests/salida_entorno.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;

class Inmediato : public pruebas::EntornoSalida {
 protected:
  // At `hora` when given, else at the fixture's now.
  salida::ResultadoInmediato vaciar(std::optional<std::chrono::system_clock::time_point> hora = std::nullopt) {
    salida::AjustesInmediato a;
    a.reloj = [this, hora] { return hora ? *hora : ahora(); };
    a.azar = medio();
    a.renovar = [this](App&) -> Resultado<std::string> {
      ++renovaciones;
      return std::string("token-renovado");
    };
    return salida::procesarOutboxInmediato(app, cliente8s, nube.url(), nube.clave(), token, a);
  }
  void filasDe(int n, const std::string& prefijo, const std::string& entidad = "productos") {
    for (int i = 0; i < n; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "%s%03d", prefijo.c_str(), i);
      encolar(id, entidad, "UPSERT", "{}", 10000 - i);
    }
  }
};

TEST_F(Inmediato, RondasDeCincuentaHastaUnaVaciaYComoMuchoDiez) {
  filasDe(120, "r");
  // A row queued during the last send of a round waits for the next round,
  // which begins with it: it is the newest.
  respuesta = [this](const salida::OutboxItem&) {
    const auto n = enviados.size();
    if (n == 50 || n == 100) encolar("nueva" + std::to_string(n), "productos", "UPSERT", "{}", 0);
    return std::string();
  };
  auto r = vaciar();
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.enviadas, 122);
  const auto e = enviadosHastaAhora();
  ASSERT_EQ(e.size(), 122u);
  EXPECT_EQ(e[0], "r119");
  EXPECT_EQ(e[50], "nueva50");
  EXPECT_EQ(e[100], "nueva100");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox"), "0");

  filasDe(600, "m");
  respuesta = [](const salida::OutboxItem&) { return std::string(); };
  EXPECT_EQ(vaciar().enviadas, 500);
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox"), "100");
}

TEST_F(Inmediato, UnaRondaSinExitoTermina) {
  filasDe(30, "f");
  respuesta = [](const salida::OutboxItem&) { return std::string("sin emisor para productos todavía"); };
  auto r = vaciar();
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.enviadas, 0);
  EXPECT_EQ(enviadosHastaAhora().size(), 30u);
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox WHERE estado = 'pendiente' AND intentos = 1 AND "
                  "proximo_intento = ?",
                  {salida::textoUtc(ahora() + 20s)}),
            "30");
}

TEST_F(Inmediato, LasVentasPrimeroYLaMasNuevaAntes) {
  encolar("cliente", "clientes", "UPSERT", "{}", 5);
  encolar("venta-vieja", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v1"}})", 600);
  encolar("venta", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v2"}})", 300);
  encolar("producto", "productos", "UPSERT", "{}", 50);
  // Paused and quarantined rows wait; an exhausted one still goes.
  encolar("agotada", "productos", "UPSERT", "{}", 100, "pendiente", 7);
  encolar("pausada", "productos", "UPSERT", "{}", 1, "fallido", 5);
  encolar("aislada", "productos", "UPSERT", "{}", 1, "cuarentena", 3);
  encolar("futura", "productos", "UPSERT", "{}", 1, "pendiente", 1, haceSegundos(-30));
  EXPECT_EQ(vaciar().enviadas, 5);
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"venta", "venta-vieja", "cliente", "producto", "agotada"}));
}

struct Fallo {
  const char* nombre;
  std::string respuesta;
  std::string payload;
  int intentos;  // before
  std::string fila;
  int renovaciones;
};

TEST_F(Inmediato, CadaFalloDejaSuFila) {
  const Fallo casos[] = {
      {"403 en el cuerpo de un 500", "HTTP 500: {\"hint\":\"403\"}", "{}", 0, "pendiente|1|20", 1},
      {"marca de sesión muerta", "RPC error: usuario_no_encontrado_o_inactivo_jwt_invalido", "{}", 0,
       "pendiente|1|20", 1},
      {"cuarto fallo de un 500", "HTTP 500: oops", "{}", 3, "fallido|4|1800", 0},
      {"tercer fallo de un 500", "HTTP 500: oops", "{}", 2, "pendiente|3|80", 0},
      {"payload inválido, primero", "", "no json", 0, "pendiente|1|20", 0},
      {"payload inválido, segundo", "", "no json", 1, "pendiente|2|40", 0},
      {"payload inválido, tercero", "", "no json", 2, "cuarentena|3|21600", 0},
      {"422 tras muchos", "HTTP 422: bad", "{}", 9, "cuarentena|10|21600", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Sync_Outbox");
    interruptor().recordSuccess();
    renovaciones = 0;
    respuesta = [r = c.respuesta](const salida::OutboxItem&) { return r; };
    encolar("f1", "productos", "UPSERT", c.payload, 5, "pendiente", c.intentos);
    testing::internal::CaptureStderr();
    auto r = vaciar();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(estadoFila("f1"), c.fila);
    EXPECT_EQ(renovaciones.load(), c.renovaciones);
    const std::string error = c.payload == "no json" ? "payload JSON inválido" : c.respuesta;
    EXPECT_NE(log.find("[SyncWorker Inmediato] Error en item f1: " + error), std::string::npos) << log;
  }
}

TEST_F(Inmediato, ElTokenRenovadoSirveALasFilasSiguientesYNoSeGuarda) {
  encolar("a", "productos", "UPSERT", "{}", 30);
  encolar("b", "productos", "UPSERT", "{}", 20);
  encolar("c", "productos", "UPSERT", "{}", 10);
  respuesta = [this](const salida::OutboxItem& f) {
    return f.ID == "c" ? "HTTP 401: el token " + token + " venció" : std::string();
  };
  auto r = vaciar();
  EXPECT_EQ(r.enviadas, 2);
  EXPECT_EQ(tokensVistos, (std::vector<std::string>{token, "token-renovado", "token-renovado"}));
  EXPECT_EQ(valor("SELECT error_ultimo FROM Sync_Outbox WHERE id = 'c'"), "HTTP 401: el token [REDACTADO] venció");
}

TEST_F(Inmediato, MesaYaAbiertaCuentaComoExito) {
  (void)interruptor().recordTransientFailure();
  (void)interruptor().recordTransientFailure();
  encolar("m", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1"})", 5);
  respuesta = [](const salida::OutboxItem&) {
    return std::string("HTTP 409: duplicate key value violates unique constraint \"idx_unica_mesa_abierta\"");
  };
  EXPECT_EQ(vaciar().enviadas, 1);
  EXPECT_EQ(estadoFila("m"), "borrada");
  EXPECT_EQ(interruptor().fallos(), 0);
}

TEST_F(Inmediato, ElCircuitoAbiertoCortaConLaCuentaHastaAhi) {
  encolar("bien", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v1"}})", 5);
  for (int i = 0; i < 5; ++i) encolar("mal" + std::to_string(i), "productos", "UPSERT", "{}", 10 + i);
  respuesta = [](const salida::OutboxItem& f) { return f.ID == "bien" ? std::string() : "HTTP 503: busy"; };
  auto r = vaciar();
  EXPECT_EQ(r.enviadas, 1);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->mensaje, "circuito abierto preventivamente por 34s");
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"bien", "mal0", "mal1", "mal2"}));
}

TEST_F(Inmediato, LaRemocionSeLlevaLaCopiaAnteriorYElCambioEsperaASuVenta) {
  encolar("copia", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1"})", 300);
  encolar("remocion", "pos_cuentas_abiertas?id=eq.m1", "DELETE", "{}", 200);
  // The sale waits for its back-off; its void must not go ahead of it.
  encolar("venta", "ventas_facturas", "UPSERT", R"({"factura":{"id_pos":"v1"}})", 400, "pendiente", 1,
          haceSegundos(-60));
  encolar("anulacion", "anular_venta_rpc", "RPC", R"({"p_id_pos":"v1"})", 100);
  EXPECT_EQ(vaciar().enviadas, 1);
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"remocion"}));
  EXPECT_EQ(estadoFila("copia"), "borrada");
  EXPECT_EQ(estadoFila("anulacion"), "pendiente|0|∅");
}

// Sent newest first, the account's latest copy goes before its older copy
// and removal: once the cloud holds it, they are moot and must not follow it.
TEST_F(Inmediato, LaCopiaMasNuevaDeUnaCuentaSeLlevaLasAnteriores) {
  encolar("copia-1", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","total":5})", 300);
  encolar("remocion", "pos_cuentas_abiertas?id=eq.m1", "DELETE", "{}", 200);
  encolar("otra", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m10","total":1})", 150);
  encolar("copia-2", "pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","total":9})", 100);
  auto r = vaciar();
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(enviadosHastaAhora(), (std::vector<std::string>{"copia-2", "otra"}));
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox"), "0");
}

struct Solape {
  const char* nombre;
  std::vector<std::string> lote;  // the worker's batch, oldest first: "pago" is the keyless row
  int enviadasDelVaciado;
};

// The worker and the flush each read their rows before sending them: a
// keyless row one of them sent must not go again from the other's earlier
// read while the worker's batch is still going (the cloud would store it
// twice). The flush runs while the worker sends the batch's other row, one
// the flush's own read does not take (not yet due at its time).
TEST_F(Inmediato, UnaFilaEnviadaPorUnoNoLaEnviaOtraVezElOtro) {
  const Solape casos[] = {
      {"el trabajador la envió y el vaciado la lee", {"pago", "otra"}, 0},
      {"el vaciado la envió y el lote del trabajador la tiene", {"otra", "pago"}, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM Sync_Outbox");
    {
      std::lock_guard lk(m);
      enviados.clear();
    }
    const auto hora = ahora();
    for (std::size_t i = 0; i < c.lote.size(); ++i) {
      const bool pago = c.lote[i] == "pago";
      encolar(c.lote[i], pago ? "ventas_pagos" : "productos", pago ? "INSERT" : "UPSERT",
              R"({"factura_id":"f1","monto":5})", 300 - 100 * static_cast<int>(i));
    }
    sql("UPDATE Sync_Outbox SET proximo_intento = ? WHERE id = 'otra'", {salida::textoUtc(hora + 5s)});

    auto& t = salida::emisoresSalida(app);
    const salida::Emisor falso = t.rest;
    std::optional<salida::ResultadoInmediato> delVaciado;
    t.rest = [&, falso](App& a, const salida::OutboxItem& f, const nlohmann::json& p, http::Cliente& cl,
                        const std::string& url, const std::string& clave, std::string& tok) {
      auto r = falso(a, f, p, cl, url, clave, tok);
      if (f.ID == "otra" && !delVaciado) delVaciado = vaciar(hora);
      return r;
    };
    correr(1, 10s);
    t.rest = falso;

    ASSERT_TRUE(delVaciado.has_value());
    EXPECT_EQ(delVaciado->enviadas, c.enviadasDelVaciado);
    EXPECT_EQ(enviadosHastaAhora(), c.lote);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Sync_Outbox"), "0");
  }
}

}  // namespace
}  // namespace tarvo::sync
