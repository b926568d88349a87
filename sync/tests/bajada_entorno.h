/*
 * Builds what a pull test needs in two layers: the first opens a database in a temporary folder
 * and offers SQL helpers, the second adds an in-process cloud, a saved session and an event
 * recorder. A test usually calls sembrar() to fill the cloud, then tirar() to pull, and checks the
 * outcome through filas(), lecturas(), eventos() and marcaGuardada(). The pull is handed the
 * members sede and token, so a test steers it by changing them. Set-up runs the base layer first,
 * because the second layer already writes to Configuracion_Local.
 */
#pragma once
// Pull tests: a database file per test (other callers run beside the pull),
// the cloud stand-in in process with a small company, a signed-in session
// and a context that records what reaches the page.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "sync/bajada/bajada.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/contexto_grabador.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pruebas {

using nube_local::Falla;
using nube_local::Json;

// The database alone, for the steps that run on a transaction.
class EntornoBaseDatos : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = bd::InitDB(carpeta / "tarvo_pos.db");
    ASSERT_TRUE(p.has_value()) << p.error().mensaje;
    app.fijarDb(*p);
  }

  bd::Pool& db() { return *app.db(); }

  // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes on
  // with its next line.
  void sql(const std::string& s, std::vector<bd::Valor> args = {}) {
    auto r = db().ejecutar(s, std::span<const bd::Valor>(args));
    ASSERT_TRUE(r.has_value()) << s << ": " << r.error().mensaje;
  }

  // Every row of a query, its columns joined by "|", NULL as "∅".
  std::vector<std::string> filas(const std::string& s, std::vector<bd::Valor> args = {}) {
    std::vector<std::string> r;
    auto q = db().consultar(s, std::span<const bd::Valor>(args), [&](const bd::Fila& f) {
      std::string linea;
      for (int i = 0; i < f.columnas(); ++i) {
        if (i) linea += "|";
        linea += f.esNulo(i) ? "∅" : f.texto(i);
      }
      r.push_back(linea);
    });
    EXPECT_TRUE(q.has_value()) << s << ": " << q.error().mensaje;
    return r;
  }
  // Gives the whole first row, so several columns come back joined by "|". A query without rows
  // gives "<sin fila>", which keeps it apart from a NULL ("∅") and from empty text.
  std::string valor(const std::string& s, std::vector<bd::Valor> args = {}) {
    auto r = filas(s, std::move(args));
    return r.empty() ? "<sin fila>" : r.front();
  }

  // Runs `paso` on a transaction and commits it.
  template <class F>
  void enTransaccion(F paso) {
    auto tx = db().transaccion();
    ASSERT_TRUE(tx.has_value()) << tx.error().mensaje;
    paso(static_cast<bd::Enlace&>(*tx));
    ASSERT_TRUE(tx->confirmar().has_value());
  }

  // Declared before app, so the folder is destroyed after it: members go in reverse order, and app
  // is given a pool open on a file in here.
  CarpetaTemporal carpeta;
  // The workers' tests fire it; the rest never do.
  std::shared_ptr<SenalParada> parada = std::make_shared<SenalParada>();
  App app{parada, nullptr};
};

inline constexpr const char* kEmpresa = "e1";
inline constexpr const char* kSede = "s1";

class EntornoBajada : public EntornoBaseDatos {
 protected:
  void SetUp() override {
    EntornoBaseDatos::SetUp();
    ASSERT_TRUE(nube.iniciar().has_value());
    // The credential file lives in the test's own folder and is set before the calls below that
    // save the session.
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(carpeta / "credenciales.json"));
    // Writes the branch as it stands during set-up, "s1". A test that later assigns sede must
    // update this row too, since the pull leaves the settings alone when the row names another
    // branch.
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ? WHERE id = 1",
        {nube.url(), nube.clave(), sede});
    nube.agregarUsuario("cajero@demo", "clave-demo", "u1");
    auto s = nube.emitirSesion("u1");
    token = s.access_token;
    ASSERT_TRUE(SetMasterKey(app, token).has_value());
    ASSERT_TRUE(guardarRefreshToken(app, s.refresh_token).has_value());
    app.fijarCtx(&ctx);
    for (const char* t : {"empresas", "sedes", "empresas_cuentas_bancarias", "categorias", "productos", "clientes",
                          "perfiles", "listas_precios", "productos_precios"})
      nube.crearTabla(t);
  }
  // ctx belongs to this class and is destroyed before app, a member of the base, so app must let
  // go of its pointer first.
  void TearDown() override { app.fijarCtx(nullptr); }

  // A small company: two methods, one account, two categories, two
  // products, a customer, a profile with a PIN, a list with one price.
  void sembrar() {
    nube.insertar("empresas", Json{{"id", kEmpresa}, {"metodos_pago", {"Efectivo", "Pago Móvil"}},
                                   {"zona_horaria", "America/Caracas"}, {"moneda", "USD"},
                                   {"nombre_comercial", "Tienda"}, {"rubro", "GENERAL"}});
    nube.insertar("sedes", Json{{"id", kSede}, {"empresa_id", kEmpresa}, {"modo_cierre", "GENERAL"}});
    nube.insertar("empresas_cuentas_bancarias",
                  Json{{"id", "cb1"}, {"empresa_id", kEmpresa}, {"alias", "Mercantil"}, {"canal", "PAGO_MOVIL"},
                       {"banco", "Mercantil"}, {"activo", true}});
    nube.insertar("categorias", Json::array({categoria("c1", "Bebidas"), categoria("c2", "Comidas")}));
    nube.insertar("productos", Json::array({producto("p1", "c1"), producto("p2", "c2")}));
    nube.insertar("clientes", cliente("k1"));
    nube.insertar("perfiles", Json{{"id", "u-1"}, {"empresa_id", kEmpresa}, {"nombre_completo", "Ana"},
                                   {"rol", "CAJERO"}, {"sede_id", kSede}, {"pin_seguridad", "1234"},
                                   {"estado_activo", true}});
    nube.insertar("listas_precios", Json{{"id", "l1"}, {"empresa_id", kEmpresa}, {"nombre", "Mayor"},
                                         {"tipo_calculo", "MANUAL"}, {"moneda", "USD"}});
    nube.insertar("productos_precios", Json{{"id", "pp1"}, {"producto_id", "p1"}, {"lista_precio_id", "l1"},
                                            {"precio", 1.5}});
  }

  static Json categoria(const std::string& id, const std::string& nombre) {
    return {{"id", id}, {"nombre", nombre}, {"empresa_id", kEmpresa}, {"estado_activo", true}};
  }
  // The default stamp, 2026-07-01, lies before the 2026-07-21 one that tests save as the last
  // pull, so an incremental pull leaves such a row out unless `marca` is later.
  static Json producto(const std::string& id, const std::string& cat,
                       const std::string& marca = "2026-07-01T00:00:00+00:00") {
    return {{"id", id},           {"empresa_id", kEmpresa}, {"categoria_id", cat},     {"nombre", "Producto " + id},
            {"precio_venta", 2},  {"costo", 1},             {"estado_activo", true},   {"archivado", false},
            {"updated_at", marca}};
  }
  static Json cliente(const std::string& id, const std::string& marca = "2026-07-01T00:00:00Z") {
    return {{"id", id}, {"empresa_id", kEmpresa}, {"nombre", "Cliente " + id}, {"updated_at", marca}};
  }

  // token goes in by reference: when the pull renews the session, the member holds the new token
  // afterwards.
  Resultado<std::string> tirar(bool completa = false) {
    return sync::bajada::sincronizarConToken(app, cliente8s, kEmpresa, sede, token, completa);
  }

  // The paths of the stand-in's GETs, in order, without "/rest/v1/".
  std::vector<std::string> lecturas() const {
    std::vector<std::string> r;
    // Only GETs count, so a session renewal or a write does not show here. 9 is the length of
    // "/rest/v1/"; the "?" is added even when the query is empty.
    for (const auto& s : nube.solicitudes())
      if (s.metodo == "GET") r.push_back(s.ruta.substr(9) + "?" + s.consulta);
    return r;
  }

  std::vector<std::string> eventos() {
    // Copies under the recorder's mutex. Event data must be text: get<std::string>() throws on
    // other JSON.
    std::lock_guard lk(ctx.m);
    std::vector<std::string> r;
    for (const auto& [n, d] : ctx.eventos) r.push_back(n + ": " + d.get<std::string>());
    return r;
  }

  // "∅" means that no pull has stamped the till yet, the state that makes the next pull a full
  // one.
  std::string marcaGuardada() { return valor("SELECT IFNULL(ultima_sync_down, '∅') FROM Configuracion_Local"); }

  // The stand-in first: it must outlive every client of the test.
  nube_local::NubeLocal nube;
  ContextoGrabador ctx;
  http::Cliente cliente8s{std::chrono::seconds(8)};
  std::string sede = kSede;
  std::string token;
};

}  // namespace tarvo::pruebas
