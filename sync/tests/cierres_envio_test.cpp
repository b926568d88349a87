// The shift-closing sender against the stand-in: the closing row as sent,
// the duplicate's road that finishes a closing only partly sent, the lines
// posted once, the link, and every value escaped.
#include <gtest/gtest.h>

#include "sync/cierres/envio_cuadre.h"
#include "sync/tests/bajada_entorno.h"
#include "tools/nube_local/rpc_cierres.h"

namespace tarvo::sync::cierres {
namespace {

using pruebas::Falla;
using pruebas::Json;

const std::string kCajero(36, 'c');  // a cloud user id's length

class EnvioCuadre : public pruebas::EntornoBajada {
 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    nube.crearTabla("cierres_caja");
    nube.crearTabla("cierres_transacciones");
    nube.crearTabla("ventas_facturas");
    nube_local::registrarRpcCierres(nube);
    sql("UPDATE Configuracion_Local SET empresa_id = 'e1' WHERE id = 1");
  }
  static Json documento(const std::string& usuario = kCajero, const std::string& turno = "Turno 1") {
    return {{"id", "cierre-1"}, {"empresa_id", "e1"}, {"sede_id", pruebas::kSede}, {"usuario_id", usuario},
            {"fecha_cierre", "2026-03-01"}, {"turno", turno}, {"tasa_cambio", 40}, {"sistema_ventas_brutas", 100},
            {"sistema_gastos_operativos", 0}, {"sistema_total_esperado", 100}, {"real_efectivo_bs", 0},
            {"real_efectivo_usd", 100}, {"real_bancos_bs", 0}, {"real_bancos_usd", 0}, {"diferencia_total", 0},
            {"transacciones", Json::array({{{"metodo", "Efectivo USD"}, {"banco", "N/A"}, {"referencia", "N/A"},
                                            {"cliente", "Rosa"}, {"monto", 100}, {"moneda", "USD"}}})}};
  }
  Resultado<void> enviar(const Json& doc, std::chrono::system_clock::time_point ahora = std::chrono::system_clock::now()) {
    http::Cliente cliente(std::chrono::seconds(10));
    return enviarCuadreRPC(app, cliente, nube.url(), nube.clave(), token, doc.dump(), ahora);
  }
  std::string error(const Json& doc) {
    auto r = enviar(doc);
    return r ? "ok" : r.error().mensaje;
  }
  // The last closing row posted.
  Json enviado() {
    const auto s = nube.solicitudes("POST", "/rest/v1/cierres_caja");
    return s.empty() ? Json() : Json::parse(s.back().cuerpo);
  }
  std::size_t lineasEnNube() { return nube.filas("cierres_transacciones").size(); }
};

TEST_F(EnvioCuadre, ElCierreSuLineaYElVinculo) {
  nube.insertar("ventas_facturas", Json::array({{{"id", "f1"}, {"sede_id", pruebas::kSede}, {"fecha_venta", "2026-03-01T10:00:00-04:00"}},
                                                {{"id", "f2"}, {"sede_id", pruebas::kSede}, {"fecha_venta", "2026-03-02T10:00:00-04:00"}}}));
  ASSERT_EQ(error(documento()), "ok");
  const Json fila = enviado();
  EXPECT_FALSE(fila.contains("id"));
  EXPECT_FALSE(fila.contains("transacciones"));
  EXPECT_EQ(fila["usuario_id"], kCajero);
  const auto cierres = nube.filas("cierres_caja");
  ASSERT_EQ(cierres.size(), 1u);
  const std::string id = cierres[0]["id"];
  EXPECT_EQ(nube.filas("cierres_transacciones")[0]["cierre_id"], id);
  EXPECT_FALSE(nube.filas("cierres_transacciones")[0].contains("cliente"));
  EXPECT_EQ(nube.filas("ventas_facturas")[0].value("cierre_id", ""), id);
  EXPECT_FALSE(nube.filas("ventas_facturas")[1].contains("cierre_id"));
  const auto post = nube.solicitudes("POST", "/rest/v1/cierres_caja");
  EXPECT_EQ(post[0].cabecera("Prefer"), "return=representation");
  EXPECT_EQ(nube.solicitudes("POST", "/rest/v1/cierres_transacciones")[0].cabecera("Prefer"), "");

  // A second attempt of the same row meets the duplicate: nothing posted twice, linked again.
  ASSERT_EQ(error(documento()), "ok");
  EXPECT_EQ(nube.filas("cierres_caja").size(), 1u);
  EXPECT_EQ(lineasEnNube(), 1u);
  EXPECT_EQ(nube.solicitudes("POST", "/rest/v1/rpc/vincular_ventas_cierre").size(), 2u);
}

TEST_F(EnvioCuadre, LaFechaEnUtcMenos4) {
  using namespace std::chrono;
  const date::sys_seconds marzo2 = date::sys_days{date::year{2026} / 3 / 2};
  const struct {
    Json fecha;
    date::sys_seconds ahora;
    const char* enviada;
  } casos[] = {
      {"2026-03-01T02:30:00Z", marzo2, "2026-02-28"},
      {"2026-03-01T23:30:00-04:00", marzo2, "2026-03-01"},
      {"2026-03-01T23:30:00.25+00:00", marzo2, "2026-03-01"},
      {"2026-03-01 18:00:00", marzo2, "2026-03-01"},
      {"2026-3-1", marzo2, "2026-3-1"},
      {nullptr, marzo2 + hours(9) + minutes(59), "2026-03-01"},
      {Json(), marzo2 + hours(10), "2026-03-02"},
      {"", marzo2 + hours(10), "2026-03-02"},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fecha.dump());
    Json doc = documento(kCajero, fmt::format("Turno {}", ++n));
    if (c.fecha.is_null() && n == 7)
      doc.erase("fecha_cierre");
    else
      doc["fecha_cierre"] = c.fecha;
    ASSERT_TRUE(enviar(doc, c.ahora).has_value());
    EXPECT_EQ(enviado()["fecha_cierre"], c.enviada);
  }
}

TEST_F(EnvioCuadre, ElCajeroYLaEmpresa) {
  const std::string supervisor(36, 'a'), cajero(36, 'b');
  sql("INSERT INTO Usuarios (id, nombre, rol) VALUES (?, 'Sara', 'supervisor'), (?, 'Beto', 'Cajero'), "
      "('mesero-" + std::string(30, 'z') + "', 'M', 'cajero'), ('corto', 'C', 'cajero')",
      {supervisor, cajero});
  ASSERT_EQ(error(documento("cajero-1")), "ok");
  EXPECT_EQ(enviado()["usuario_id"], cajero);
  ASSERT_EQ(error(documento(std::string(19, 'x'), "Turno 2")), "ok");
  EXPECT_EQ(enviado()["usuario_id"], cajero);
  ASSERT_EQ(error(documento(kCajero + " ", "Turno 3")), "ok");
  EXPECT_EQ(enviado()["usuario_id"], kCajero + " ");  // passes as it came

  sql("DELETE FROM Usuarios WHERE id = ?", {cajero});
  ASSERT_EQ(error(documento("cajero-1", "Turno 4")), "ok");
  EXPECT_EQ(enviado()["usuario_id"], supervisor);  // without the role test

  sql("DELETE FROM Usuarios WHERE id = ?", {supervisor});
  Json sinEmpresa = documento("", "Turno 5");
  sinEmpresa.erase("empresa_id");
  EXPECT_EQ(error(sinEmpresa), "cierre sin usuario_id UUID válido para empresa e1; se reintentará al sincronizar usuarios");
  sql("UPDATE Configuracion_Local SET empresa_id = '', empresa_id_respaldo = 'e-resp' WHERE id = 1");
  sinEmpresa["usuario_id"] = kCajero;
  sinEmpresa["turno"] = nullptr;
  ASSERT_EQ(error(sinEmpresa), "ok");
  EXPECT_EQ(enviado()["empresa_id"], "e-resp");
  EXPECT_EQ(enviado()["turno"], "Turno 1");
}

TEST_F(EnvioCuadre, LlavesAntiguasYCierresSinArqueo) {
  Json viejo = documento();
  viejo.erase("sistema_gastos_operativos");
  viejo["total_reembolsos"] = 7;
  viejo["ventas_brutas"] = 1;  // the new key stays
  viejo["total_usd_fisico"] = 3;
  ASSERT_EQ(error(viejo), "ok");
  EXPECT_EQ(enviado()["sistema_gastos_operativos"], 7);
  EXPECT_EQ(enviado()["sistema_ventas_brutas"], 100);
  for (const char* k : {"total_reembolsos", "ventas_brutas", "total_usd_fisico"}) EXPECT_FALSE(enviado().contains(k)) << k;

  nube.limpiarSolicitudes();
  Json legado = {{"sede_id", pruebas::kSede}, {"usuario_id", kCajero}, {"fecha_cierre", "2026-03-05"}};
  ASSERT_EQ(error(legado), "ok");
  EXPECT_TRUE(nube.solicitudes().empty());
  legado["transacciones"] = Json::array({{{"metodo", "Zelle"}, {"monto", 5}}});
  ASSERT_EQ(error(legado), "ok");
  EXPECT_EQ(nube.solicitudes("POST", "/rest/v1/cierres_caja").size(), 1u);
  EXPECT_TRUE(nube.filas("cierres_transacciones").back()["banco"].is_null());

  EXPECT_EQ(error(Json::parse("[1]")), "error parseando payload: se esperaba un objeto");
  http::Cliente c(std::chrono::seconds(5));
  auto r = enviarCuadreRPC(app, c, nube.url(), nube.clave(), token, "{no");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().mensaje.starts_with("error parseando payload: ")) << r.error().mensaje;
}

TEST_F(EnvioCuadre, FallasEnElCamino) {
  // The lines fail once: the retry finds its closing without lines and posts them once.
  nube.fallar("POST", "/rest/v1/cierres_transacciones", Falla{.estado = 500, .cuerpo = "caido", .veces = 1});
  EXPECT_EQ(error(documento()), "cierre insertado pero fallo insert de transacciones: caido");
  EXPECT_EQ(lineasEnNube(), 0u);
  ASSERT_EQ(error(documento()), "ok");
  EXPECT_EQ(nube.filas("cierres_caja").size(), 1u);
  EXPECT_EQ(lineasEnNube(), 1u);

  // A 401 whose renewal fails: the insert's own answer.
  nube.fallar("POST", "/rest/v1/cierres_caja", Falla{.estado = 401, .cuerpo = "{\"m\":\"JWT expired\"}", .veces = 1});
  nube.fallar("POST", "/auth/v1/token", Falla{.estado = 400, .cuerpo = "{}", .veces = 1});
  EXPECT_EQ(error(documento(kCajero, "Turno 2")), "error insertando cierre_caja: {\"m\":\"JWT expired\"}");

  // A failing link still ends in success; a branch that is empty or not text is not linked.
  nube.fallar("POST", "/rest/v1/rpc/vincular_ventas_cierre", Falla{.estado = 500, .cuerpo = "x", .veces = 1});
  EXPECT_EQ(error(documento(kCajero, "Turno 3")), "ok");
  nube.limpiarSolicitudes();
  for (const Json& sede : {Json(""), Json(5)}) {
    Json doc = documento(kCajero, "Turno 4" + sede.dump());
    doc["sede_id"] = sede;
    EXPECT_EQ(error(doc), "ok");
  }
  EXPECT_TRUE(nube.solicitudes("POST", "/rest/v1/rpc/vincular_ventas_cierre").empty());
}

// Two cashiers close the same date; the first one's lines fail meanwhile.
// Its retry finds its own closing, not the other's, and posts its own lines.
TEST_F(EnvioCuadre, UnReintentoEncuentraSuPropioCierre) {
  const std::string otro(36, 'd');
  nube.fallar("POST", "/rest/v1/cierres_transacciones", Falla{.estado = 503, .cuerpo = "x", .veces = 1});
  EXPECT_NE(error(documento()), "ok");
  ASSERT_EQ(error(documento(otro)), "ok");
  ASSERT_EQ(error(documento()), "ok");
  const auto cierres = nube.filas("cierres_caja");
  ASSERT_EQ(cierres.size(), 2u);
  const auto lineas = nube.filas("cierres_transacciones");
  ASSERT_EQ(lineas.size(), 2u);
  EXPECT_NE(lineas[0]["cierre_id"], lineas[1]["cierre_id"]);
}

// Another count stored under the same shift name (another till, the same
// cashier and date) is not this one sent: the row stays, no line is posted
// onto the other closing.
TEST_F(EnvioCuadre, UnCierreAjenoConElMismoNombreNoEsEsteEnviado) {
  ASSERT_EQ(error(documento()), "ok");
  Json otroConteo = documento();
  otroConteo["real_efectivo_usd"] = 60;
  otroConteo["diferencia_total"] = -40;
  EXPECT_EQ(error(otroConteo),
            "el cierre Turno 1 del 2026-03-01 ya existe en la nube con otros montos; este cuadre sigue en cola");
  EXPECT_EQ(nube.filas("cierres_caja").size(), 1u);
  EXPECT_EQ(lineasEnNube(), 1u);
  // The same count again is this one: already sent.
  EXPECT_EQ(error(documento()), "ok");
  EXPECT_EQ(lineasEnNube(), 1u);
}

// Two tills number their shifts alone: counting one date as one cashier,
// each keeps its own closing and lines in the cloud.
TEST_F(EnvioCuadre, DosCajasElMismoDiaSonDosCierres) {
  sql("UPDATE Configuracion_Local SET pos_instance_id = 'POS-aaaaaaaa-1111' WHERE id = 1");
  ASSERT_EQ(error(documento()), "ok");
  sql("UPDATE Configuracion_Local SET pos_instance_id = 'POS-bbbbbbbb-2222' WHERE id = 1");
  Json otraCaja = documento();
  otraCaja["real_efectivo_usd"] = 80;
  otraCaja["transacciones"][0]["monto"] = 80;
  ASSERT_EQ(error(otraCaja), "ok");
  std::vector<std::string> turnos;
  for (const auto& c : nube.filas("cierres_caja")) turnos.push_back(c.value("turno", ""));
  EXPECT_EQ(turnos, (std::vector<std::string>{"Turno 1 · Caja aaaaaaaa", "Turno 1 · Caja bbbbbbbb"}));
  EXPECT_EQ(lineasEnNube(), 2u);
  // A general closing is the branch's, whichever till sends it.
  Json general = documento();
  general["turno"] = "Cierre General";
  ASSERT_EQ(error(general), "ok");
  EXPECT_EQ(enviado()["turno"], "Cierre General");
}

TEST_F(EnvioCuadre, LaSedeEsUnSoloValorEnCadaPeticion) {
  Json doc = documento();
  doc["sede_id"] = "s1&fecha_cierre=eq.x";
  ASSERT_EQ(error(doc), "ok");
  ASSERT_EQ(error(doc), "ok");  // the duplicate's look-up
  const auto busca = nube.solicitudes("GET", "/rest/v1/cierres_caja");
  ASSERT_EQ(busca.size(), 1u);
  EXPECT_TRUE(busca[0].consulta.starts_with("sede_id=eq.s1%26fecha_cierre%3Deq.x&fecha_cierre=eq.2026-03-01&turno=eq.Turno%201&usuario_id=eq.")) << busca[0].consulta;
}

}  // namespace
}  // namespace tarvo::sync::cierres
