// The receiving bank accounts: the local read by branch and the one-time
// fetch from the cloud stand-in, with its faults.
#include <gtest/gtest.h>

#include "pos/metodos_pago/cuentas_bancarias.h"
#include "pos/servicios_pos.h"
#include "pos/tests/pos_entorno.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::pos {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;
using nube_local::Json;

// The slash, the space and the ampersand each need percent-encoding, so the query must carry
// emp%2F1%20%26x. A raw ampersand would end the empresa_id value early and start another
// parameter.
constexpr const char* kEmpresa = "emp/1 &x";  // must travel escaped
constexpr const char* kRuta = "/rest/v1/empresas_cuentas_bancarias";

// Three cloud accounts tell the filters apart: c1 and c2 belong to kEmpresa in branches B7 and B8,
// while c3 is in B7 under another company. The till itself is set to B7.
class CuentasBancarias : public pruebas::EntornoPos {
 protected:
  void SetUp() override {
    pruebas::EntornoPos::SetUp();
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.insertar("empresas_cuentas_bancarias",
                  Json::array({cuentaNube("c1", "Pago Móvil B7", "B7"), cuentaNube("c2", "Zelle B8", "B8"),
                               cuentaNube("c3", "De otra", "B7", "otra-empresa")}));
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = 'B7' WHERE id = 1",
        {nube.url(), nube.clave()});
  }

  static Json cuentaNube(const std::string& id, const std::string& alias, const std::string& sedeId,
                         const std::string& empresa = kEmpresa) {
    // The null fields feed two later checks: a null must come out as an empty string, and must not
    // erase a value already stored.
    return Json{{"id", id},         {"empresa_id", empresa}, {"sede_id", sedeId},     {"alias", alias},
                {"canal", "PAGO_MOVIL"}, {"banco", "Banco"},  {"cedula_rif", nullptr}, {"telefono", "0414"},
                {"correo_o_identificador", nullptr}, {"titular", "Nube C.A."}, {"activo", true}};
  }

  // nullptr becomes SQL NULL, which is a different case from "" or blanks. Both columns are
  // written on each call, so nothing carries over from an earlier case.
  void ajustes(const char* ultimaSyncDown, const char* empresa) {
    sql("UPDATE Configuracion_Local SET ultima_sync_down = ?, empresa_id = ? WHERE id = 1",
        {ultimaSyncDown ? bd::Valor(ultimaSyncDown) : bd::Valor(), empresa ? bd::Valor(empresa) : bd::Valor()});
  }

  std::vector<std::string> ids(const std::vector<CuentaBancaria>& cuentas) {
    std::vector<std::string> r;
    for (const auto& c : cuentas) r.push_back(c.id);
    return r;
  }

  std::size_t lecturas() const { return nube.solicitudes("GET", kRuta).size(); }

  nube_local::NubeLocal nube;
};

TEST_F(CuentasBancarias, CuandoSePreguntaALaNube) {
  // No row here may reach the cloud. The second has every condition for a fetch but also a local
  // account, which wins; the later ones have no local account and fail one condition each:
  // permission, no earlier sync, or a company that isn't blank.
  struct Caso {
    const char* nombre;
    bool local;
    bool permitido;
    const char* ultimaSyncDown;
    const char* empresa;
    std::vector<std::string> esperadas;
    std::size_t lecturas;
  };
  const Caso casos[] = {
      {"hay una local de la sede", true, false, "2025-11-20T14:05:00Z", nullptr, {"local"}, 0},
      {"local, todo lo demás a favor", true, true, "", kEmpresa, {"local"}, 0},
      {"disyuntor abierto", false, false, "", kEmpresa, {}, 0},
      {"ya hubo una sincronización", false, true, "2025-11-20T14:05:00Z", kEmpresa, {}, 0},
      {"sin empresa", false, true, "", nullptr, {}, 0},
      {"empresa en blanco", false, true, nullptr, "  ", {}, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A local row left by the previous case would be returned and hide the condition being tested.
    sql("DELETE FROM Cuentas_Bancarias");
    if (c.local)
      sql("INSERT INTO Cuentas_Bancarias (id, alias, canal, banco, sede_id) VALUES ('local', 'Caja', 'PUNTO', 'B', "
          "'B7')");
    // The flag is copied into the lambda because the services keep it after this iteration ends.
    serviciosPos(app).allowRequest = [p = c.permitido] { return p; };
    ajustes(c.ultimaSyncDown, c.empresa);
    nube.limpiarSolicitudes();
    EXPECT_EQ(ids(ObtenerCuentasBancarias(app)), c.esperadas);
    EXPECT_EQ(lecturas(), c.lecturas);
  }
}

TEST_F(CuentasBancarias, UnaLecturaDeLaNubeGuardaTodasYLuegoSeFiltraPorSede) {
  ajustes("   ", kEmpresa);
  // A copy already stored (under another branch) keeps its document and holder.
  sql("INSERT INTO Cuentas_Bancarias (id, alias, canal, banco, cedula_rif, titular, sede_id) VALUES "
      "('c2', 'Viejo', 'X', 'Y', 'V-1', 'Titular Local', 'B9')");
  // The only stored account is under B9, so the local read for B7 finds nothing and the blank sync
  // mark lets the fetch go ahead. This first answer is not filtered by branch: it holds c2 of B8
  // too.
  auto r = llamar("ObtenerCuentasBancarias");
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0], Json::parse(R"({"id":"c1","alias":"Pago Móvil B7","canal":"PAGO_MOVIL","banco":"Banco",
      "cedula_rif":"","telefono":"0414","correo_o_identificador":"","titular":"Nube C.A.","sede_id":"B7",
      "activo":true})"));
  EXPECT_EQ((*r)[1]["id"], "c2");

  auto pedidas = nube.solicitudes("GET", kRuta);
  ASSERT_EQ(pedidas.size(), 1u);
  EXPECT_EQ(pedidas[0].consulta, "empresa_id=eq.emp%2F1%20%26x&activo=eq.true");
  EXPECT_EQ(pedidas[0].cabecera("apikey"), nube.clave());
  EXPECT_EQ(pedidas[0].cabecera("Authorization"), "Bearer " + nube.clave());

  // The cloud overwrites alias, channel, bank and branch, but V-1 and Titular Local survive, the
  // latter although the cloud sent its own holder. In SQLite a NULL operand makes the whole
  // concatenation NULL, so this also shows that none of these columns is NULL.
  EXPECT_EQ(texto("SELECT alias || '|' || canal || '|' || banco || '|' || sede_id || '|' || cedula_rif || '|' || "
                  "titular || '|' || activo FROM Cuentas_Bancarias WHERE id = 'c2'"),
            "Zelle B8|PAGO_MOVIL|Banco|B8|V-1|Titular Local|1");

  // c1 is now stored under B7, so the local read answers, c2 drops out and the count stays at one
  // request.
  auto siguiente = ObtenerCuentasBancarias(app);
  EXPECT_EQ(ids(siguiente), std::vector<std::string>{"c1"});
  EXPECT_EQ(lecturas(), 1u);
}

TEST_F(CuentasBancarias, SiLaNubeFallaUnaLecturaYNada) {
  ajustes("", kEmpresa);
  struct Caso {
    const char* nombre;
    Falla falla;
  };
  // Status 200 is not enough: the body must parse and its fields must have the right types, so the
  // numeric alias 3 discards c9.
  const Caso casos[] = {
      {"HTTP 500", Falla{.estado = 500, .cuerpo = R"({"message":"boom"})"}},
      {"cuerpo que no es JSON", Falla{.estado = 200, .cuerpo = "<html>no</html>"}},
      {"lista vacía", Falla{.estado = 200, .cuerpo = "[]"}},
      {"cuenta con un tipo equivocado", Falla{.estado = 200, .cuerpo = R"([{"id":"c9","alias":3}])"}},
      {"más lenta que el límite", Falla{.demora = 900ms}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.quitarFallas();
    nube.limpiarSolicitudes();
    nube.fallar("GET", kRuta, c.falla);
    // The limit is passed in directly, so a 900 ms delay overruns 300 ms. A single request per
    // case shows there is no retry.
    EXPECT_TRUE(cuentasBancarias(app, 300ms).empty());
    EXPECT_EQ(lecturas(), 1u);
    // The table is not emptied between cases, so a row stored by one fault would also fail the
    // ones after it.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM Cuentas_Bancarias"), 0);
  }
}

TEST_F(CuentasBancarias, SinDireccionOClaveNoSeEnviaNada) {
  ajustes("", kEmpresa);
  for (const char* columna : {"supabase_url", "supabase_key"}) {
    SCOPED_TRACE(columna);
    // Both values are restored on each pass so that only one is blank at a time. A single space
    // already counts as missing.
    sql("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ? WHERE id = 1", {nube.url(), nube.clave()});
    sql(std::string("UPDATE Configuracion_Local SET ") + columna + " = ' ' WHERE id = 1");
    EXPECT_TRUE(ObtenerCuentasBancarias(app).empty());
    EXPECT_EQ(lecturas(), 0u);
  }
}

TEST_F(CuentasBancarias, SinBaseDeDatosNiTablaNuncaFalla) {
  // Without the table the local read cannot work, yet the caller must still get an empty list and
  // not an error or null.
  sql("DROP TABLE Cuentas_Bancarias");
  ajustes("x", kEmpresa);
  auto r = llamar("ObtenerCuentasBancarias");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, Json::array());
  App sinBase{nullptr, nullptr};
  EXPECT_TRUE(ObtenerCuentasBancarias(sinBase).empty());
}

}  // namespace
}  // namespace tarvo::pos
