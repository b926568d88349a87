// The whole pull against the cloud stand-in: which reads are made, in which
// order, what a failure leaves behind, and what the till shows at the end.
#include <gtest/gtest.h>
#include <httplib.h>

#include "core/sesion/pines.h"
#include "platform/bcrypt/bcrypt.h"
#include "sync/bajada/marca.h"
#include "sync/bajada/servicios_bajada.h"
#include "sync/tests/bajada_entorno.h"
#include "tools/nube_local/semilla.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;
using pruebas::Falla;
using pruebas::Json;
using pruebas::kEmpresa;
using pruebas::kSede;

// The reads of a full pull of the sembrar() company, in the order they must arrive. Tests address
// entries by position (4 is the changed products, 5 the list used to reconcile branches, 6 the
// customers), so inserting or moving one means adjusting those indexes. The "l1" in the last entry
// is the list that the read before it returned.
const std::vector<std::string> kLecturasCompletas = {
    "empresas?id=eq.e1&select=metodos_pago,catalogo_config,zona_horaria,moneda,nombre_comercial,rubro",
    "sedes?id=eq.s1&select=modo_cierre",
    "empresas_cuentas_bancarias?empresa_id=eq.e1&activo=eq.true",
    "categorias?empresa_id=eq.e1&estado_activo=eq.true",
    "productos?empresa_id=eq.e1",
    "productos?empresa_id=eq.e1&estado_activo=eq.true&archivado=eq.false&select=id,sede_id,sedes_ids",
    "clientes?empresa_id=eq.e1",
    "perfiles?empresa_id=eq.e1&estado_activo=is.true&select=id,nombre_completo,rol,sede_id,pin_seguridad",
    "listas_precios?empresa_id=eq.e1&select=*",
    "productos_precios?select=*&lista_precio_id=in.(l1)",
};

class BajadaTest : public pruebas::EntornoBajada {
 protected:
  // One call to a service slot. The token is copied at the moment of the call, so a renewal
  // halfway through the pull shows up in the later entries.
  struct Llamada {
    std::string que, sede, token;
  };

  // Slots that record what the pull hands them.
  void grabarServicios() {
    // The slots belong to this test's app, so nothing needs restoring afterwards. Call this after
    // any preparatory pull whose calls should not be counted.
    auto& s = bajada::serviciosBajada(app);
    s.reflejarVentasNube = [this](App&, http::Cliente&, std::string& t, const std::string& e, const std::string& sd,
                                  const std::string& m) {
      llamadas.push_back({"ventas " + e + " " + m, sd, t});
      // These two numbers surface in the pull's summary as "2 anuladas, 1 modificadas"; without
      // the slot the summary says 0 for both.
      return bajada::VentasNubeAplicadas{2, 1};
    };
    s.sincronizarDeudasNubeSede = [this](App&, const std::string& sd, const std::string& t) -> Resultado<int> {
      llamadas.push_back({"deudas", sd, t});
      // Fails on purpose: the pull must still succeed, go on to the closings and leave its summary
      // unchanged.
      return fallo("ignorado");
    };
    s.sincronizarCierresNubeSede = [this](App&, const std::string& sd, const std::string& t) -> Resultado<int> {
      llamadas.push_back({"cierres", sd, t});
      return 3;
    };
  }

  // Every table the pull writes, as rows.
  std::vector<std::string> volcado() {
    // Sorting by the first column gives two dumps the same row order, so comparing them as vectors
    // shows a changed, added or lost row. SELECT * brings in the stamp and the other settings as
    // well.
    std::vector<std::string> r;
    for (const char* t : {"Configuracion_Local", "Metodos_Pago", "Cuentas_Bancarias", "Categorias", "Productos",
                          "Clientes", "Usuarios", "Listas_Precios", "Productos_Precios"})
      for (auto& f : filas(std::string("SELECT * FROM ") + t + " ORDER BY 1")) r.push_back(std::string(t) + ": " + f);
    return r;
  }

  // The text is pasted after FROM, so a caller may add a condition, as in "Productos WHERE activo
  // = 1".
  int cuenta(const std::string& tabla) { return std::stoi(valor("SELECT COUNT(*) FROM " + tabla)); }

  std::vector<Llamada> llamadas;
};

TEST_F(BajadaTest, LaPrimeraBajadaEsCompletaYLoTraeTodo) {
  sembrar();
  grabarServicios();
  // Taken on both sides of the pull to bracket the stamp it saves. The check further down compares
  // them as text, which works because UTC stamps of one fixed format sort in time order.
  const std::string antes = bajada::marcaUTC(std::chrono::system_clock::now());
  auto r = tirar();
  const std::string despues = bajada::marcaUTC(std::chrono::system_clock::now());
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  const std::string resumen =
      "2 productos, 2 categorias, 1 clientes, 2 metodos, 1 usuarios, 2 anuladas, 1 modificadas sincronizados (completo)";
  EXPECT_EQ(*r, resumen);
  EXPECT_EQ(lecturas(), kLecturasCompletas);
  ASSERT_EQ(llamadas.size(), 3u);
  // The trailing space is the empty third argument: a full pull gives the sales service no lower
  // time bound.
  EXPECT_EQ(llamadas[0].que, "ventas e1 ");
  EXPECT_EQ(llamadas[1].que, "deudas");
  EXPECT_EQ(llamadas[2].que, "cierres");
  for (const auto& l : llamadas) {
    EXPECT_EQ(l.sede, kSede) << l.que;
    EXPECT_EQ(l.token, token) << l.que;
  }
  EXPECT_EQ(eventos(), std::vector<std::string>{"datos_sincronizados: " + resumen});
  const std::string marca = marcaGuardada();
  EXPECT_TRUE(antes <= marca && marca <= despues) << marca;
  EXPECT_EQ(valor("SELECT empresa_id || ' ' || sede_id || ' ' || modo_cierre || ' ' || nombre_local "
                  "FROM Configuracion_Local"),
            "e1 s1 GENERAL Tienda");
  // Usuarios is counted by id because the table also holds the till's own "sistema" user, which
  // does not come from the cloud.
  for (const auto& [tabla, n] : std::vector<std::pair<std::string, int>>{
           {"Productos", 2}, {"Categorias", 2}, {"Clientes", 1}, {"Metodos_Pago", 2}, {"Cuentas_Bancarias", 1},
           {"Listas_Precios", 1}, {"Productos_Precios", 1}, {"Usuarios WHERE id = 'u-1'", 1}})
    EXPECT_EQ(cuenta(tabla), n) << tabla;
}

TEST_F(BajadaTest, LaIncrementalPideSoloLoCambiado) {
  sembrar();
  ASSERT_TRUE(tirar().has_value());
  grabarServicios();
  // A fixed stamp makes the expected filter predictable. The pull asks from two minutes earlier,
  // so 09:31:40 becomes 09:29:40, with its colons sent as %3A. The seeded product and customer
  // rows date from 2026-07-01 and fall outside it, hence the two zeros in the summary, while
  // categories, methods and users are read whole each time.
  sql("UPDATE Configuracion_Local SET ultima_sync_down = '2026-07-21T09:31:40Z'");
  nube.limpiarSolicitudes();
  auto r = tirar();
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(*r,
            "0 productos, 2 categorias, 0 clientes, 2 metodos, 1 usuarios, 2 anuladas, 1 modificadas sincronizados "
            "(incremental)");
  auto esperadas = kLecturasCompletas;
  // The erase shifts the rest down by one: the customers, entry 6 of the full list, are entry 5
  // from here on, which is why the filter is appended to 4 and 5.
  esperadas.erase(esperadas.begin() + 5);  // no branch reconciliation
  esperadas[4] += "&updated_at=gt.2026-07-21T09%3A29%3A40Z";
  esperadas[5] += "&updated_at=gt.2026-07-21T09%3A29%3A40Z";
  EXPECT_EQ(lecturas(), esperadas);
  ASSERT_EQ(llamadas.size(), 1u);  // no receivables, no closings
  EXPECT_EQ(llamadas[0].que, "ventas e1 2026-07-21T09%3A29%3A40Z");

  // A change written through the cloud's REST routes is stamped now, so the
  // next incremental pull sees it.
  httplib::Client c(nube.url());
  // The pull just made saved the current time as its stamp, and the next one asks from two minutes
  // before that, so even a change made within the same second is caught. Only p1 is stamped anew;
  // p2 keeps its July date, which gives "1 productos".
  auto p = c.Patch("/rest/v1/productos?id=eq.p1", {{"apikey", nube.clave()}, {"Authorization", "Bearer " + token}},
                   R"({"nombre":"Renombrado"})", "application/json");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->status, 204);
  r = tirar();
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->starts_with("1 productos, 2 categorias, 0 clientes")) << *r;
  EXPECT_EQ(valor("SELECT nombre FROM Productos WHERE id = 'p1'"), "Renombrado");
}

TEST_F(BajadaTest, SinProductosDeLaNubeNoSeEscribeNada) {
  sembrar();
  // A product the cloud does not know and a stamp that is already set: had the pull written
  // anything, turned the product off or moved the stamp, the dumps would differ.
  sql("INSERT INTO Productos (id, nombre, precio_venta) VALUES ('local', 'Local', 1)");
  sql("UPDATE Configuracion_Local SET ultima_sync_down = '2026-07-21T09:31:40Z'");
  struct Caso {
    const char* nombre;
    Falla falla;
    std::chrono::milliseconds timeout;
    std::size_t limite;
  };
  // Each case breaks the products read in another way. The slow one answers after 700 ms to a
  // client that waits 250 ms. The oversized one is a valid empty array of 4098 bytes against a
  // limit of 2048, so its size alone makes it fail.
  const std::vector<Caso> casos = {
      {"502", Falla{.estado = 502, .cuerpo = "Bad Gateway"}, 8s, http::Cliente::kLimiteCuerpo},
      {"tiempo agotado", Falla{.demora = 700ms}, 250ms, http::Cliente::kLimiteCuerpo},
      {"conexión cortada", Falla{.cortarConexion = true}, 8s, http::Cliente::kLimiteCuerpo},
      {"respuesta demasiado grande", Falla{.estado = 200, .cuerpo = "[" + std::string(4096, ' ') + "]"}, 8s, 2048},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    nube.fallar("GET", "/rest/v1/productos", c.falla);
    const auto antes = volcado();
    // A client for each case, since the timeout and the body limit are set when it is built.
    http::Cliente cliente(c.timeout, c.limite);
    testing::internal::CaptureStderr();
    auto r = bajada::sincronizarConToken(app, cliente, kEmpresa, sede, token, false);
    std::string log = testing::internal::GetCapturedStderr();
    // An unreachable cloud is not an error for the caller: the pull returns a value holding a
    // notice, and the details go to the log.
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ(*r, "Nube no disponible temporalmente. Tarvo POS continúa operando con su catálogo local anti-caídas.");
    EXPECT_NE(log.find("[SyncInward] Nube no disponible temporalmente ("), std::string::npos) << log;
    EXPECT_NE(log.find("). Catálogo local SQLite permanece 100% operativo."), std::string::npos) << log;
    EXPECT_EQ(log.find(token), std::string::npos);
    auto hechas = lecturas();
    ASSERT_FALSE(hechas.empty());
    // The products read is the last one made: the pull gives up there and does not ask for
    // customers, profiles or prices.
    EXPECT_TRUE(hechas.back().starts_with("productos?")) << hechas.back();
    EXPECT_EQ(volcado(), antes);
    EXPECT_TRUE(eventos().empty());
  }
}

// The rest is written, but the stamp stays: a customer changed in the cloud
// would otherwise never be asked for again.
TEST_F(BajadaTest, SoloFallanLosClientesYLaMarcaNoAvanza) {
  sembrar();
  // The cloud's k1 is called "Cliente k1", so finding "Local" afterwards proves that the failed
  // read left the customer table alone.
  sql("INSERT INTO Clientes (id, nombre) VALUES ('k1', 'Local')");
  nube.fallar("GET", "/rest/v1/clientes", Falla{.estado = 500, .cuerpo = "x"});
  auto r = tirar();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, "2 productos, 2 categorias, 0 clientes, 2 metodos, 1 usuarios, 0 anuladas, 0 modificadas "
                "sincronizados (completo); falló la lectura de clientes: la próxima sincronización la repite");
  EXPECT_EQ(filas("SELECT id, nombre FROM Clientes"), std::vector<std::string>{"k1|Local"});
  EXPECT_EQ(cuenta("Productos"), 2);
  // The till had no stamp and still has none, so the next pull is again a full one.
  EXPECT_EQ(marcaGuardada(), "∅");
}

// Each read the stamp covers fails in turn (an error status, a body that is
// not JSON, no answer in time): the stamp stays, and the next pull fetches
// the change the cloud made before the failed one.
TEST_F(BajadaTest, UnaLecturaFallidaNoPierdeElCambioDeLaNube) {
  sembrar();
  ASSERT_TRUE(tirar().has_value());
  struct Caso {
    const char* nombre;
    const char* ruta;
    Falla falla;
    std::chrono::milliseconds timeout;
  };
  // Products and customers are the two reads filtered by the stamp, so these are the ones where a
  // stamp moved too early would lose changes. Each is tried with an error status, an unreadable
  // body and an answer at 700 ms for a client that waits 250 ms.
  const Caso casos[] = {
      {"productos 500", "/rest/v1/productos", Falla{.estado = 500, .cuerpo = "x"}, 8s},
      {"productos basura", "/rest/v1/productos", Falla{.estado = 200, .cuerpo = "[{\"id\": "}, 8s},
      {"productos sin respuesta", "/rest/v1/productos", Falla{.demora = 700ms}, 250ms},
      {"clientes 500", "/rest/v1/clientes", Falla{.estado = 500, .cuerpo = "x"}, 8s},
      {"clientes basura", "/rest/v1/clientes", Falla{.estado = 200, .cuerpo = "no es json"}, 8s},
      {"clientes sin respuesta", "/rest/v1/clientes", Falla{.demora = 700ms}, 250ms},
  };
  int vez = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string marca = "2026-07-21T09:31:40Z";
    // The successful pull that ends each case moves the stamp to the present, so it is put back
    // before the next case.
    sql("UPDATE Configuracion_Local SET ultima_sync_down = ?", {marca});
    // A new name for each case ("Cambio 1", "Cambio 2" and so on), so a value left by an earlier
    // case cannot satisfy the checks at the end.
    const std::string nombre = "Cambio " + std::to_string(++vez);
    // Changed after the stamp, long before the failed pull: a stamp moved
    // to that pull's time would leave it out of every later one.
    const Json cambio{{"nombre", nombre}, {"updated_at", "2026-08-01T00:00:00+00:00"}};
    ASSERT_TRUE(nube.actualizar("productos", "p1", cambio));
    ASSERT_TRUE(nube.actualizar("clientes", "k1", cambio));
    nube.quitarFallas();
    nube.fallar("GET", c.ruta, c.falla);
    {
      http::Cliente cliente(c.timeout);
      testing::internal::CaptureStderr();
      auto r = bajada::sincronizarConToken(app, cliente, kEmpresa, sede, token, false);
      testing::internal::GetCapturedStderr();
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
      // The pull still returns a value when one of these reads fails, so the unmoved stamp is what
      // shows that the change will be asked for again.
      EXPECT_EQ(marcaGuardada(), marca) << *r;
    }
    nube.quitarFallas();
    auto r = tirar();
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_NE(marcaGuardada(), marca) << *r;
    EXPECT_EQ(valor("SELECT nombre FROM Productos WHERE id = 'p1'"), nombre);
    EXPECT_EQ(valor("SELECT nombre FROM Clientes WHERE id = 'k1'"), nombre);
  }
}

TEST_F(BajadaTest, EnSedeLocalNoHayModoDeCierreNiSeApaganLosListados) {
  sede = "sede-local";
  // The member and the saved row change together: the pull is told the member, and it leaves the
  // settings alone if the row names another branch.
  sql("UPDATE Configuracion_Local SET sede_id = 'sede-local'");
  sembrar();
  Json p3 = producto("p3", "c1");
  // p3 is assigned to another branch only. On "sede-local" it must stay active all the same,
  // because branch assignments turn nothing off there.
  p3["sedes_ids"] = {"otra"};
  nube.insertar("productos", p3);
  sql("INSERT INTO Categorias (id, nombre) VALUES ('c0', 'Local')");
  // This product is missing from the cloud's list, so it ends with activo = 0 even on
  // "sede-local": what the pull skips there is the branch check, not the retirement of products
  // the cloud lacks.
  sql("INSERT INTO Productos (id, nombre, precio_venta, categoria_id) VALUES ('solo-local', 'X', 1, 'c0')");
  auto r = tirar();
  ASSERT_TRUE(r.has_value());
  for (const auto& l : lecturas()) EXPECT_FALSE(l.starts_with("sedes?")) << l;
  EXPECT_EQ(filas("SELECT id, activo FROM Productos ORDER BY id"),
            (std::vector<std::string>{"p1|1", "p2|1", "p3|1", "solo-local|0"}));
}

TEST_F(BajadaTest, UnaRenovacionSigueEnLasLecturasYLosServicios) {
  sembrar();
  grabarServicios();
  // The third read is refused once (veces = 1). The pull must renew the session, repeat that read
  // and carry on with the new token.
  nube.fallar("GET", "/rest/v1/empresas_cuentas_bancarias", Falla{.estado = 401, .cuerpo = "JWT expired", .veces = 1});
  const std::string viejo = token;
  testing::internal::CaptureStderr();
  auto r = tirar();
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_NE(token, viejo);
  EXPECT_EQ(cuenta("Cuentas_Bancarias"), 1);
  auto gets = nube.solicitudes();
  // Drops the requests that are not reads, such as the session renewal, so positions count reads
  // alone.
  std::erase_if(gets, [](const auto& s) { return s.metodo != "GET"; });
  // Ten reads plus the repeated one make eleven. Positions 0 to 2, the refused read included,
  // carry the old token; 3 to 10, starting with the repeat, carry the new one.
  ASSERT_EQ(gets.size(), kLecturasCompletas.size() + 1);
  for (std::size_t i = 0; i < gets.size(); ++i)
    EXPECT_EQ(gets[i].cabecera("Authorization"), "Bearer " + (i < 3 ? viejo : token)) << gets[i].ruta;
  for (const auto& l : llamadas) EXPECT_EQ(l.token, token) << l.que;
  // Neither token nor any PIN reaches the log.
  for (const std::string& secreto : {viejo, token, std::string("1234")})
    EXPECT_EQ(log.find(secreto), std::string::npos) << secreto << "\n" << log;
}

TEST_F(BajadaTest, UnaTransaccionQueNoEmpiezaONoSeGuardaNoDejaNada) {
  sembrar();
  struct Caso {
    const char* nombre;
    bool alComenzar;
    std::string error;
  };
  const std::vector<Caso> casos = {
      {"no empieza", true, "Error iniciando transacción local: disco lleno"},
      {"no se guarda", false, "Error guardando catálogo en SQLite: disco lleno"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto& costura = bajada::costuraBajada(app);
    // Clears the hook of the previous case, so that only one step fails at a time.
    costura = {};
    if (c.alComenzar)
      costura.comenzar = [](bd::Pool&) -> Resultado<bd::Transaccion> { return fallo("disco lleno", TipoError::BaseDatos); };
    else
      costura.confirmar = [](bd::Transaccion&) -> Resultado<void> { return fallo("disco lleno", TipoError::BaseDatos); };
    const auto antes = volcado();
    auto r = tirar();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().mensaje, c.error);
    EXPECT_EQ(volcado(), antes);
    EXPECT_EQ(marcaGuardada(), "∅");
    EXPECT_TRUE(eventos().empty());
  }
  // The till keeps writing afterwards: no lock was left behind.
  sql("INSERT INTO Auditoria_Local (id, usuario_id, accion) VALUES ('a1', 'sistema', 'prueba')");
}

// The pull's writes enlarge their connection's cache; the pooled connection
// must come back with its own size, or every lease would keep the pages.
TEST_F(BajadaTest, LaEscrituraDejaLaCacheDeSuConexionComoEstaba) {
  // cache_size belongs to a connection, so it has to be set, used and read back through the same
  // transaction; a query through the pool could land on another connection.
  enTransaccion([&](bd::Enlace& tx) {
    auto cache = [&] {
      std::string v;
      (void)tx.consultarFila("PRAGMA cache_size", {}, [&](const bd::Fila& f) { v = f.texto(0); });
      return v;
    };
    // SQLite reads a negative size as KiB. An unusual value, 3000 KiB, shows that the connection's
    // own setting is restored and not some default. The write's result is ignored because the size
    // must come back either way.
    ASSERT_TRUE(tx.ejecutar("PRAGMA cache_size = -3000").has_value());
    (void)bajada::escribirBajada(tx, {}, {}, kEmpresa, kSede, kSede, true);
    EXPECT_EQ(cache(), "-3000");
  });
}

// A settings save or an unlinking made while the pull runs wins over it.
TEST_F(BajadaTest, UnCambioDeSedeDuranteLaBajadaNoSeRevierte) {
  sembrar();
  // Known values for the company and the stamp, so that any write by the pull to either would show
  // in the final query.
  sql("UPDATE Configuracion_Local SET empresa_id = 'antes', ultima_sync_down = '2026-07-21T09:31:40Z'");
  struct Caso {
    const char* nombre;
    std::function<void()> cambio;
    std::string sede;
  };
  const std::vector<Caso> casos = {
      {"desvinculada", [this] { ASSERT_TRUE(desvincularTerminal(app).has_value()); }, ""},
      {"otra sede", [this] { sql("UPDATE Configuracion_Local SET sede_id = 's2'"); }, "s2"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The case before leaves another branch in the row, or none, so each one starts again from
    // "s1", the branch the pull is told.
    sql("UPDATE Configuracion_Local SET sede_id = 's1'");
    nube.quitarFallas();
    // alLlegar runs the change when the profiles read arrives: the pull has begun with "s1" and
    // made its earlier reads, but has not yet written its results.
    nube.fallar("GET", "/rest/v1/perfiles", Falla{.veces = 1, .alLlegar = c.cambio});
    auto r = tirar();
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ(valor("SELECT sede_id || '|' || empresa_id || '|' || ultima_sync_down FROM Configuracion_Local"),
              c.sede + "|antes|2026-07-21T09:31:40Z");
  }
}

TEST_F(BajadaTest, ListasDePreciosYSusLecturas) {
  sembrar();
  // An id with a comma tests the quoting, and a blank id tests the filtering: the blank list is
  // stored but must not appear in the prices read.
  nube.insertar("listas_precios", Json{{"id", "a,b"}, {"empresa_id", kEmpresa}, {"nombre", "Coma"}});
  nube.insertar("listas_precios", Json{{"id", "  "}, {"empresa_id", kEmpresa}, {"nombre", "Blanca"}});
  // Lists "a" and "b" do not exist, only their prices do. Were the comma in "a,b" not quoted, the
  // cloud would read two ids and also return pp-a and pp-b.
  for (const char* l : {"a,b", "a", "b"})
    nube.insertar("productos_precios", Json{{"id", std::string("pp-") + l}, {"producto_id", "p1"},
                                            {"lista_precio_id", l}, {"precio", 1}});
  ASSERT_TRUE(tirar().has_value());
  EXPECT_EQ(lecturas().back(), "productos_precios?select=*&lista_precio_id=in.(l1,%22a%2Cb%22)");
  EXPECT_EQ(filas("SELECT id FROM Productos_Precios ORDER BY id"), (std::vector<std::string>{"pp-a,b", "pp1"}));

  struct Caso {
    const char* nombre;
    Falla r9;
    bool pideR10;
    int listas, precios;
  };
  // The order matters, since each case starts from the rows the last one left. A failed or
  // undecodable read keeps the 3 lists and 2 prices; a single list with a blank id replaces them
  // with 1 list and no prices; an empty answer is a valid one and clears both.
  const std::vector<Caso> casos = {
      {"listas: falla", Falla{.estado = 500}, false, 3, 2},
      {"listas: no decodifica", Falla{.estado = 200, .cuerpo = R"([{"id":1}])"}, false, 3, 2},
      {"listas: sin ids", Falla{.estado = 200, .cuerpo = R"([{"id":" ","nombre":"X"}])"}, false, 1, 0},
      {"listas: vacía", Falla{.estado = 200, .cuerpo = "[]"}, false, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    nube.fallar("GET", "/rest/v1/listas_precios", c.r9);
    // Asks for a full pull explicitly, as the stamp saved by the first one would otherwise make it
    // incremental.
    ASSERT_TRUE(tirar(true).has_value());
    // No case asks for prices: with no usable list id there is nothing to put in the filter, so
    // the lists read stays the last one.
    EXPECT_EQ(lecturas().back().starts_with("productos_precios?"), c.pideR10);
    EXPECT_EQ(cuenta("Listas_Precios"), c.listas);
    EXPECT_EQ(cuenta("Productos_Precios"), c.precios);
  }
}

TEST(MiembrosInTest, LosIdsRarosVanEntreComillas) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> casos = {
      {{"5f4e3d2c-1b0a-4f9e-8d7c-6b5a4f3e2d01", "lista_2.v"}, "5f4e3d2c-1b0a-4f9e-8d7c-6b5a4f3e2d01,lista_2.v"},
      {{"a,b"}, "%22a%2Cb%22"},
      {{"x)&y=eq.1"}, "%22x%29%26y%3Deq.1%22"},
      {{"c\"d\\"}, "%22c%5C%22d%5C%5C%22"},
  };
  for (const auto& [ids, esperado] : casos) EXPECT_EQ(bajada::miembrosIn(ids), esperado);
}

// The demo company pulled into a fresh till on "Sede Principal".
TEST_F(BajadaTest, LaSemillaDemoLlenaLaCaja) {
  ASSERT_TRUE(nube_local::cargarArchivoSemilla(nube, TARVO_SEMILLA_DEMO).has_value());
  const std::string empresa = "0f3c8a52-7d1e-4b6a-9c2e-5a1d7e8b9c01";
  sede = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01";
  // The saved row must name the same branch as the member, or the settings checked at the end
  // would not be written.
  sql("UPDATE Configuracion_Local SET sede_id = ?", {sede});
  auto r = bajada::sincronizarConToken(app, cliente8s, empresa, sede, token, false);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  // The 19 products are those written, not those on sale: 3 end up inactive for this branch and 16
  // active, as the next checks show.
  EXPECT_EQ(*r, "19 productos, 4 categorias, 2 clientes, 5 metodos, 4 usuarios, 0 anuladas, 0 modificadas "
                "sincronizados (completo)");
  EXPECT_EQ(filas("SELECT nombre FROM Productos WHERE activo = 0 ORDER BY nombre"),
            (std::vector<std::string>{"Cachapa con Queso", "Postre del Día", "Torta Tres Leches"}));
  EXPECT_EQ(cuenta("Productos WHERE activo = 1"), 16);
  EXPECT_EQ(cuenta("Categorias"), 4);
  EXPECT_EQ(filas("SELECT nombre, canal, requiere_banco FROM Metodos_Pago WHERE activo = 1 ORDER BY nombre"),
            (std::vector<std::string>{"Efectivo Bs|OTRO|0", "Efectivo USD|OTRO|0", "Pago Móvil|PAGO_MOVIL|1",
                                      "Punto de Venta|PUNTO_VENTA|1", "Zelle|ZELLE|1"}));
  EXPECT_EQ(filas("SELECT nombre, IFNULL(cantidad_minima, '∅') FROM Listas_Precios ORDER BY nombre"),
            (std::vector<std::string>{"Delivery|∅", "Eventos y Mayoristas|10.0"}));
  EXPECT_EQ(filas("SELECT precio, IFNULL(cantidad_minima, '∅') FROM Productos_Precios ORDER BY precio"),
            (std::vector<std::string>{"3.75|20.0", "6.0|∅", "8.25|∅", "10.0|∅"}));
  EXPECT_EQ(cuenta("Cuentas_Bancarias"), 2);
  EXPECT_EQ(cuenta("Clientes"), 2);
  std::vector<std::string> hashes;
  // bcrypt salts each hash, so the stored text cannot be compared with an expected value; each PIN
  // is instead tried against the whole set. "sistema" is left out because it is not one of the 4
  // users pulled.
  for (const auto& f : filas("SELECT pin_hash FROM Usuarios WHERE id <> 'sistema' ORDER BY id")) hashes.push_back(f);
  ASSERT_EQ(hashes.size(), 4u);
  for (const char* pin : {"2580", "1357", "2468", "3690"})
    EXPECT_TRUE(sesion::primeraCoincidencia(pin, hashes).has_value()) << pin;
  // Gathers settings from two reads: the closing mode comes from the branch, the others from the
  // company.
  EXPECT_EQ(valor("SELECT nombre_local || '|' || moneda_principal || '|' || modo_operacion || '|' || zona_horaria || "
                  "'|' || modo_cierre FROM Configuracion_Local"),
            "Sabor Demo|USD|RESTAURANTE|America/Caracas|TURNOS");
}

}  // namespace
}  // namespace tarvo::sync
