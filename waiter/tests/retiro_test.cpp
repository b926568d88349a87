// Removal of an account's live row and the freeing of its table.
#include <gtest/gtest.h>

#include <algorithm>

#include "waiter/cuentas_vivo/espejo.h"
#include "waiter/cuentas_vivo/retiro.h"
#include "waiter/tests/vivo_entorno.h"

namespace tarvo::pruebas {
namespace {

// Seeds local accounts, rows in the test cloud and queued work, runs the removal, and checks what
// is left in each place and which requests went out. A removal reads the live row's delivery data,
// copies it to the sale if there is a courier, and deletes the row; it also marks the table's
// received requests as processed. The queued removal goes away only once the delete succeeds, so a
// failed one can be sent later. The helpers write straight to the test cloud, and the defaults of
// solicitudMesero describe a request that a release does match.
class Retiro : public EntornoVivo {
 protected:
  void filaViva(const std::string& id, Json extra = Json::object()) {
    Json f = {{"id", id}, {"sede_id", "S1"}, {"nombre_cuenta", "Mesa 5"}};
    // The extra fields go in last, so a case can add to the defaults or replace them.
    f.update(extra);
    nube.insertar("pos_cuentas_abiertas", f);
  }
  void solicitudMesero(const std::string& id, const std::string& mesa, const std::string& estado = "recibido",
                       const std::string& sede = "S1") {
    nube.insertar("comandas_mesero", Json{{"id", id}, {"sede_id", sede}, {"mesa_identificador", mesa}, {"estado", estado}});
  }
  std::string estadoSolicitud(const std::string& id) {
    for (const auto& f : nube.filas("comandas_mesero"))
      if (f["id"] == id) return f["estado"];
    return "?";
  }
  // Gives the filters sent, not the rows changed: a PATCH that matches no request is listed too.
  std::vector<std::string> mesasLiberadas() {
    std::vector<std::string> v;
    for (const auto& s : peticiones("PATCH", "comandas_mesero")) v.push_back(s.consulta);
    return v;
  }
};

TEST(VariantesMesa, EnOrdenYConRepeticiones) {
  struct Caso {
    std::string nombre, mesa, eventual;
    std::vector<std::string> variantes;
  };
  // Name, table and eventual name are taken in that order. Each gives its trimmed text, then the
  // same text without a leading "mesa " in upper or lower case; an empty one gives nothing.
  // Repeats are kept, so "Mesa 5" as name and table gives four entries. "mesa   " is trimmed to
  // "mesa" first, which leaves no prefix to take off.
  const Caso casos[] = {
      {"Mesa 5", "Mesa 5", "", {"Mesa 5", "5", "Mesa 5", "5"}},
      {"", "12", "Mesa 12 - Ana", {"12", "Mesa 12 - Ana", "12 - Ana"}},
      {"mesa   ", "", "", {"mesa"}},
      {" MESA  3 ", "", "", {"MESA  3", "3"}},
      {"", "", "", {}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(waiter::variantesMesa(c.nombre, c.mesa, c.eventual), c.variantes) << c.nombre << "|" << c.eventual;
}

TEST_F(Retiro, LaFilaSeVaYLasMesasSeLiberanEscapadas) {
  pedido({.id = "cta-1", .estado = "cobrado", .mesa = "Bar & Co"});
  filaViva("cta-1");
  filaViva("otra");
  retiroEncolado("cta-1");
  retiroEncolado("otra");
  solicitudMesero("s1", "Mesa 5");
  solicitudMesero("s2", "Bar & Co");
  // With the & unescaped, the filter's value would end at "Bar" and this request would be marked
  // instead of s2.
  solicitudMesero("s3", "Bar");
  // The table matches here and in s5, but a request still pending or from another site must keep
  // its state.
  solicitudMesero("s4", "Mesa 5", "pendiente");
  solicitudMesero("s5", "Mesa 5", "recibido", "S2");

  waiter::eliminarCuentaAbiertaEnVivo(app, "cta-1", "Mesa 5");

  EXPECT_EQ(idsEnNube(), std::vector<std::string>{"otra"});
  EXPECT_EQ(retirosPendientes("cta-1"), 0);
  EXPECT_EQ(retirosPendientes("otra"), 1);
  // "Mesa 5" gives two filters, with and without its prefix, while "Bar & Co" has no prefix and
  // gives one. Blanks travel as + and the & as %26.
  EXPECT_EQ(mesasLiberadas(), (std::vector<std::string>{
                                  "sede_id=eq.S1&mesa_identificador=eq.Mesa+5&estado=eq.recibido",
                                  "sede_id=eq.S1&mesa_identificador=eq.5&estado=eq.recibido",
                                  "sede_id=eq.S1&mesa_identificador=eq.Bar+%26+Co&estado=eq.recibido",
                              }));
  for (const auto& [id, estado] : std::vector<std::pair<std::string, std::string>>{
           {"s1", "procesado"}, {"s2", "procesado"}, {"s3", "recibido"}, {"s4", "pendiente"}, {"s5", "recibido"}})
    EXPECT_EQ(estadoSolicitud(id), estado) << id;
}

// A round's live post was cut, so its copy stayed queued; the removal that
// reaches the cloud makes it moot: sent later it would show the table open.
TEST_F(Retiro, LaRemocionEnVivoSeLlevaLasCopiasEncoladasDeLaCuenta) {
  pedido({.id = "cta-1", .estado = "cobrado"});
  filaViva("cta-1");
  copiaEncolada("cta-1");
  retiroEncolado("cta-1");
  copiaEncolada("otra");

  waiter::eliminarCuentaAbiertaEnVivo(app, "cta-1", "Mesa 5");

  EXPECT_TRUE(idsEnNube().empty());
  EXPECT_EQ(copiasPendientes("cta-1"), 0);
  EXPECT_EQ(retirosPendientes("cta-1"), 0);
  // Another account's copy still has to reach the cloud, so the cleanup must go by account.
  EXPECT_EQ(copiasPendientes("otra"), 1);
}

TEST_F(Retiro, LosDatosDeDeliveryPasanALaVenta) {
  struct Caso {
    const char* nombre;
    Json extra;
    bool copia;
  };
  // Only a courier id that is neither missing, null nor empty starts the copy. The third case has
  // a delivery state but an empty courier, so its sale is left alone.
  const Caso casos[] = {
      {"sin repartidor", Json::object(), false},
      {"repartidor nulo", Json{{"repartidor_id", nullptr}}, false},
      {"repartidor vacío", Json{{"repartidor_id", ""}, {"estado_delivery", "EN_CAMINO"}}, false},
      {"con repartidor", Json{{"repartidor_id", "rep-7"}, {"estado_delivery", "ENTREGADO"}, {"pago_repartidor", 3}},
       true},
  };
  int n = 0;
  for (const auto& c : casos) {
    // Rows and sales of earlier cases stay in the cloud, so each case needs its own account id.
    const std::string id = "cta-d" + std::to_string(++n);
    pedido({.id = id, .estado = "cobrado"});
    filaViva(id, c.extra);
    nube.insertar("ventas_facturas", Json{{"id", "vf-" + id}, {"id_pos", id}});
    // Seeding is over; from here the log holds this case's requests alone, which the counts below
    // rely on.
    nube.limpiarSolicitudes();
    waiter::eliminarCuentaAbiertaEnVivo(app, id, "");
    auto parches = peticiones("PATCH", "ventas_facturas");
    ASSERT_EQ(parches.size(), c.copia ? 1u : 0u) << c.nombre;
    if (c.copia) {
      EXPECT_EQ(parches[0].consulta, "id_pos=eq." + id);
      for (const auto& f : nube.filas("ventas_facturas"))
        if (f["id_pos"] == id) {
          EXPECT_EQ(f["repartidor_id"], "rep-7");
          EXPECT_EQ(f["estado_delivery"], "ENTREGADO");
          EXPECT_EQ(f["pago_repartidor"], 3);
        }
    }
    // The live row is deleted in every case, whether or not there was something to copy.
    EXPECT_EQ(peticiones("DELETE", "pos_cuentas_abiertas").size(), 1u) << c.nombre;
  }
}

TEST_F(Retiro, UnBorradoRechazadoRenuevaYRehaceLaLecturaYLaCopia) {
  pedido({.id = "cta-2", .estado = "anulado"});
  filaViva("cta-2", Json{{"repartidor_id", "rep-1"}});
  nube.insertar("ventas_facturas", Json{{"id", "vf-2"}, {"id_pos", "cta-2"}});
  retiroEncolado("cta-2");
  // Only the first delete is refused, so the one sent after the renewal goes through.
  nube.fallar("DELETE", "/rest/v1/pos_cuentas_abiertas", {.estado = 401, .cuerpo = "{}", .veces = 1});

  waiter::eliminarCuentaAbiertaEnVivo(app, "cta-2", "");

  // After the 401 the whole sequence starts again from the read, not just the delete. The sale is
  // patched twice, which does no harm because the row still holds the same courier data.
  EXPECT_EQ(rutas(), (std::vector<std::string>{
                         "GET pos_cuentas_abiertas?id=eq.cta-2&select=repartidor_id,estado_delivery,pago_repartidor",
                         "PATCH ventas_facturas?id_pos=eq.cta-2",
                         "DELETE pos_cuentas_abiertas?id=eq.cta-2",
                         "GET pos_cuentas_abiertas?id=eq.cta-2&select=repartidor_id,estado_delivery,pago_repartidor",
                         "PATCH ventas_facturas?id_pos=eq.cta-2",
                         "DELETE pos_cuentas_abiertas?id=eq.cta-2",
                     }));
  EXPECT_EQ(nube.solicitudes("POST", "/auth/v1/token").size(), 1u);
  EXPECT_TRUE(idsEnNube().empty());
  EXPECT_EQ(retirosPendientes("cta-2"), 0);
}

TEST_F(Retiro, SinSedeLaFilaSeVaPeroNingunaMesaSeLibera) {
  pedido({.id = "cta-3", .estado = "cobrado", .mesa = "3"});
  filaViva("cta-3");
  solicitudMesero("s1", "3");
  // The release filters by site, so without one no request is sent, and s1 stays received although
  // its table matches.
  sql("UPDATE Configuracion_Local SET sede_id = '' WHERE id = 1");
  waiter::eliminarCuentaAbiertaEnVivo(app, "cta-3", "Mesa 3");
  EXPECT_TRUE(idsEnNube().empty());
  EXPECT_TRUE(mesasLiberadas().empty());
  EXPECT_EQ(estadoSolicitud("s1"), "recibido");
}

// The sale removes the live row while that account's live post, which read
// it still open, is on its way: the removal goes after the post, so the
// cloud never keeps the copy read before the sale. Also when the post
// sends again after renewing its session.
TEST_F(Retiro, ElRetiroConLaCopiaEnVivoEnCaminoVaDespuesDeElla) {
  struct Caso {
    const char* nombre;
    int primerEstado;  // of the post the sale meets; 0 for its normal answer
  };
  // A 401 makes the post renew its session and go out a second time, which gives the copy another
  // chance to land after the delete.
  const Caso casos[] = {{"la copia llegando", 0}, {"la copia renovando tras un 401", 401}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string id = "cta-v" + std::to_string(++n);
    pedido({.id = id, .mesa = id, .total = 5});
    linea(id, "B", "", 1, 5);
    // The account also has a queued copy, so the removal has to settle both the queue and the post
    // in flight.
    copiaEncolada(id);
    nube.limpiarSolicitudes();
    // The callback runs when the post arrives, so the whole sale, with its queued removal and its
    // live removal, happens inside the call to sincronizarCuentaAbiertaEnVivo below. It fires
    // once; a resend after the 401 gets the normal answer.
    nube.fallar("POST", "/rest/v1/pos_cuentas_abiertas",
                {.estado = c.primerEstado, .cuerpo = "{}", .veces = 1, .alLlegar = [&] {
                   sql("UPDATE Pedidos SET estado = 'cobrado' WHERE id = ?", {id});
                   retiroEncolado(id);
                   waiter::eliminarCuentaAbiertaEnVivo(app, id, "");
                 }});
    waiter::sincronizarCuentaAbiertaEnVivo(app, id);

    EXPECT_TRUE(idsEnNube().empty());
    const auto r = rutas();
    const auto borrado = std::find(r.begin(), r.end(), "DELETE pos_cuentas_abiertas?id=eq." + id);
    // Without a delete the range below would be empty, and its count of 0 would pass for the wrong
    // reason.
    ASSERT_NE(borrado, r.end());
    // Counts the posts from the delete onwards: a single one would put the account back in the
    // cloud as open.
    EXPECT_EQ(std::count(borrado, r.end(), std::string("POST pos_cuentas_abiertas")), 0) << testing::PrintToString(r);
    EXPECT_EQ(copiasPendientes(id), 0);
    EXPECT_EQ(retirosPendientes(id), 0);
  }
}

TEST_F(Retiro, UnBorradoQueFallaDejaElRetiroEncolado) {
  pedido({.id = "cta-4", .estado = "cobrado", .mesa = "4"});
  filaViva("cta-4");
  retiroEncolado("cta-4");
  nube.fallar("DELETE", "/rest/v1/pos_cuentas_abiertas", {.estado = 500, .cuerpo = "{}"});
  waiter::eliminarCuentaAbiertaEnVivo(app, "cta-4", "");
  EXPECT_EQ(retirosPendientes("cta-4"), 1);
  // A 500, unlike a 401, is not tried again within the same call; the queued removal remains for
  // later.
  EXPECT_EQ(peticiones("DELETE", "pos_cuentas_abiertas").size(), 1u);
  // The table is freed even though the row could not be deleted.
  EXPECT_EQ(mesasLiberadas().size(), 1u);
}

}  // namespace
}  // namespace tarvo::pruebas
