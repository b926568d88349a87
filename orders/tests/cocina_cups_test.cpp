// A round over two ESC/POS stations through a private CUPS scheduler: each
// raw queue's listener gets exactly its station's ticket.
#include <gtest/gtest.h>

#include "core/configuracion/config_local.h"
#include "orders/cocina/despacho_cocina.h"
#include "orders/estaciones/estaciones.h"
#include "orders/tests/cocina_entorno.h"
#include "platform/impresion/cola_cups.h"
#include "printing/cola_app.h"
#include "printing/comandas/comanda_escpos.h"
#include "printing/configuracion/printer_config.h"
#include "tests_comun/programador_cups.h"

namespace tarvo::orders {
namespace {

using namespace std::chrono_literals;

class DespachoCups : public pruebas::EntornoCocina {};

TEST_F(DespachoCups, CadaColaRecibeElTicketDeSuEstacion) {
  pruebas::ProgramadorCups cups;
  ASSERT_TRUE(cups.listo()) << cups.registro();
  auto& cocina = cups.agregarCola("cocina");
  auto& barra = cups.agregarCola("barra");
  auto cola = impresion::crearColaCups();
  // The app receives a bare pointer, so the local owner must stay alive until the dispatch and
  // both queues are done.
  app.estado<ColaDeApp>().cola = cola.get();
  // Pauses between jobs are skipped; they play no part in what each queue receives.
  entornoDespachoCocina(app).esperar = [](App&, std::chrono::milliseconds) {};

  categoria("cb", "Bebidas", "est_barra", false);
  // With no category, the arepa falls to the principal station, while the beer follows its
  // category to the bar.
  producto("arepa", "Arepa", "");
  producto("cerveza", "Cerveza", "cb");
  guardarEstacion(est("est_cocina", "Cocina", "cocina", true, "escpos"));
  guardarEstacion(est("est_barra", "Barra", "barra", false, "escpos"));

  std::vector<pos::ItemCarrito> lineas{linea("arepa", "Arepa"), linea("cerveza", "Cerveza")};
  lineas[0].cantidad = 2;
  lineas[1].comentario = "bien fría";
  // Tickets show whole seconds, so both readings are cut to the second. Otherwise a ticket stamped
  // 12:00:05 could seem older than a start at 12:00:05.4.
  const auto antes = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  ASSERT_TRUE(imprimirComandaCocina(app, "a1b2-c3", lineas, "Mesa 4", "Ana", {.ronda = 3, .copias = 1}));
  const auto despues = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  // The dispatch returns once CUPS has taken the jobs; delivery to the listener comes later and
  // has to be waited for.
  ASSERT_TRUE(cocina.esperarTrabajos(1, 30s));
  ASSERT_TRUE(barra.esperarTrabajos(1, 30s));

  const ConfigLocal cfg = GetConfig(app).value();
  const PrinterConfig pc = GetPrinterConfig(app).value();
  const auto estaciones = GetEstacionesImpresion(app).value();
  ASSERT_EQ(estaciones.size(), 2u);
  ASSERT_EQ(estaciones[0].ID, "est_cocina") << "principal first";
  // The lines as the routing hands them on: with the catalogue's category.
  pos::ItemCarrito arepa = lineas[0], cerveza = lineas[1];
  cerveza.categoria_nombre = "Bebidas";
  // Each expected ticket lists its own lines first and the other station's after them. The beer is
  // labelled with its category, BEBIDAS, and the arepa, which has none, with COCINA.
  struct {
    pruebas::ImpresoraGrabadora& cola;
    EntradaComanda entrada;
    const EstacionImpresion& estacion;
  } casos[] = {
      {cocina, {"Cocina", "a1b2-c3", {arepa}, {{cerveza, "BEBIDAS"}}, "Mesa 4", "Ana", {"BARRA"}, 3}, estaciones[0]},
      {barra, {"Barra", "a1b2-c3", {cerveza}, {{arepa, "COCINA"}}, "Mesa 4", "Ana", {"COCINA"}, 3}, estaciones[1]},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada.estacion);
    // Exactly one job per queue: a second would mean a stray copy or the other station's ticket.
    ASSERT_EQ(c.cola.trabajos().size(), 1u);
    const std::string recibido = c.cola.trabajos()[0];
    // The ticket was built at some second between the two readings.
    bool igual = false;
    // Tries each second from the first reading to the last and stops at the first byte-for-byte
    // match, so the test does not depend on the clock standing still.
    for (auto t = antes; t <= despues && !igual; t += 1s)
      igual = recibido == ticketComandaEscPos(c.entrada, cfg, pc, c.estacion, t, std::nullopt);
    EXPECT_TRUE(igual) << recibido;
  }
}

}  // namespace
}  // namespace tarvo::orders
