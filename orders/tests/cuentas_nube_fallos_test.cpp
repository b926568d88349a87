// What a save queues for the cloud, and the saves that must fail whole: a
// line that cannot be stored, a commit that does not go through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "core/nube/empresa.h"
#include "orders/cuentas/marca_maquina.h"
#include "orders/tests/cuentas_entorno.h"

namespace tarvo::orders {
namespace {

using pruebas::Cuenta;
using pruebas::linea;
using pruebas::LineaGuardada;

using OJson = nlohmann::ordered_json;

// The process's zone for one test: the machine's offset is +09:00 while
// the company keeps America/Caracas (-04:00).
class ZonaDeMaquina {
 public:
  // TZ belongs to the whole process, so the object must be created before the code that formats
  // dates and must live through it.
  explicit ZonaDeMaquina(const char* tz) {
    // The value is copied into a string because setenv may invalidate the pointer getenv returned.
    if (const char* v = std::getenv("TZ")) antes_ = v;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ZonaDeMaquina() {
    // A variable that was not set is removed again rather than set to empty, which the C library
    // treats differently.
    if (antes_) ::setenv("TZ", antes_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all.
  std::optional<std::string> antes_;
};

TEST(MarcaMaquina, LlevaElDesfaseDeLaMaquina) {
  // 2026-03-01 12:34:56 UTC.
  const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(1772368496));
  // One instant in three zones. Zero offset is written as Z, not +00:00, and the half hour of
  // Kolkata shows that minutes count: 12:34:56 + 5:30 = 18:04:56.
  const std::pair<const char*, const char*> casos[] = {
      {"UTC", "2026-03-01T12:34:56Z"},
      {"America/Caracas", "2026-03-01T08:34:56-04:00"},
      {"Asia/Kolkata", "2026-03-01T18:04:56+05:30"},
  };
  for (const auto& [tz, esperado] : casos) {
    // Destroyed at the end of each turn, so a case starts from the process's own zone.
    ZonaDeMaquina z(tz);
    EXPECT_EQ(marcaMaquinaRFC3339(t), esperado) << tz;
  }
}

class CuentaEnNube : public pruebas::EntornoCuentas {
 protected:
  // Parsed into ordered JSON, whose comparison also looks at the order of the keys. Rows come
  // oldest first.
  std::vector<OJson> filas() {
    std::vector<OJson> v;
    auto r = app.db()->consultar(
        "SELECT payload_json, operacion FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas' ORDER BY rowid", {},
        [&](const bd::Fila& f) {
          EXPECT_EQ(f.texto(1), "UPSERT");
          v.push_back(OJson::parse(f.texto(0)));
        });
    EXPECT_TRUE(r.has_value());
    return v;
  }
  // The newest row as raw text, for what parsing hides, such as how a number was written.
  std::string textoFila() {
    return texto("SELECT payload_json FROM Sync_Outbox WHERE entidad = 'pos_cuentas_abiertas' ORDER BY rowid DESC");
  }
};

TEST_F(CuentaEnNube, LaFilaEncoladaEsLaCuentaBase) {
  // Machine and company are in different zones, so each date below shows which of the two it was
  // made with.
  ZonaDeMaquina tokio("Asia/Tokyo");
  // Without a company id nothing is queued.
  guardarBien({.id = "c1", .lineas = {linea("A", 1)}, .total = 10});
  EXPECT_TRUE(filas().empty());

  sql("UPDATE Configuracion_Local SET empresa_id = 'emp-1', zona_horaria = 'America/Caracas' WHERE id = 1");
  // The payment is put in by hand so that the balance sent differs from the total: 30 - 4 = 26.
  sql("UPDATE Pedidos SET total_pagado = 4 WHERE id = 'c1'");
  auto a = linea("A", 2, 10);
  a.comentario = "sin queso";
  auto b = linea("B", 2, 5);
  b.descuento = 12;  // more than the line: its total is 0
  // The total of 30 is sent as given, although the lines add up to 20 + 0: the queue does not
  // recompute it.
  guardarBien({.id = "c1", .mesero = "Ana", .lineas = {a, b}, .total = 30});
  auto v = filas();
  ASSERT_EQ(v.size(), 1u);
  // The opening time depends on the clock. Its form and +09:00 offset are checked first, and then
  // the value itself is placed in the expected row.
  const std::string apertura = v[0].value("fecha_apertura", "");
  EXPECT_TRUE(std::regex_match(apertura, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+09:00)"))) << apertura;
  const OJson esperado = OJson::parse(R"({"id":"c1","empresa_id":"emp-1","sede_id":"S1",
    "numero_documento":"Mesa 4","nombre_cuenta":"Mesa 4","total":30,"fecha_apertura":")" + apertura + R"(",
    "detalles":[
      {"producto_id":"A","producto":"Arepa","nombre":"Arepa","cantidad":2,"precio_unitario":10,"descuento":0,
       "total":20,"comentario":"sin queso","mesero_nombre":"Ana"},
      {"producto_id":"B","producto":"Jugo","nombre":"Jugo","cantidad":2,"precio_unitario":5,"descuento":12,
       "total":0,"comentario":"","mesero_nombre":"Ana"}],
    "estado_mesa":"ABIERTA","total_pagado":4,"saldo_pendiente":26})");
  EXPECT_EQ(v[0], esperado) << v[0].dump();
  // As parsed JSON 30 and 30.0 are equal, so only the text can show that whole amounts go without
  // decimals.
  EXPECT_NE(textoFila().find("\"total\":30,"), std::string::npos) << textoFila();
  EXPECT_EQ(textoFila().find("30.0"), std::string::npos);
  // The order itself keeps the company's zone.
  EXPECT_TRUE(columna("c1", "fecha_creacion").ends_with("-04:00")) << columna("c1", "fecha_creacion");

  // Without an account name the document is the effective waiter: the
  // stored one when the save brings none.
  guardarBien({.id = "c1", .nombre = "", .mesero = " ", .lineas = {a}, .total = 20});
  v = filas();
  // Each save adds its own row to the queue; the earlier one is not replaced.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1]["numero_documento"], "Ana");
  EXPECT_EQ(v[1]["nombre_cuenta"], "");
  EXPECT_EQ(v[1]["detalles"][0]["mesero_nombre"], "Ana");
}

// When the settings have no company id, the cached one is used, and the save is queued instead of
// being skipped.
TEST_F(CuentaEnNube, SinEmpresaEnAjustesTomaLaDeLaSesion) {
  nube::cacheEmpresa(app).fijar("emp-cache");
  guardarBien({.id = "c2", .lineas = {linea("A", 1)}, .total = 10});
  auto v = filas();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]["empresa_id"], "emp-cache");
  EXPECT_EQ(textoFila().find("token"), std::string::npos);
}

class GuardadoFallido : public pruebas::EntornoCuentas {
 protected:
  // Leaves two accounts in place, each with one line sent as round 1 and one row queued. The
  // recorders are emptied last, so whatever they hold later comes from the failing save.
  void SetUp() override {
    EntornoCuentas::SetUp();
    sql("UPDATE Configuracion_Local SET empresa_id = 'emp-1' WHERE id = 1");
    guardarBien({.id = "c1", .nombre = "Mesa 1", .lineas = {linea("A", 5, 10, false, 0, "l1")}, .total = 50});
    guardarBien({.id = "otra", .lineas = {linea("B", 1, 5, false, 0, "ajena")}, .total = 5});
    vivos.clear();
    rondas.clear();
  }

  // The account as the first save left it.
  void sinCambios() {
    EXPECT_EQ(lineas("c1"), (std::vector<LineaGuardada>{{"l1", "A", 5, 1}}));
    EXPECT_EQ(columna("c1", "total"), "50.0");
    EXPECT_EQ(columna("c1", "nombre_eventual"), "Mesa 1");
    // The one row is from SetUp; a second would mean the failed save was queued.
    EXPECT_EQ(filasNube("c1"), 1);
    // Waits before looking at the recorders, otherwise a task started by mistake could arrive
    // after the check.
    ASSERT_TRUE(tareasTerminadas());
    EXPECT_TRUE(vivos.empty());
    EXPECT_TRUE(rondas.empty());
    EXPECT_TRUE(cancelaciones.empty());
  }
};

TEST_F(GuardadoFallido, UnaLineaQueNoSeGuardaFallaElGuardado) {
  // Rejects Cachapa lines inside the database, at a point where the order itself may already have
  // been updated.
  sql("CREATE TRIGGER rechaza_cachapa BEFORE INSERT ON Detalles_Pedido WHEN NEW.producto_id = 'C' "
      "BEGIN SELECT RAISE(ABORT, 'línea rechazada'); END");
  struct Caso {
    const char* nombre;
    std::vector<pos::ItemCarrito> lineas;
    std::string error;
  };
  // In the second case the first line is valid and the repeated id fails on the next, so rows
  // already written must be undone. In the third the id belongs to a line of the other account.
  const Caso casos[] = {
      // Without A the save would also announce its cancellation.
      {"rechazada en las dos formas", {linea("C", 1, 8)}, "línea rechazada"},
      {"id repetido en el carrito", {linea("A", 5, 10, true, 1, "l1"), linea("B", 1, 5, false, 0, "l1")},
       "UNIQUE"},
      {"id de otra cuenta", {linea("B", 1, 5, false, 0, "ajena")}, "UNIQUE"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Name and total differ from the stored ones, so a partly applied save would be visible.
    auto r = guardar({.id = "c1", .nombre = "Mesa 2", .lineas = c.lineas, .total = 99});
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().mensaje.find(c.error), std::string::npos) << r.error().mensaje;
    sinCambios();
  }
  // Taking an id from another account must neither move nor change that account's line.
  EXPECT_EQ(lineas("otra"), (std::vector<LineaGuardada>{{"ajena", "B", 1, 1}}));
}

TEST_F(GuardadoFallido, UnCommitFallidoNoLanzaNada) {
  // A deferred key is checked only at COMMIT.
  sql("CREATE TABLE Ancla (id TEXT PRIMARY KEY)");
  sql("CREATE TABLE Diferida (ancla_id TEXT REFERENCES Ancla(id) DEFERRABLE INITIALLY DEFERRED)");
  // Each order update now adds a reference to a row that does not exist. The statements all
  // succeed, and the error appears when the transaction tries to close.
  sql("CREATE TRIGGER rompe_commit AFTER UPDATE ON Pedidos BEGIN INSERT INTO Diferida VALUES ('nadie'); END");
  // This cart would store C, dispatch a round and cancel A. All of that must wait for the commit,
  // so none of it may be seen.
  auto r = guardar({.id = "c1", .nombre = "Mesa 2", .lineas = {linea("C", 1, 8)}, .total = 99});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().mensaje.find("FOREIGN KEY"), std::string::npos) << r.error().mensaje;
  sinCambios();
}

}  // namespace
}  // namespace tarvo::orders
