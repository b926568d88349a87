// The demo waiter: what each request files, and what files nothing.
#include "tools/nube_local/mesero_demo.h"

#include <gtest/gtest.h>

#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/tablas_mesero.h"

namespace tarvo::nube_local {
namespace {

// Sede S0 comes first but has no terminal code, so a request filed for S1 shows that the tool
// looks for a sede with a code and does not just take the first one. The one product gives the
// rounds a name and a price to look up.
class MeseroDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    crearTablasMesero(nube);
    nube.insertar("sedes", Json::array({{{"id", "S0"}}, {{"id", "S1"}, {"codigo_terminal", "MESA-AB23"}}}));
    nube.insertar("productos", Json::array({{{"id", "p1"}, {"nombre", "Arepa Reina"}, {"precio_venta", 5.5}}}));
    ASSERT_TRUE(nube.iniciar().has_value());
  }
  // Runs the tool's entry point with the server's URL and key. On success salida is the id of the
  // new row and nothing else; otherwise it holds the message for the user, and codigoSalida tells
  // the two apart.
  ResultadoMeseroDemo correr(std::vector<std::string> args) {
    return archivarSolicitudMesero(nube.url(), nube.clave(), args);
  }
  NubeLocal nube;
};

TEST_F(MeseroDemo, CadaSolicitudSeArchivaParaElCodigoDeLaSede) {
  struct Caso {
    std::vector<std::string> args;
    std::string tipo, comentario, metodo;
  };
  // The order here matters, since the checks after the loop pick rows by position: 0 is the round,
  // 3 the alert with a customer, 4 and 7 the payments. A cancellation without a reason keeps the
  // bare tag, with no empty Motivo after it.
  const Caso casos[] = {
      {{"ronda", "Mesa 4", "arepa reina", "2", "--mesero", "Ana"}, "comanda", "", ""},
      {{"cancelar", "Mesa 4", "Arepa Reina", "1", "Se enfrió"}, "comanda", "[CANCELACION] Motivo: Se enfrió", ""},
      {{"cancelar", "Mesa 4", "Arepa Reina", "1"}, "comanda", "[CANCELACION]", ""},
      {{"alerta", "Mesa 4", "Pago Móvil", "--cliente", "Luis"}, "alerta_pago", "", "Pago Móvil"},
      {{"pagado", "Mesa 4", "Zelle", "20", "2"}, "alerta_pago", "[PAGADO EN MESA]", "Zelle"},
      {{"precuenta", "Mesa 4"}, "precuenta", "", ""},
      {{"liberar", "Mesa 4"}, "liberar_mesa", "", ""},
      {{"pagado", "Mesa 4", "Pago Móvil", "0", "1.50"}, "alerta_pago", "[PAGADO EN MESA]", "Pago Móvil"},
  };
  std::vector<Json> filas;
  for (const auto& c : casos) {
    auto r = correr(c.args);
    ASSERT_EQ(r.codigoSalida, 0) << c.args[0] << ": " << r.salida;
    Json f;
    for (const auto& x : nube.filas("comandas_mesero"))
      if (x["id"] == r.salida) f = x;
    // If no stored row carries the printed id, f is still null and the test stops here instead of
    // reading fields from it.
    ASSERT_TRUE(f.is_object()) << r.salida;
    EXPECT_EQ(f["sede_id"], "S1");
    EXPECT_EQ(f["terminal_code"], "MESA-AB23");
    EXPECT_EQ(f["estado"], "pendiente");
    EXPECT_EQ(f["tipo"], c.tipo) << c.args[0];
    EXPECT_EQ(f["comentario_general"], c.comentario) << c.args[0];
    EXPECT_EQ(f["metodo_pago_sugerido"], c.metodo) << c.args[0];
    filas.push_back(f);
  }
  // One row per request: none filed twice and none lost.
  EXPECT_EQ(nube.filas("comandas_mesero").size(), std::size(casos));
  EXPECT_EQ(filas[0]["mesero_nombre"], "Ana");
  // The product was asked for as arepa reina, but the row carries the name as stored, along with
  // its id and its precio_venta of 5.5. The text 2 became a number.
  EXPECT_EQ(filas[0]["items"], Json::parse(R"([{"producto_id":"p1","nombre":"Arepa Reina","cantidad":2.0,
                                                 "precio_unitario":5.5,"comentario":""}])"));
  EXPECT_EQ(filas[3]["cliente_nombre"], "Luis");
  EXPECT_EQ(filas[4]["monto_pago"], 20.0);
  EXPECT_EQ(filas[4]["propina"], 2.0);
  EXPECT_EQ(filas[7]["monto_pago"], 0.0);  // the till charges what is left
  EXPECT_EQ(filas[7]["propina"], 1.5);
}

TEST_F(MeseroDemo, LoQueNoSirveNoArchivaNada) {
  struct Caso {
    std::vector<std::string> args;
    int salida;
    std::string mensaje;
  };
  // Exit code 2 stands for arguments that are wrong in themselves, such as a quantity of 0, a
  // negative amount, a blank table or an option with no value. An unknown product gives 1, because
  // it takes a look at the cloud's data to find out. Messages are matched as a part of the output,
  // so more text may surround them.
  const Caso casos[] = {
      {{}, 2, "Falta la solicitud."},
      {{"ronda", "Mesa 4", "Arepa Reina"}, 2, "Argumentos de más o de menos para ronda."},
      {{"ronda", "Mesa 4", "Arepa Reina", "dos"}, 2, "La cantidad debe ser un número mayor que cero: dos."},
      {{"ronda", "Mesa 4", "Arepa Reina", "0"}, 2, "La cantidad debe ser un número mayor que cero: 0."},
      {{"pagado", "Mesa 4", "Zelle", "-3"}, 2, "El monto y la propina deben ser números"},
      {{"liberar", " "}, 2, "La mesa no puede quedar vacía."},
      {{"bailar", "Mesa 4"}, 2, "Solicitud desconocida: bailar."},
      {{"alerta", "Mesa 4", "Zelle", "--mesero"}, 2, "Falta el valor de --mesero."},
      {{"ronda", "Mesa 4", "Cachapa", "1"}, 1, "Producto desconocido: Cachapa."},
  };
  for (const auto& c : casos) {
    auto r = correr(c.args);
    EXPECT_EQ(r.codigoSalida, c.salida) << r.salida;
    EXPECT_NE(r.salida.find(c.mensaje), std::string::npos) << r.salida;
  }
  // Checked once at the end, so it covers all the cases above together.
  EXPECT_TRUE(nube.filas("comandas_mesero").empty());
}

TEST_F(MeseroDemo, SinCodigoOSinNubeNoSeArchiva) {
  // The predicate accepts each row, so S1 loses its code as well. An empty code must count as
  // having none.
  nube.actualizar("sedes", [](const Json&) { return true; }, Json{{"codigo_terminal", ""}});
  auto r = correr({"alerta", "Mesa 4", "Zelle"});
  EXPECT_EQ(r.codigoSalida, 1);
  EXPECT_NE(r.salida.find("Ninguna sede tiene aún un código de terminal"), std::string::npos) << r.salida;
  // The URL is kept before the server stops, so that the call below aims at an address where
  // nothing answers any longer. The key does not matter, as no request gets through.
  const std::string url = nube.url();
  nube.detener();
  r = archivarSolicitudMesero(url, "k", {"alerta", "Mesa 4", "Zelle"});
  EXPECT_EQ(r.codigoSalida, 1);
  EXPECT_NE(r.salida.find("No se pudo conectar con la nube de demostración"), std::string::npos) << r.salida;
}

}  // namespace
}  // namespace tarvo::nube_local
