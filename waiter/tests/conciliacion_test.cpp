// The reconciliation of live rows, on a clock the test moves.
#include <gtest/gtest.h>

#include "waiter/cuentas_vivo/conciliacion.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {
namespace {

using namespace std::chrono_literals;

class Conciliacion : public EntornoVivo {
 protected:
  // Moves the test's clock, then runs with it, so the waits below take no real time. `despues`
  // counts from the previous call, not from the start.
  void correr(bool forzar, std::chrono::seconds despues = 0s) {
    ahora += despues;
    waiter::reconciliarCuentasAbiertasNube(app, forzar, ahora);
  }
  void enNube(const std::string& id, const std::string& sede = "S1") {
    nube.insertar("pos_cuentas_abiertas", Json{{"id", id}, {"sede_id", sede}});
  }
  // A run that gets past the brake begins by reading the cloud, so the reads count the runs.
  std::size_t lecturas() { return peticiones("GET", "pos_cuentas_abiertas").size(); }
  std::vector<std::string> posteadas() {
    std::vector<std::string> v;
    for (const auto& s : peticiones("POST", "pos_cuentas_abiertas")) v.push_back(Json::parse(s.cuerpo)["id"]);
    // Sorted because the order of the uploads is not part of what is tested; the deletions below
    // are compared in order.
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<std::string> borradas() {
    std::vector<std::string> v;
    for (const auto& s : peticiones("DELETE", "pos_cuentas_abiertas")) v.push_back(s.consulta);
    return v;
  }

  waiter::RelojConciliacion::time_point ahora = waiter::RelojConciliacion::now();
};

// Forced at 5 s, the run also restarts the brake: at 19 s nothing is read, though the first run is
// more than 15 s old, and at 20 s, 15 after the forced one, it reads again.
TEST_F(Conciliacion, ElFrenoDeQuinceSegundos) {
  correr(false);
  EXPECT_EQ(lecturas(), 1u);
  correr(false, 5s);
  EXPECT_EQ(lecturas(), 1u);
  correr(true, 0s);
  EXPECT_EQ(lecturas(), 2u);
  correr(false, 14s);
  EXPECT_EQ(lecturas(), 2u);
  correr(false, 1s);
  EXPECT_EQ(lecturas(), 3u);
}

// At 30 hours "vieja" is too old to be posted but still open, so its row stays. An account without
// a date counts as recent. "de-otra-caja" is unknown to this database and must not be deleted on
// that ground.
TEST_F(Conciliacion, QuitaLoCerradoAquiYSubeLoQueFalta) {
  pedido({.id = "cobrada", .estado = "cobrado", .fecha = "-1 hours"});
  pedido({.id = "anulada", .estado = "anulado", .fecha = "-1 hours"});
  pedido({.id = "reciente", .mesa = "1", .fecha = "-3 hours"});
  pedido({.id = "vieja", .mesa = "2", .fecha = "-30 hours"});
  pedido({.id = "sin-fecha", .mesa = "3", .fecha = ""});
  pedido({.id = "en-nube", .mesa = "4", .fecha = "-2 hours"});
  for (const char* id : {"cobrada", "anulada", "de-otra-caja", "vieja", "en-nube"}) enNube(id);
  enNube("de-otra-sede", "S2");

  correr(false);  // the first run of the process posts every recent account
  EXPECT_EQ(borradas(), (std::vector<std::string>{"id=eq.cobrada", "id=eq.anulada"}));
  EXPECT_EQ(posteadas(), (std::vector<std::string>{"en-nube", "reciente", "sin-fecha"}));
  EXPECT_EQ(idsEnNube(), (std::vector<std::string>{"de-otra-caja", "vieja", "en-nube", "de-otra-sede", "reciente",
                                                   "sin-fecha"}));

  nube.limpiarSolicitudes();
  // Exactly 15 s, so the run is not held back and the empty lists come from the comparison itself.
  correr(false, 15s);  // a later run posts only what the cloud lacks
  EXPECT_TRUE(posteadas().empty());
  EXPECT_TRUE(borradas().empty());
  nube.limpiarSolicitudes();
  // Forced, it posts the recent accounts again even though the cloud has them.
  correr(true);
  EXPECT_EQ(posteadas(), (std::vector<std::string>{"en-nube", "reciente", "sin-fecha"}));
}

TEST_F(Conciliacion, UnaNubeQueFallaNoTocaNadaYElFrenoCuenta) {
  pedido({.id = "reciente", .mesa = "1", .fecha = "-3 hours"});
  pedido({.id = "cobrada", .estado = "cobrado", .fecha = "-1 hours"});
  enNube("cobrada");
  // A failed read must not pass for an empty cloud, or "reciente" would be posted.
  nube.fallar("GET", "/rest/v1/pos_cuentas_abiertas", {.estado = 500, .cuerpo = "{}", .veces = 1});
  correr(false);
  EXPECT_TRUE(posteadas().empty());
  EXPECT_TRUE(borradas().empty());
  // The fault was for one request only, so it is the brake that prevents a second read here.
  correr(false, 10s);
  EXPECT_EQ(lecturas(), 1u);
}

TEST_F(Conciliacion, UnaLecturaRechazadaRenuevaUnaVez) {
  pedido({.id = "reciente", .mesa = "1", .fecha = "-3 hours"});
  // The first read is refused, the session renewed and the read repeated: two reads, and the run
  // goes on to post.
  nube.expirarTokens();
  correr(false);
  EXPECT_EQ(lecturas(), 2u);
  EXPECT_EQ(posteadas(), std::vector<std::string>{"reciente"});
}

}  // namespace
}  // namespace tarvo::pruebas
