// The error classes, the back-off and the breaker, in fake time with fixed
// draws.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sync/salida/clases_error.h"
#include "sync/salida/espera.h"
#include "sync/salida/interruptor.h"

namespace tarvo::sync::salida {
namespace {

using namespace std::chrono_literals;

// Failure texts are sorted into transient, permanent or neither, and that class sets the kind the
// retry policies use. The back-off and the breaker then turn repeated failures into waits. Both
// take their random draw as a function, and the breaker its clock too, so the cases check exact
// durations without sleeping. The breaker carries its failure count from call to call, so the
// order of calls within a case matters.
struct Clase {
  const char* error;
  bool transitorio;
  bool permanente;
};

TEST(ClasesErrorTest, CadaTextoTieneSuClase) {
  // The transient check wins over the status: a 422 that carries a statement timeout is worth
  // retrying. A status quoted later in the text does not count, so the 500 that mentions HTTP 422
  // is not permanent. Letter case is ignored, accented letters included.
  const Clase casos[] = {
      {"error de red: dial tcp 127.0.0.1:9: connect: connection refused", true, false},
      {"HTTP 422: {\"message\":\"statement timeout\"}", true, false},
      {"HTTP 409: duplicate key", false, true},
      // A payment before its invoice: the invoice may still arrive.
      {R"(HTTP 409: {"code":"23503","message":"insert or update on table \"ventas_pagos\" violates foreign key)", false,
       false},
      {"HTTP 409: JWT expired", false, false},
      {"HTTP 500: upstream said HTTP 422", true, false},
      {"HTTP 523: origin unreachable", false, false},
      {"HTTP 401: unauthorized", false, false},
      {"HTTP 403: forbidden", false, false},
      {"HTTP 400: bad request", false, true},
      {"HTTP 404: {\"code\":\"42P01\"}", false, true},
      {"payload JSON inválido", false, true},
      {"PAYLOAD JSON INVÁLIDO", false, true},
      {"error parseando payload: syntax error", false, true},
      {"CONNECTION RESET BY PEER", true, false},
      {"HTTP 429: too many", true, false},
      {"sin emisor para cuadre_detallado todavía", false, false},
      {"", false, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(isTransientCloudError(c.error), c.transitorio) << c.error;
    EXPECT_EQ(isPermanentValidationError(c.error), c.permanente) << c.error;
    // The kind the retry policies switch on; a text of neither class keeps
    // the sender's own kind.
    const TipoError esperado = c.transitorio ? TipoError::Red
                               : c.permanente ? TipoError::Validacion
                                              : TipoError::Autorizacion;
    // The sender's kind is Autorizacion because neither class maps to it; if it comes back, the
    // text decided nothing.
    EXPECT_EQ(clasificarFallo(Error{c.error, TipoError::Autorizacion}).tipo, esperado) << c.error;
  }
}

TEST(ClasesErrorTest, ElTipoLoDaElTextoNoElEmisor) {
  // A sender's network or validation kind on a text of neither class does
  // not make the row transient or quarantined.
  for (TipoError delEmisor : {TipoError::Red, TipoError::Validacion}) {
    SCOPED_TRACE(static_cast<int>(delEmisor));
    EXPECT_EQ(clasificarFallo(Error{"sin emisor para cuadre_detallado todavía", delEmisor}).tipo, TipoError::General);
    EXPECT_EQ(clasificarFallo(Error{"HTTP 523: origin unreachable", delEmisor}).tipo, TipoError::General);
  }
  // The text overrides the sender's Servidor kind, while the message passes through unchanged.
  const Error e = clasificarFallo(Error{"HTTP 503: Service Unavailable", TipoError::Servidor});
  EXPECT_EQ(e.tipo, TipoError::Red);
  EXPECT_EQ(e.mensaje, "HTTP 503: Service Unavailable");
}

// The two ends of a draw from [0, limite): 0, or limite - 1.
Azar fijo(bool alto) {
  return [alto](int64_t limite) { return alto ? limite - 1 : 0; };
}

// The middle of the range starts at 20s and doubles from the second attempt up to 900s, and the
// draw moves it a quarter either way. For k = 5 it is 20 * 16 = 320s, so 240s to 400s; for k = 7,
// 1280s is cut to 900s. An attempt of 0 waits like the first.
TEST(EsperaTest, LaEsperaDeCadaIntentoCaeEnSuRango) {
  struct Caso {
    int64_t k;
    std::chrono::seconds desde, hasta;  // [desde, hasta)
  } casos[] = {{0, 15s, 25s}, {1, 15s, 25s}, {2, 30s, 50s}, {5, 240s, 400s}, {7, 675s, 1125s}, {20, 675s, 1125s}};
  for (const auto& c : casos) {
    EXPECT_EQ(backoffDuration(c.k, fijo(false)), Duracion(c.desde)) << c.k;
    const Duracion alta = backoffDuration(c.k, fijo(true));
    EXPECT_LT(alta, Duracion(c.hasta)) << c.k;
    EXPECT_GE(alta, Duracion(c.hasta) - 1ns) << c.k;
  }
}

TEST(EsperaTest, LasDuracionesSeEscribenComoLasLeeElRegistro) {
  // Durations are rounded to the nearest second, halves up, and the units below the largest are
  // written even when zero.
  const std::pair<Duracion, const char*> casos[] = {
      {0s, "0s"}, {30s, "30s"}, {90s, "1m30s"}, {300s, "5m0s"}, {6h, "6h0m0s"}, {29500ms, "30s"}, {29499ms, "29s"},
      {3725s, "1h2m5s"}};
  for (const auto& [d, t] : casos) EXPECT_EQ(textoDuracion(d), t);
}

class InterruptorTest : public ::testing::Test {
 protected:
  std::chrono::steady_clock::time_point ahora{std::chrono::hours(1000)};
  bool alto = false;
  // Both functions read the fixture's members at each call, so a case moves time or switches the
  // draw just by assigning ahora or alto.
  InterruptorNube interruptor{{}, [this] { return ahora; }, [this](int64_t l) { return alto ? l - 1 : int64_t{0}; }};
  void fallar(int veces) {
    for (int i = 0; i < veces; ++i) (void)interruptor.recordTransientFailure();
  }
};

TEST_F(InterruptorTest, DosFallosYUnExitoLoDejanCerradoYUnSegundoExitoNoDiceNada) {
  fallar(2);
  EXPECT_TRUE(interruptor.allowRequest().first);
  testing::internal::CaptureStderr();
  interruptor.recordSuccess();
  interruptor.recordSuccess();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(interruptor.fallos(), 0);
  EXPECT_TRUE(interruptor.allowRequest().first);
  // First and last match being equal means the line appears at most once; the next check proves it
  // is there.
  EXPECT_EQ(log.find("Circuito CERRADO"), log.rfind("Circuito CERRADO")) << log;
  EXPECT_NE(log.find("[CircuitBreaker] Conexión restablecida con Supabase. Circuito CERRADO."), std::string::npos);
}

TEST_F(InterruptorTest, ElTercerFalloLoAbreYCadaFalloSiguienteLoReabreMasTiempo) {
  fallar(2);
  testing::internal::CaptureStderr();
  const Duracion d = interruptor.recordTransientFailure();
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "[CircuitBreaker] ABIERTO por 30s tras 3 fallos transitorios consecutivos."),
            std::string::npos);
  EXPECT_EQ(d, Duracion(30s));
  ahora += 10s;
  auto [permitido, resta] = interruptor.allowRequest();
  EXPECT_FALSE(permitido);
  EXPECT_EQ(resta, Duracion(20s));
  ahora += 20s;
  // At exactly 30s the breaker still refuses; it takes one nanosecond more.
  EXPECT_FALSE(interruptor.allowRequest().first);  // not yet past
  ahora += 1ns;
  EXPECT_TRUE(interruptor.allowRequest().first);
  // Closed by time, the count stays: one more failure opens it at once, longer.
  alto = true;
  // The fourth failure doubles 30s to 60s, and the highest draw adds just under a quarter, so it
  // stays below 75s.
  EXPECT_LT(interruptor.recordTransientFailure(), Duracion(75s));
  EXPECT_FALSE(interruptor.allowRequest().first);
  alto = false;
  // Doubling goes on to 120s and 240s, then 480s is cut to 300s.
  const std::chrono::seconds siguientes[] = {120s, 240s, 300s, 300s, 300s};
  for (auto s : siguientes) EXPECT_EQ(interruptor.recordTransientFailure(), Duracion(s));
  alto = true;
  const Duracion tope = interruptor.recordTransientFailure();
  // The draw is added after the cap, so a wait can exceed 300s but never reaches 375s.
  EXPECT_GE(tope, Duracion(300s));
  EXPECT_LT(tope, Duracion(375s));
  interruptor.recordSuccess();
  EXPECT_TRUE(interruptor.allowRequest().first);
  // The success also cleared the count: this is a first failure again, below the three that open
  // the breaker, and gives no wait.
  EXPECT_EQ(interruptor.recordTransientFailure(), Duracion::zero());
}

}  // namespace
}  // namespace tarvo::sync::salida
