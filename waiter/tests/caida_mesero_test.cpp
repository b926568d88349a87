// A waiter's request survives the till being killed while it is handled:
// killed with its changes written but not committed, or committed but not
// yet acknowledged, the restarted till takes the request in again from the
// cloud and it stands applied exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "core/base_datos/base_datos.h"
#include "tests_comun/terminal_sin_ventana.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/rpc_meseros.h"
#include "tools/nube_local/tablas_mesero.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

class Caja {
 public:
  Caja(const pruebas::CarpetaTemporal& conf, const nube_local::NubeLocal& nube, const std::string& caida)
      : t({{"XDG_CONFIG_HOME", conf.ruta().string()},
           {"TARVO_OPERACIONES_PRUEBA", "1"},
           {"TARVO_PRUEBA_CAIDA", caida},
           {"SUPABASE_URL", nube.url()},
           {"SUPABASE_KEY", nube.clave()}}) {
    EXPECT_TRUE(t.listo()) << t.proceso().stderrTexto();
    for (int i = 0; t.listo() && i < 200 && !llamar("GetConfig").starts_with("200 "); ++i)
      std::this_thread::sleep_for(50ms);
  }
  std::string llamar(const std::string& op, const Json& args = Json::array()) {
    auto r = t.llamar(op, args.dump());
    return r ? std::to_string(r->status) + " " + r->body : std::string("sin respuesta");
  }
  void terminar() {
    t.proceso().senal(SIGTERM);
    EXPECT_EQ(t.proceso().esperar(20s), 0) << t.proceso().stderrTexto();
  }
  pruebas::TerminalSinVentana t;
};

std::string archivoBd(const pruebas::CarpetaTemporal& conf) {
  for (const auto& e : fs::recursive_directory_iterator(conf.ruta()))
    if (e.path().extension() == ".db" && e.path().parent_path().filename() != "Backups") return e.path().string();
  return "";
}

// One text of the first row of `sql` in the till's stopped database.
std::string leer(const std::string& ruta, const std::string& sql) {
  auto db = bd::InitDB(ruta);
  if (!db) return "sin base: " + db.error().mensaje;
  std::string v = "sin fila";
  (void)(*db)->consultarFila(sql, {}, [&](const bd::Fila& f) { v = f.texto(0); });
  (*db)->cerrar();
  return v;
}

std::string estadoEnNube(const nube_local::NubeLocal& nube, const std::string& id) {
  for (const auto& f : nube.filas("comandas_mesero"))
    if (f.value("id", "") == id) return f.value("estado", "");
  return "";
}

// A stopped till linked to branch S1 under code MESA-AB23, with the waiter
// module on and table 9's account of 20.00: a line of 2 Arepas and one of 1
// Jugo.
void prepararCaja(const std::string& ruta) {
  auto db = bd::InitDB(ruta);
  ASSERT_TRUE(db) << db.error().mensaje;
  for (const char* sql : {
           "UPDATE Configuracion_Local SET sede_id = 'S1', codigo_terminal = 'MESA-AB23', modulo_mesero_activo = 1 "
           "WHERE id = 1",
           "INSERT INTO Productos (id, nombre, precio_venta, activo) VALUES ('A', 'Arepa', 5, 1), ('B', 'Jugo', 10, 1)",
           "INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('cajero-1', 'Caja', 'cajero')",
           "INSERT INTO Pedidos (id, sede_id, usuario_id, nombre_eventual, mesa_identificador, mesero_nombre, total, "
           "tipo, estado, estado_mesa, fecha_creacion) VALUES ('cta-9', 'S1', 'cajero-1', 'Mesa 9', '9', 'Luis', 20, "
           "'mesa', 'abierto', 'ABIERTA', datetime('now', '-1 hours'))",
           "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, "
           "descuento, impreso_cocina) VALUES ('l-a', 'cta-9', 'A', 'Arepa', 2, 5, 0, 1), "
           "('l-b', 'cta-9', 'B', 'Jugo', 1, 10, 0, 1)",
       }) {
    auto r = (*db)->ejecutar(sql);
    ASSERT_TRUE(r) << sql << ": " << r.error().mensaje;
  }
  (*db)->cerrar();
}

// The stand-in and one till's database, made once and copied for every case.
class CaidaMesero : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nube.iniciar().has_value());
    nube_local::crearTablasMesero(nube);
    nube_local::registrarRpcMeseros(nube);
    nube.insertar("sedes", Json{{"id", "S1"}, {"codigo_terminal", "MESA-AB23"}});
    {
      Caja c(molde, nube, "");
      ASSERT_TRUE(c.t.listo());
      c.terminar();
    }
    ASSERT_FALSE(archivoBd(molde).empty());
    prepararCaja(archivoBd(molde));
  }

  // The till on a copy of the database takes its requests in and is killed
  // at `punto`, once `alPunto` has looked at what it holds there.
  void matarEn(const pruebas::CarpetaTemporal& conf, const std::string& punto,
               const std::function<void()>& alPunto = {}) {
    Caja a(conf, nube, punto);
    ASSERT_TRUE(a.t.listo());
    ASSERT_EQ(a.llamar("ProcesarComandasEnVivo"), "200 null");
    ASSERT_TRUE(a.t.proceso().esperarSalida("detenido para la prueba de caída en: " + punto, pruebas::Proceso::kEsperaHolgada))
        << a.t.proceso().stderrTexto();
    if (alPunto) alPunto();
    a.t.proceso().senal(SIGKILL);
    ASSERT_TRUE(a.t.proceso().esperar(10s).has_value());
  }

  // Restarted, the till handles request `id` until the cloud reads one of
  // `atendida`; then it takes the request in once more, which changes
  // nothing once it was handled.
  void retomar(const pruebas::CarpetaTemporal& conf, const std::string& id, const std::set<std::string>& atendida) {
    auto hecho = [&] { return atendida.contains(estadoEnNube(nube, id)); };
    Caja b(conf, nube, "");
    ASSERT_TRUE(b.t.listo());
    for (int i = 0; i < 300 && !hecho(); ++i) {
      if (i % 20 == 0) ASSERT_EQ(b.llamar("ProcesarComandasEnVivo"), "200 null");
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(hecho()) << estadoEnNube(nube, id) << b.t.proceso().stderrTexto();
    ponerEstado(id, "pendiente");
    ASSERT_EQ(b.llamar("ProcesarComandasEnVivo"), "200 null");
    for (int i = 0; i < 300 && !hecho(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(hecho()) << estadoEnNube(nube, id);
    b.terminar();
  }

  void ponerEstado(const std::string& id, const std::string& estado) {
    nube.actualizar(
        "comandas_mesero", [&](const Json& f) { return f.value("id", "") == id; }, Json{{"estado", estado}});
  }

  // A fresh copy of the till's database.
  void copiar(const pruebas::CarpetaTemporal& conf) {
    fs::copy(molde.ruta(), conf.ruta(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  pruebas::CarpetaTemporal molde;
  nube_local::NubeLocal nube;
};

TEST_F(CaidaMesero, UnaSolicitudMatadaALaMitadQuedaAplicadaUnaVez) {
  const Json comun{{"sede_id", "S1"}, {"estado", "pendiente"}, {"mesa_identificador", "Mesa 9"},
                   {"mesero_id", "m1"}, {"mesero_nombre", "Luis"}, {"pos_cuenta_id", "cta-9"},
                   {"created_at", "2026-01-01T00:00:00Z"}};
  const Json pago{{"tipo", "alerta_pago"}, {"metodo_pago_sugerido", "Zelle"}, {"propina", 1},
                  {"comentario_general", "[PAGADO EN MESA]"}};
  const Json ronda{{"tipo", "comanda"},
                   {"items", Json::array({{{"producto_id", "B"}, {"nombre", "Jugo"}, {"cantidad", 2},
                                           {"precio_unitario", 10}}})}};
  const Json cancelacion{{"tipo", "comanda"},
                         {"comentario_general", "[CANCELACION] Motivo: frío"},
                         {"items", Json::array({{{"producto_id", "A"}, {"nombre", "Arepa"}, {"cantidad", 1}}})}};
  // What the account holds once the request stands once: its payments,
  // then its lines.
  const std::string kPagos = "SELECT COUNT(*) || '|' || printf('%.2f', IFNULL(SUM(monto), 0)) FROM Pagos_Pedido "
                             "WHERE pedido_id = 'cta-9'";
  const std::string kLineas = "SELECT group_concat(nombre_producto || ' x' || cantidad, ', ') FROM (SELECT "
                              "nombre_producto, cantidad FROM Detalles_Pedido WHERE pedido_id = 'cta-9' ORDER BY rowid)";
  struct Caso {
    const char* punto;
    Json solicitud;
    std::string consulta, esperado;
  } casos[] = {
      {"pago-aplicado", pago, kPagos, "1|21.00"},
      {"pago-confirmado", pago, kPagos, "1|21.00"},
      {"ronda-aplicada", ronda, kLineas, "Arepa x2.0, Jugo x1.0, Jugo x2.0"},
      {"ronda-confirmada", ronda, kLineas, "Arepa x2.0, Jugo x1.0, Jugo x2.0"},
      {"cancelacion-aplicada", cancelacion, kLineas, "Arepa x1.0, Jugo x1.0"},
      {"cancelacion-confirmada", cancelacion, kLineas, "Arepa x1.0, Jugo x1.0"},
  };

  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.punto);
    pruebas::CarpetaTemporal conf;
    copiar(conf);
    const std::string id = "sol-" + std::to_string(++n);
    Json s = comun;
    s.update(c.solicitud);
    s["id"] = id;
    nube.insertar("comandas_mesero", s);
    ASSERT_NO_FATAL_FAILURE(matarEn(conf, c.punto));
    EXPECT_EQ(estadoEnNube(nube, id), "pendiente");
    ASSERT_NO_FATAL_FAILURE(retomar(conf, id, {"recibido"}));
    EXPECT_EQ(leer(archivoBd(conf), c.consulta), c.esperado);
    ponerEstado(id, "hecha");
  }
}

// What a release leaves of table 9: its state and its payments' ids, which
// every release writes anew. Read through a connection of its own while the
// till waits at its point.
std::string huellaLiberacion(const std::string& ruta) {
  sqlite3* c = nullptr;
  std::string r = "sin base";
  if (sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c,
                           "SELECT estado || '|' || (SELECT group_concat(id) FROM Pagos_Pedido WHERE pedido_id = "
                           "'cta-9') FROM Pedidos WHERE id = 'cta-9'",
                           -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      r = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(c);
  return r;
}

TEST_F(CaidaMesero, UnaLiberacionMatadaALaMitadLiberaLaMesaUnaVez) {
  struct Caso {
    const char* punto;
    bool confirmada;  // killed after the commit: the repeat must leave it as it was
  } casos[] = {{"liberacion-aplicada", false}, {"liberacion-confirmada", true}};
  {
    // Table 9 paid at the table, waiting for its release.
    auto db = bd::InitDB(archivoBd(molde));
    ASSERT_TRUE(db) << db.error().mensaje;
    for (const char* sql : {"UPDATE Pedidos SET estado_mesa = 'PAGADA_EN_MESA', total_pagado = 20, saldo_pendiente = 0 "
                            "WHERE id = 'cta-9'",
                            "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago) VALUES ('p-mesa', "
                            "'cta-9', 'Zelle', 20, datetime('now'))"}) {
      auto r = (*db)->ejecutar(sql);
      ASSERT_TRUE(r) << sql << ": " << r.error().mensaje;
    }
    (*db)->cerrar();
  }

  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.punto);
    pruebas::CarpetaTemporal conf;
    copiar(conf);
    const std::string id = "lib-" + std::to_string(++n);
    nube.insertar("comandas_mesero", Json{{"id", id}, {"tipo", "liberar_mesa"}, {"sede_id", "S1"},
                                          {"estado", "pendiente"}, {"mesa_identificador", "Mesa 9"},
                                          {"mesero_id", "m1"}, {"mesero_nombre", "Luis"}, {"pos_cuenta_id", "cta-9"},
                                          {"created_at", "2026-01-01T00:00:00Z"}});
    std::string alPunto;
    ASSERT_NO_FATAL_FAILURE(matarEn(conf, c.punto, [&] { alPunto = huellaLiberacion(archivoBd(conf)); }));
    // Before the commit nothing of the release shows; after it, all of it.
    EXPECT_EQ(alPunto.starts_with("cobrado|"), c.confirmada) << alPunto;
    EXPECT_EQ(estadoEnNube(nube, id), "pendiente");
    // Acknowledged; the table's live removal then marks its received
    // requests processed.
    ASSERT_NO_FATAL_FAILURE(retomar(conf, id, {"recibido", "procesado"}));
    const std::string despues = huellaLiberacion(archivoBd(conf));
    EXPECT_TRUE(despues.starts_with("cobrado|")) << despues;
    EXPECT_EQ(despues.find(','), std::string::npos) << "one payment: " << despues;
    EXPECT_NE(despues, "cobrado|p-mesa") << "released once, its payment written anew";
    if (c.confirmada) EXPECT_EQ(despues, alPunto);
    ponerEstado(id, "hecha");
  }
}

}  // namespace
}  // namespace tarvo
