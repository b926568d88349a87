// The station test: the raw ticket byte for byte at a fixed clock, which
// test each kind of station gets, and the errors that reach the operator.
#include <gtest/gtest.h>

#include "orders/estaciones/prueba.h"
#include "orders/tests/orders_entorno.h"
#include "printing/cola_app.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo::orders {
namespace {

using namespace std::string_literals;
using pruebas::Json;

// Converts calendar numbers to the ones std::tm counts in: years from 1900 and months from 0, so 7
// March 2026 becomes tm_year 126 and tm_mon 2. The seconds and other fields stay zero; the ticket
// prints none of them.
std::tm reloj(int anio, int mes, int dia, int hora, int minuto) {
  std::tm t{};
  t.tm_year = anio - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = hora;
  t.tm_min = minuto;
  return t;
}

// The ticket as the printer must receive it, spelled out once here.
std::string esperado(const std::string& banda, const std::string& cabecera, const std::string& impresora,
                     const std::string& escala, const std::string& fecha) {
  const std::string g(32, '-');
  // The s suffix matters where a literal holds a zero byte, as the one after the heading does:
  // added as a plain C string it would stop at the first \x00 and lose the rest.
  return "\x1B\x40\x1C\x2E\x1B\x74\x02"s + banda + "\x1B\x61\x01\x1B\x45\x01"s +
         "=== TARVO POS ===\nPRUEBA DE ESTACION\n" + g + "\n" + cabecera + "\n" + g + "\n" + "\x1B\x45\x00\x1B\x61\x00"s +
         "Impresora: " + impresora + "\nEscala:    " + escala + "%\nFecha:     " + fecha + "\n" + g + "\n\x1B\x61\x01"s +
         "Estacion de Impresion Operativa\nSegmentacion de comandas lista\n" + g + "\n\n\n\n\n\x1D\x56\x41\x03"s;
}

TEST(TicketPruebaEstacion, BytesPorEscalaNombreYHora) {
  // The rows pin 90 and 94 to pequeno, 100 to normal, 115 to alto and 131 to grande; they don't
  // fix where between those values the size changes.
  const std::string pequeno = "\x1B\x4D\x01\x1D\x21\x00"s, normal = "\x1B\x4D\x00\x1D\x21\x00"s,
                    alto = "\x1B\x4D\x00\x1D\x21\x01"s, grande = "\x1B\x4D\x00\x1D\x21\x11"s;
  // Expected texts have their own columns because the ticket alters its input: the name is
  // upper-cased and a control byte becomes a space, so "co\x1Dla\n" prints as "co la " with the
  // last space kept. In the accents row the literal is split after \xA5 because a hex escape
  // swallows the hex digits that follow, and the A of ANDU is one.
  struct {
    const char* caso;
    std::string nombre, impresora;
    long long escala;
    std::tm hora;
    std::string banda, cabecera, impresoraImpresa, fecha;
  } casos[] = {
      {"90: letra pequeña", "Barra", "pos-80", 90, reloj(2026, 3, 7, 0, 5), pequeno, "[BARRA]", "pos-80",
       "07/03/2026 12:05 AM"},
      {"94 aún pequeña", "Barra", "pos-80", 94, reloj(2026, 3, 7, 11, 59), pequeno, "[BARRA]", "pos-80",
       "07/03/2026 11:59 AM"},
      {"100 normal, mediodía", "Barra", "pos-80", 100, reloj(2026, 12, 31, 12, 0), normal, "[BARRA]", "pos-80",
       "31/12/2026 12:00 PM"},
      {"115 alto", "Barra", "pos-80", 115, reloj(2026, 1, 2, 15, 4), alto, "[BARRA]", "pos-80", "02/01/2026 03:04 PM"},
      {"131 grande", "Barra", "pos-80", 131, reloj(2026, 1, 2, 23, 30), grande, "[BARRA]", "pos-80",
       "02/01/2026 11:30 PM"},
      // Upper case by Unicode first, then the code page's plain capital.
      {"acentos", "Almacén ñandú", "\\\\Caja\\pos-80", 100, reloj(2026, 1, 2, 9, 0), normal, "[ALMACEN \xA5" "ANDU]",
       "\\\\Caja\\pos-80", "02/01/2026 09:00 AM"},
      // Control bytes of operator text never reach the printer as commands.
      {"controles", "Bar\x1B@ra", "co\x1Dla\n", 100, reloj(2026, 1, 2, 9, 0), normal, "[BAR @RA]", "co la ",
       "02/01/2026 09:00 AM"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    EXPECT_EQ(ticketPruebaEstacion(c.nombre, c.impresora, c.escala, c.hora),
              esperado(c.banda, c.cabecera, c.impresoraImpresa, std::to_string(c.escala), c.fecha));
  }
}

// Runs TestImpresoraEstacion against stations that each test inserts itself. Paper jobs land in
// captura, where they can be counted and read; screen jobs show up as requests in nube.
class PruebaEstacion : public pruebas::EntornoOrders {
 protected:
  void SetUp() override {
    EntornoOrders::SetUp();
    // The base SetUp leaves seeded stations behind; they go so that only the test's own rows
    // exist.
    sql("DELETE FROM Estaciones_Impresion");
    app.estado<ColaDeApp>().cola = &captura.cola;
  }

  // Both printers exist, but a drawn job to cocina fails as it starts, which
  // DibujadaSinRespaldoEscpos relies on.
  pruebas::Captura captura{{"parrilla", "cocina"}, "cocina:gdi-startdoc"};

  void estacion(const std::string& id, const std::string& nombre, const std::string& impresora,
                const std::string& tipo, int64_t tamano = 100, int64_t copias = 1) {
    sql("INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, tamano_fuente, copias, "
        "es_principal, activa) VALUES (?, ?, ?, ?, ?, ?, 0, 1)",
        {id, nombre, impresora, tipo, tamano, copias});
  }

  // Runs the station test for real and returns its error message, or "" on success, so comparing
  // with "" is how the tests below check that it worked.
  std::string error(const std::string& id) {
    auto r = llamar("TestImpresoraEstacion", Json::array({id}));
    return r ? "" : r.error().mensaje;
  }
};

TEST_F(PruebaEstacion, ErroresAntesDeImprimir) {
  estacion("est_vacia", "Cocina", "   ", "windows");
  // A screen without a printer text gets the same error as paper, not the one about the sede, so
  // the missing printer is checked first.
  estacion("est_kds", "Tele", "", "pantalla");
  EXPECT_EQ(error("no-existe"), "no se encontró la estación de impresión seleccionada");
  EXPECT_EQ(error("est_vacia"), "la estación 'Cocina' no tiene una impresora seleccionada");
  EXPECT_EQ(error("est_kds"), "la estación 'Tele' no tiene una impresora seleccionada");
}

TEST_F(PruebaEstacion, UnaPantallaSinSedeLoDice) {
  // The printer text alone makes a station a screen, so the windows row must fail just as the
  // pantalla row does. Without conNube() the sede is missing.
  for (const char* tipo : {"pantalla", "windows"}) {
    SCOPED_TRACE(tipo);
    sql("DELETE FROM Estaciones_Impresion");
    estacion("est_kds", "Tele", "Pantalla:Sala", tipo);
    EXPECT_EQ(error("est_kds"), "configuración de sede incompleta en esta caja POS");
  }
}

TEST_F(PruebaEstacion, UnaPantallaRecibeLaComandaDePrueba) {
  conNube();
  // "pantallaSala" has no colon: a screen for the test all the same.
  estacion("est_kds", "Barra", "pantallaSala", "windows", 100, 3);
  ASSERT_EQ(error("est_kds"), "");
  auto s = nube.solicitudes("POST", "/rest/v1/rpc/pos_enviar_comanda_kds");
  // The station asks for three copies, yet one request goes out.
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].json(), (Json{{"p_sede_id", "sede-centro"},
                               {"p_mesa_identificador", "Prueba POS (Barra)"},
                               {"p_mesero_nombre", "Caja POS"},
                               {"p_items", Json::array({Json{{"producto_id", "test_kds"},
                                                             {"nombre", "Prueba de conexión (Barra)"},
                                                             {"cantidad", 1},
                                                             {"precio_unitario", 0},
                                                             {"comentario", "Señal verificada desde Tarvo POS"},
                                                             {"es_estacion", true},
                                                             {"pedido_id", "TEST_KDS"},
                                                             {"ronda", 0}}})},
                               {"p_pantalla_destino", ""},
                               {"p_comentario_general", "[PRUEBA_KDS]"},
                               {"p_es_cancelacion", false}}));
}

TEST_F(PruebaEstacion, PapelEnEscposUnaSolaCopia) {
  // Either setting leads to raw bytes: the first row sets only the station's type, while the
  // second keeps the station as windows and relies on the receipt printer's type.
  struct {
    const char* caso;
    std::string tipoEstacion, tipoRecibo;
    int64_t tamano;
    std::string banda;
  } casos[] = {
      {"estación escpos", "escpos", "", 120, "\x1B\x4D\x00\x1D\x21\x01"s},
      {"estación windows con recibo escpos", "windows", "escpos", 0, "\x1B\x4D\x00\x1D\x21\x00"s},
  };
  // captura keeps its files across the rows, so n numbers the job: each leaves two files, giving 2
  // after the first row and 4 after the second. With copias at 3, further copies would push the
  // count higher.
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    sql("DELETE FROM Estaciones_Impresion");
    sql("UPDATE Configuracion_Local SET tipo_impresora_recibo = ? WHERE id = 1", {c.tipoRecibo});
    estacion("est_p", "Parrilla", " parrilla ", c.tipoEstacion, c.tamano, 3);
    ASSERT_EQ(error("est_p"), "");
    ++n;
    ASSERT_EQ(captura.archivos().size(), 2u * n) << "una copia";
    EXPECT_EQ(captura.documento(n)["printer"], "parrilla");
    const std::string t = captura.raw(n);
    // Only parts are compared, because this path takes no clock from the test and the date line
    // can't be known beforehand.
    EXPECT_TRUE(t.starts_with("\x1B\x40\x1C\x2E\x1B\x74\x02"s + c.banda));
    EXPECT_NE(t.find("[PARRILLA]\n"), std::string::npos);
    EXPECT_NE(t.find("Impresora: parrilla\n"), std::string::npos);
    // A stored size of 0 counts as 100, both in the printed scale and in the letter size expected
    // above.
    EXPECT_NE(t.find("Escala:    " + std::to_string(c.tamano == 0 ? 100 : c.tamano) + "%\n"), std::string::npos);
    EXPECT_TRUE(t.ends_with(std::string(32, '-') + "\n\n\n\n\n\x1D\x56\x41\x03"s));
  }
}

TEST_F(PruebaEstacion, DibujadaSinRespaldoEscpos) {
  // With escpos here, a windows station would get the raw ticket, as the test above shows.
  sql("UPDATE Configuracion_Local SET tipo_impresora_recibo = 'windows' WHERE id = 1");
  estacion("est_p", "Parrilla", "parrilla", "windows", 0);
  estacion("est_c", "Cocina", "cocina", "windows");
  ASSERT_EQ(error("est_p"), "");
  auto doc = captura.documento(1);
  EXPECT_EQ(doc["doc_name"], "Prueba Estacion Parrilla");
  // The drawn failure is the answer: no raw ticket takes its place.
  EXPECT_EQ(error("est_c"), "error al iniciar impresión en 'cocina'");
  // Both files come from the parrilla job; the failed one left nothing.
  EXPECT_EQ(captura.archivos().size(), 2u);
}

}  // namespace
}  // namespace tarvo::orders
