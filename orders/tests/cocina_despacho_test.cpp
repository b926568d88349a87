// The kitchen dispatch on the capture backend: round codes per copy, the
// copies' source, the drawn-then-raw retries and their pauses, screen jobs,
// the "DESPACHO" ticket and the cancellation dispatch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "orders/cancelaciones/despacho_cancelacion.h"
#include "orders/cocina/despacho_cocina.h"
#include "orders/subsistema.h"
#include "orders/tests/cocina_entorno.h"
#include "printing/cola_app.h"
#include "printing/comandas/comanda.h"
#include "printing/escpos/codificacion.h"
#include "printing/tests/dibujo_entorno.h"
#include "pos/servicios_pos.h"

namespace tarvo::orders {
namespace {

using pruebas::Json;
using testing::ElementsAre;
using testing::HasSubstr;

// What the replaced screen sender was given. The items are the lines meant for that station, while
// ronda is the size of the whole round, so a screen showing one line of a two-line round records
// 2.
struct EnvioPantalla {
  std::string estacion;
  std::vector<std::string> items;
  size_t ronda = 0;
  bool cancelacion = false;
  std::string comentario;
};

struct Documento {
  std::string impresora, tipo;  // "raw" or "pdf"
  // Stays at 99 when no known round label is found in the text, as happens with a cancellation
  // ticket.
  int64_t codigo = 99;          // read back from the round label
  std::string texto;
};

class DespachoCocina : public pruebas::EntornoCocina {
 protected:
  // Replaces the two outside effects of the dispatch: pauses are noted in milliseconds instead of
  // slept, and screen sends are kept in a list. Products are set so that arepa goes to the
  // principal station, cerveza to the bar and jugo to the screen.
  void SetUp() override {
    EntornoCocina::SetUp();
    usarCaptura();
    auto& e = entornoDespachoCocina(app);
    e.esperar = [this](App&, std::chrono::milliseconds d) { pausas.push_back(d.count()); };
    e.enviarPantalla = [this](App&, const std::string&, const std::vector<pos::ItemCarrito>& de,
                              const std::vector<pos::ItemCarrito>& ronda, const std::string&, const std::string&,
                              const EstacionImpresion& est, bool cancelacion,
                              const std::string& comentario) -> Resultado<void> {
      EnvioPantalla envio{est.Nombre, {}, ronda.size(), cancelacion, comentario};
      for (const auto& i : de) envio.items.push_back(i.nombre);
      // A screen send may run on a background task, hence the lock. The tests read the list
      // without it, so they must first wait for the tasks to end, as ronda() does.
      std::lock_guard lk(m);
      envios.push_back(std::move(envio));
      return {};
    };
    categoria("cb", "Bebidas", "est_barra", false);
    categoria("ck", "Pantalla", "est_kds", false);
    producto("arepa", "Arepa", "");
    producto("cerveza", "Cerveza", "cb");
    producto("jugo", "Jugo", "ck");
  }

  // Starts a fresh capture whose documents count from 1 again. The fault list names a printer and
  // a stage; with @n it strikes on that attempt alone, without it on each one. The recorded pauses
  // are not reset here.
  void usarCaptura(const std::string& fallos = "") {
    captura = std::make_unique<pruebas::Captura>(std::vector<std::string>{"cocina", "barra", "caja"}, fallos);
    // Assigning the new capture destroys the old one, so the app's pointer must be moved to the
    // new queue before anything prints.
    app.estado<ColaDeApp>().cola = &captura->cola;
  }

  void estaciones(bool conPantalla = false, int64_t copiasCocina = 1, const std::string& tipoCocina = "windows") {
    guardarEstacion(est("est_cocina", "Cocina", "cocina", true, tipoCocina, true, copiasCocina));
    guardarEstacion(est("est_barra", "Barra", "barra"));
    if (conPantalla) guardarEstacion(est("est_kds", "Sala", "pantalla:sala", false, "pantalla"));
  }

  // Sends one round with fixed table and waiter and returns once its background tasks have ended.
  // Copies left at 0 let the station's own count decide.
  Resultado<void> ronda(const std::vector<pos::ItemCarrito>& lineas, int64_t codigo, int copias = 0,
                        bool sinPantallas = false, const std::string& pedido = "ped-1") {
    auto r = imprimirComandaCocina(app, pedido, lineas, "Mesa 4", "Ana",
                                   {.ronda = codigo, .copias = copias, .sinPantallas = sinPantallas});
    EXPECT_TRUE(tareasTerminadas());
    return r;
  }

  // The documents in print order, each with the round code its label shows
  // (an unnumbered send, code 0, prints as round 1 and reads back as 1).
  std::vector<Documento> documentos() const {
    std::vector<Documento> r;
    // Captures are numbered without gaps, so the first missing number marks the end.
    for (int n = 1;; ++n) {
      if (!std::filesystem::exists(captura->ruta(n, ".json"))) return r;
      Documento d;
      d.impresora = captura->documento(n)["printer"];
      const bool crudo = std::filesystem::exists(captura->ruta(n, ".raw"));
      d.tipo = crudo ? "raw" : "pdf";
      // A drawn line may wrap at its blanks: the texts joined back.
      d.texto = crudo ? captura->raw(n)
                      : fmt::format("{}", fmt::join(pruebas::textosDe(captura->documento(n)["ops"]), " "));
      // The loop does not stop at a match, so the last code found wins. Each round therefore
      // stands before the code of its copies, 4 before -6, 1 before -3 and 2 before -4, in case
      // one label contains the other.
      for (int64_t c : {4, -6, -2, -1, 1, -3, 2, -4}) {
        const std::string etiqueta = rondaComanda(c).etiqueta;
        // A raw ticket holds printer-encoded bytes, so the label goes through the same encoding
        // before it is searched for; a drawn one is compared as plain text.
        if (d.texto.find(crudo ? encodeESCPOS(etiqueta) : etiqueta) != std::string::npos) d.codigo = c;
      }
      r.push_back(std::move(d));
    }
  }
  std::vector<int64_t> codigos() const {
    std::vector<int64_t> r;
    for (const auto& d : documentos()) r.push_back(d.codigo);
    return r;
  }

  // An order stored with one line per round given (0: not yet printed).
  void pedido(const std::string& id, std::initializer_list<int64_t> rondas) {
    // One borrowed connection serves all the statements because SQLite keeps the foreign key
    // switch per connection. It is off while inserting since user 'u' is not created here, and is
    // turned on again at the end.
    auto con = app.db()->prestar();
    ASSERT_TRUE(con.has_value());
    ASSERT_TRUE(con->ejecutar("PRAGMA foreign_keys = OFF").has_value());
    ASSERT_TRUE(con->ejecutar("INSERT INTO Pedidos (id, usuario_id, total, tipo, estado) VALUES (?, 'u', 5, 'mesa', "
                              "'abierto')",
                              {id})
                    .has_value());
    int n = 0;
    for (int64_t r : rondas)
      ASSERT_TRUE(con->ejecutar("INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, cantidad, precio_unitario, "
                                "impreso_cocina) VALUES (?, ?, 'jugo', 1, 5, ?)",
                                {id + "-" + std::to_string(++n), id, r})
                      .has_value());
    (void)con->ejecutar("PRAGMA foreign_keys = ON");
  }

  std::unique_ptr<pruebas::Captura> captura;
  std::vector<long long> pausas;
  std::mutex m;
  std::vector<EnvioPantalla> envios;
};

// The first copy carries the round and later ones a code derived from it: round 4 gives -6 and
// round 0 gives -2, that is, minus the round minus 2. A reprint, -1, keeps its code on every copy.
TEST_F(DespachoCocina, CodigosDeRondaPorCopia) {
  estaciones();
  struct {
    int64_t ronda;
    int copias;
    std::vector<int64_t> codigos;
  } casos[] = {
      {4, 3, {4, -6, -6}},
      {0, 3, {1, -2, -2}},
      {-1, 2, {-1, -1}},
  };
  size_t antes = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ronda);
    ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, c.ronda, c.copias, false, ""));
    auto todos = codigos();
    // Documents pile up over the cases, so only those beyond the previous count are compared.
    EXPECT_EQ(std::vector<int64_t>(todos.begin() + antes, todos.end()), c.codigos);
    antes = todos.size();
  }
  // The second argument is the copy's position from zero, so 1 means the second copy: -1 - 2 = -3.
  EXPECT_EQ(codigoCopia(1, 1), -3);
}

// The call's argument comes first, then the station's count. The kitchen setting is 4 in the first
// two rows and loses to both. Zero means not set, and with nothing set anywhere one copy still
// prints.
TEST_F(DespachoCocina, DeDondeSaleElNumeroDeCopias) {
  struct {
    const char* caso;
    int argumento;
    int64_t estacion, cocina;
    size_t copias;
  } casos[] = {
      {"el argumento gana", 2, 3, 4, 2},
      {"la estación", 0, 3, 4, 3},
      {"todo en 0: una", 0, 0, 0, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    usarCaptura();
    sql("DELETE FROM Estaciones_Impresion");
    guardarEstacion(est("est_cocina", "Cocina", "cocina", true, "windows", true, c.estacion));
    sql("UPDATE Configuracion_Local SET copias_cocina = ? WHERE id = 1", {c.cocina});
    ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, 1, c.argumento));
    EXPECT_EQ(documentos().size(), c.copias);
  }
}

// The two sources are treated differently: an excessive count in the call is an error, while an
// excessive stored count is cut to 10 so that the kitchen still gets its tickets.
TEST_F(DespachoCocina, LasCopiasTienenTopeYNingunaEmpiezaTrasLaParada) {
  usarCaptura();
  sql("DELETE FROM Estaciones_Impresion");
  guardarEstacion(est("est_cocina", "Cocina", "cocina", true, "windows", true, 3));
  // More than 10 asked by the call: refused, nothing printed.
  auto r = ronda({linea("arepa", "Arepa")}, 1, 1000000000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "copias inválidas: 1000000000 (como máximo 10)");
  EXPECT_TRUE(documentos().empty());
  // A stored count above 10 prints 10.
  sql("UPDATE Estaciones_Impresion SET copias = 500");
  ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, 1));
  EXPECT_EQ(documentos().size(), 10u);
  // Stopping during the pause after the first copy ends the series.
  entornoDespachoCocina(app).esperar = [](App& a, std::chrono::milliseconds) {
    (void)a.tareas().detener(std::chrono::milliseconds(0));
  };
  ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, 1));
  // Ten documents come from the call before, so 11 means one copy printed and the series ended in
  // the pause that followed. The call still succeeds.
  EXPECT_EQ(documentos().size(), 11u);
}

// A timeout is not handled like other print failures: sending again could hold the round up for
// another 10 s each time. The error is still returned after the bar has been served.
TEST_F(DespachoCocina, UnaImpresoraQueNoRespondeNoSeReintentaEnLaLlamada) {
  usarCaptura("cocina:timeout");
  estaciones();
  auto r = ronda({linea("arepa", "Arepa"), linea("cerveza", "Cerveza")}, 1, 3);
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().mensaje, HasSubstr("la impresora 'cocina' no respondió en 10 s"));
  // One drawn attempt on the silent printer, no raw one and no more copies;
  // the bar prints its three.
  auto d = documentos();
  ASSERT_EQ(d.size(), 3u);
  for (const auto& doc : d) EXPECT_EQ(doc.impresora, "barra");
  // 600 is the pause before the bar's job and the two 500s lie between its three copies. No 400 or
  // 800 appears, so the kitchen's drawing was not retried.
  EXPECT_THAT(pausas, ElementsAre(600, 500, 500));
}

TEST_F(DespachoCocina, OtroTrabajoEnLaImpresoraMudaNoSeIntentaEnLaMismaRonda) {
  usarCaptura("cocina:timeout");
  estaciones();
  // Two categories with tickets of their own: two jobs on the kitchen's printer.
  categoria("cp", "Pizzas", "est_cocina", true);
  categoria("cd", "Postres", "est_cocina", true);
  producto("pizza", "Pizza", "cp");
  producto("quesillo", "Quesillo", "cd");
  // The kitchen lines are on both sides of the beer, so the silent printer is met first, the bar
  // is served, and the second kitchen job comes after that.
  auto r = ronda({linea("pizza", "Pizza"), linea("cerveza", "Cerveza"), linea("quesillo", "Quesillo")}, 1);
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().mensaje, HasSubstr("la impresora 'cocina' no respondió en 10 s"));
  // The bar prints; the second kitchen job waits for no pause and no attempt.
  auto d = documentos();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].impresora, "barra");
  // One pause, before the bar. A second 600 would mean the dispatch had waited for a job it was
  // going to skip.
  EXPECT_THAT(pausas, ElementsAre(600));
}

// Round 0 leaves the dispatch to look at the stored lines. When there are some and none is at 0,
// the send is a reprint, code -1, and also goes to the screen; otherwise it is a first send that
// prints as round 1 and skips the screen.
TEST_F(DespachoCocina, RondaCeroDeUnPedidoYaImpresoEsReimpresionYVaALaPantalla) {
  estaciones(true);
  pedido("impreso", {1, 2});
  ASSERT_TRUE(ronda({linea("arepa", "Arepa"), linea("jugo", "Jugo")}, 0, 1, false, "impreso"));
  EXPECT_THAT(codigos(), ElementsAre(-1));
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(envios[0].estacion, "Sala");
  // The screen receives its own line, yet the round size below is 2 because it counts the arepa as
  // well.
  EXPECT_THAT(envios[0].items, ElementsAre("Jugo"));
  EXPECT_EQ(envios[0].ronda, 2u);
  EXPECT_FALSE(envios[0].cancelacion);
  EXPECT_EQ(envios[0].comentario, "");

  // With a line still unprinted, or no lines stored: a first send.
  pedido("nuevo", {1, 0});
  ASSERT_TRUE(ronda({linea("arepa", "Arepa"), linea("jugo", "Jugo")}, 0, 1, false, "nuevo"));
  ASSERT_TRUE(ronda({linea("arepa", "Arepa"), linea("jugo", "Jugo")}, 0, 1, false, "sin-lineas"));
  EXPECT_THAT(codigos(), ElementsAre(-1, 1, 1));
  // Still the single send from the reprint: neither first send added one.
  EXPECT_EQ(envios.size(), 1u);
}

TEST_F(DespachoCocina, PantallasSoloConCodigoYSinLaMarca) {
  estaciones(true);
  // With the mark set, a round whose one line belongs to a screen does nothing at all and still
  // succeeds.
  ASSERT_TRUE(ronda({linea("jugo", "Jugo")}, 2, 0, true));
  EXPECT_TRUE(envios.empty());
  // A round only for screens prints nothing and fails nothing.
  ASSERT_TRUE(ronda({linea("jugo", "Jugo")}, 2));
  EXPECT_EQ(envios.size(), 1u);
  EXPECT_TRUE(documentos().empty());
}

// The drawn ticket is tried three times, with 400 ms after the first failure and 800 after the
// second. The raw attempt follows the third failure without a pause, and since it prints, the
// caller sees success.
TEST_F(DespachoCocina, DibujadaQueFallaTresVecesSaleEnEscPos) {
  usarCaptura("cocina:gdi-startdoc");
  estaciones();
  ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, 1, 1));
  auto d = documentos();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].tipo, "raw");
  EXPECT_EQ(d[0].impresora, "cocina");
  EXPECT_THAT(pausas, ElementsAre(400, 800));
}

TEST_F(DespachoCocina, SoloSurgeElUltimoFalloCrudoYUnExitoNoLoBorra) {
  // Copy 1: three drawn failures, then raw fails to open and then to start.
  usarCaptura("cocina:gdi-startdoc@1,cocina:gdi-startdoc@2,cocina:gdi-startdoc@3,cocina:open@1,cocina:startdoc@1");
  estaciones();
  // Copy 1 fails throughout: drawing on attempts 1 to 3, then raw at opening. The second raw
  // attempt does open, which makes it the first to reach the start stage, where startdoc@1 stops
  // it. Copy 2 meets no fault and is drawn.
  auto r = ronda({linea("arepa", "Arepa")}, 1, 2);
  ASSERT_FALSE(r);
  // The error is the last raw one, from starting and not from opening, and the copy that printed
  // afterwards does not clear it.
  EXPECT_THAT(r.error().mensaje, HasSubstr("no se pudo iniciar la impresión en 'cocina'"));
  auto d = documentos();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].tipo, "pdf");
  EXPECT_EQ(d[0].codigo, -3);
  // 400 and 800 separate the drawn attempts, 450 the two raw ones, and 500 the two copies.
  EXPECT_THAT(pausas, ElementsAre(400, 800, 450, 500));
}

// Either setting is enough to go straight to raw; when the settings say escpos the station itself
// still says windows.
TEST_F(DespachoCocina, EscPosDeLaEstacionODeLosAjustesNoIntentaDibujar) {
  for (bool enAjustes : {false, true}) {
    SCOPED_TRACE(enAjustes);
    usarCaptura();
    // Both passes share the pause list, and the check below compares it whole.
    pausas.clear();
    sql("DELETE FROM Estaciones_Impresion");
    sql("UPDATE Configuracion_Local SET tipo_impresora_recibo = ? WHERE id = 1", {enAjustes ? "escpos" : "windows"});
    estaciones(false, 1, enAjustes ? "windows" : "escpos");
    ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, 1, 2));
    auto d = documentos();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].tipo, "raw");
    EXPECT_EQ(d[1].tipo, "raw");
    // One pause between the two copies. Drawn attempts that failed would have added 400 and 800.
    EXPECT_THAT(pausas, ElementsAre(500));
  }
}

TEST_F(DespachoCocina, PausasEntreCopiasYEntreTrabajos) {
  estaciones();
  ASSERT_TRUE(ronda({linea("arepa", "Arepa"), linea("cerveza", "Cerveza")}, 3, 2));
  // 500 between the kitchen's copies, 600 before the bar's job, 500 between the bar's copies.
  // Nothing is waited after the last ticket.
  EXPECT_THAT(pausas, ElementsAre(500, 600, 500));
  auto d = documentos();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].impresora, "cocina");
  // Jobs are finished one at a time: documents 0 and 1 are the kitchen's copies, so the bar starts
  // at 2.
  EXPECT_EQ(d[2].impresora, "barra");
  // Each ticket lists the other station's line.
  EXPECT_THAT(d[0].texto, HasSubstr("CERVEZA"));
  EXPECT_THAT(d[2].texto, HasSubstr("AREPA"));
}

// A station with no printer is not a failure, unlike having no station and no printer at all,
// which the next test shows to be an error.
TEST_F(DespachoCocina, UnTrabajoSinImpresoraSeSaltaCallado) {
  guardarEstacion(est("est_cocina", "Cocina", "", true));
  ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, 1));
  EXPECT_TRUE(documentos().empty());
}

TEST_F(DespachoCocina, SinEstacionesElTicketDespacho) {
  auto r = ronda({linea("arepa", "Arepa")}, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "debes configurar una impresora en los Ajustes");
  EXPECT_TRUE(documentos().empty());

  // The kitchen printer from the settings is enough to print without stations. The ticket then
  // carries every line under one heading, and its copies are 200 ms apart instead of 500.
  sql("UPDATE Configuracion_Local SET impresora_cocina = 'cocina' WHERE id = 1");
  ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, 1, 3));
  auto d = documentos();
  ASSERT_EQ(d.size(), 3u);
  for (const auto& x : d) {
    EXPECT_EQ(x.impresora, "cocina");
    EXPECT_THAT(x.texto, HasSubstr("DESPACHO"));
  }
  EXPECT_THAT(codigos(), ElementsAre(1, -3, -3));
  EXPECT_THAT(pausas, ElementsAre(200, 200));
}

TEST_F(DespachoCocina, EstacionesIlegiblesDanElTicketDespacho) {
  // Both values are needed: the printer gives the fallback somewhere to go, and the escpos type
  // makes its ticket raw.
  sql("UPDATE Configuracion_Local SET impresora_cocina = 'cocina', tipo_impresora_recibo = 'escpos' WHERE id = 1");
  // Renaming the table makes reading the stations fail. The order must still reach paper, so this
  // is handled like having no stations and is not returned as an error.
  sql("ALTER TABLE Estaciones_Impresion RENAME TO Estaciones_Fuera");
  ASSERT_TRUE(ronda({linea("arepa", "Arepa")}, 1, 1));
  auto d = documentos();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].tipo, "raw");
  EXPECT_THAT(d[0].texto, HasSubstr("DESPACHO"));
}

TEST_F(DespachoCocina, CancelacionUnaCopiaYLaPantallaSalvoDesdeElMesero) {
  // Three copies are set for the kitchen to show that a cancellation ignores the count and prints
  // one.
  estaciones(true, 3);
  const std::vector<pos::ItemCarrito> lineas{linea("arepa", "Arepa"), linea("cerveza", "Cerveza"),
                                             linea("jugo", "Jugo")};
  ASSERT_TRUE(imprimirComandaCancelacionInterna(app, "ped-1", lineas, "Mesa 4", false, "Ana"));
  ASSERT_TRUE(tareasTerminadas());
  auto d = documentos();
  ASSERT_EQ(d.size(), 2u) << "una copia por trabajo de impresora";
  EXPECT_EQ(d[0].impresora, "cocina");
  EXPECT_EQ(d[1].impresora, "barra");
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_TRUE(envios[0].cancelacion);
  EXPECT_EQ(envios[0].comentario, "Cancelado en caja POS");
  EXPECT_EQ(envios[0].ronda, 3u);
  // Three jobs, so two pauses: the screen takes its turn after the kitchen and the bar and is
  // waited for like a printer.
  EXPECT_THAT(pausas, ElementsAre(600, 600));

  // The flag is now true: both printers get their ticket again, making four documents, but the
  // screen is not told.
  ASSERT_TRUE(imprimirComandaCancelacionInterna(app, "ped-1", lineas, "Mesa 4", true, "Ana"));
  ASSERT_TRUE(tareasTerminadas());
  EXPECT_EQ(envios.size(), 1u);
  EXPECT_EQ(documentos().size(), 4u);
}

TEST_F(DespachoCocina, CancelacionSinEstacionesEnLaImpresoraDeDespacho) {
  EXPECT_EQ(imprimirComandaCancelacionInterna(app, "p", {linea("arepa", "Arepa")}, "M", false, "").error().mensaje,
            "debes configurar una impresora en los Ajustes");
  // No kitchen printer is set, so the ticket goes to the receipt printer instead of failing as the
  // call above did.
  sql("UPDATE Configuracion_Local SET impresora_recibo = 'caja' WHERE id = 1");
  ASSERT_TRUE(imprimirComandaCancelacionInterna(app, "p", {linea("arepa", "Arepa")}, "M", false, ""));
  auto d = documentos();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].impresora, "caja");
  EXPECT_THAT(d[0].texto, HasSubstr("DESPACHO"));
  // With nothing to cancel the call succeeds without printing.
  EXPECT_TRUE(imprimirComandaCancelacionInterna(app, "p", {}, "M", false, "").has_value());
}

TEST_F(DespachoCocina, LasOperacionesDelPuente) {
  estaciones();
  const Json lineas = Json::array({Json{{"producto_id", "arepa"}, {"nombre", "Arepa"}, {"cantidad", 1}}});
  ASSERT_TRUE(llamar("ImprimirComandaRawRondaCopias", Json::array({"p1", lineas, "Mesa 1", "Ana", 2, 2})));
  // Round 2 with two copies: the original and then -2 - 2 = -4.
  EXPECT_THAT(codigos(), ElementsAre(2, -4));
  ASSERT_TRUE(llamar("ImprimirComandaRawRonda", Json::array({"p1", lineas, "Mesa 1", "Ana", 4})));
  ASSERT_TRUE(llamar("ImprimirComandaRaw", Json::array({"p1", lineas, "Mesa 1", "Ana"})));
  ASSERT_TRUE(llamar("ImprimirComandaCancelacion", Json::array({"p1", lineas, "Mesa 1", "Ana"})));
  // The count per call is 2, 1, 1 and 1. The call without a round prints as round 1, and the
  // cancellation reads back as 99 because its ticket has none of the round labels.
  EXPECT_THAT(codigos(), ElementsAre(2, -4, 4, 1, 99));
  EXPECT_THAT(documentos().back().texto, HasSubstr("CANCELADO"));

  // A line that is no cart line prints nothing; no lines is no error.
  auto mal = llamar("ImprimirComandaRaw", Json::array({"p1", Json::array({Json{{"cantidad", "dos"}}}), "M", "A"}));
  // The line is rejected while its arguments are read, before the dispatch, and the message names
  // the field at fault.
  ASSERT_FALSE(mal);
  EXPECT_THAT(mal.error().mensaje, HasSubstr("cantidad"));
  ASSERT_TRUE(llamar("ImprimirComandaRaw", Json::array({"p1", Json::array(), "M", "A"})));
  // Still the five from before: neither the malformed line nor the empty list printed.
  EXPECT_EQ(documentos().size(), 5u);
}

// The sale reaches the kitchen through the point-of-sale services, so the subsystem is started
// before the call. Round 0 and 0 copies end as one ticket of round 1.
TEST_F(DespachoCocina, LaVentaTerminadaImprimePorElDespacho) {
  estaciones();
  subsistemaOrders().iniciar(app, app.tareas());
  auto& s = pos::serviciosPos(app);
  ASSERT_TRUE(s.imprimirComandaRawRondaCopiasInterna(app, "v1", {linea("arepa", "Arepa")}, "", 0, "", 0, false));
  EXPECT_THAT(codigos(), ElementsAre(1));
}

// The real sleeper: a pause of an hour ends when the program stops, and
// then no further copy may start.
TEST_F(DespachoCocina, LaPausaRealTerminaConLaParada) {
  // SetUp put a recorder in this place; a default-constructed environment supplies the waiting
  // function again.
  entornoDespachoCocina(app).esperar = EntornoDespachoCocina{}.esperar;
  std::promise<bool> sigue;
  auto resultado = sigue.get_future();
  // The pause runs on its own thread because it would otherwise block the call that stops it. The
  // stop may arrive before or during the wait, and in both orders the result must be false.
  std::thread pausa([&] { sigue.set_value(pausaDespacho(app, std::chrono::hours(1))); });
  (void)app.tareas().detener(std::chrono::milliseconds(0));
  // If the stop did not wake the pause, this join would hold the test for the full hour.
  pausa.join();
  EXPECT_FALSE(resultado.get());
}

}  // namespace
}  // namespace tarvo::orders
