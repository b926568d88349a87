// The branch's closings from the cloud into Cierres_Turno: the imported
// document, the rows kept or rewritten, the stamps in SQLite's form, and the
// two requests with every value escaped.
#include <gtest/gtest.h>

#include "sync/cierres/importar_cierres.h"
#include "sync/tests/bajada_entorno.h"

namespace tarvo::sync::cierres {
namespace {

using pruebas::Falla;
using pruebas::Json;

class ImportarCierres : public pruebas::EntornoBajada {
 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    nube.crearTabla("cierres_caja");
    nube.crearTabla("cierres_transacciones");
  }
  // The amounts let the counted total be checked by hand: 10 + 5 plus (400 + 200) / 40 gives 30,
  // and 30 less the expected 28 is the difference of 2.
  Json cierre(const std::string& id, const std::string& fecha, const std::string& registro) {
    return {{"id", id}, {"empresa_id", pruebas::kEmpresa}, {"sede_id", pruebas::kSede}, {"usuario_id", "u-9"},
            {"fecha_cierre", fecha}, {"turno", "Turno 1"}, {"sistema_total_esperado", 28},
            {"real_efectivo_usd", 10}, {"real_bancos_usd", 5}, {"real_efectivo_bs", 400}, {"real_bancos_bs", 200},
            {"tasa_cambio", 40}, {"diferencia_total", 2}, {"observaciones", nullptr}, {"fecha_registro", registro}};
  }
  void linea(const std::string& id, const std::string& cierreId, double monto) {
    nube.insertar("cierres_transacciones", Json{{"id", id}, {"cierre_id", cierreId}, {"metodo", "Zelle"},
                                                {"moneda", "USD"}, {"monto", monto}, {"banco", nullptr},
                                                {"referencia", "r-" + id}});
  }
  Resultado<int> importar() { return sincronizarCierresNubeSede(app, pruebas::kSede, token); }
};

TEST_F(ImportarCierres, ElDocumentoImportadoYSusFilas) {
  nube.insertar("cierres_caja", cierre("c-1", "2026-03-05", "2026-03-05T14:07:09.5+00:00"));
  // A closing with gaps: the stamp that is no date is stored as it came, the null rate counts as 1
  // and the null shift becomes Turno 1.
  Json sinTasa = cierre("c-2", "2026-03-04", "ayer");
  sinTasa["tasa_cambio"] = nullptr;
  sinTasa["turno"] = nullptr;
  nube.insertar("cierres_caja", sinTasa);
  linea("l-1", "c-1", 5);
  linea("l-2", "c-1", 10);
  ASSERT_EQ(importar().value(), 2);
  // In c-1 the fraction and the offset are cut from the stamp. In c-2 the rate of 1 makes the
  // counted total 10 + 5 + 600 = 615, yet the difference stays 2 and not 615 - 28: it is copied
  // from the cloud, not worked out again.
  EXPECT_EQ(filas("SELECT id, sede_id, usuario_id, fecha_cierre, total_sistema, total_fisico, diferencia, created_at "
                  "FROM Cierres_Turno ORDER BY id"),
            (std::vector<std::string>{"c-1|s1|u-9|2026-03-05|28.0|30.0|2.0|2026-03-05 14:07:09",
                                      "c-2|s1|u-9|2026-03-04|28.0|615.0|2.0|ayer"}));
  // The whole text is compared, so key order and number form matter: keys run alphabetically, 30
  // has no decimals and a null note or bank is an empty string.
  EXPECT_EQ(valor("SELECT payload_json FROM Cierres_Turno WHERE id = 'c-1'"),
            R"({"diferencia_total":2,"fecha_cierre":"2026-03-05","gran_total_usd":30,"id":"c-1","observaciones":"",)"
            R"("real_bancos_bs":200,"real_bancos_usd":5,"real_efectivo_bs":400,"real_efectivo_usd":10,"sede_id":"s1",)"
            R"("sistema_total_esperado":28,"tasa_cambio":40,"transacciones":[{"banco":"","id":"l-1","metodo":"Zelle",)"
            R"("moneda":"USD","monto":5,"referencia":"r-l-1"},{"banco":"","id":"l-2","metodo":"Zelle","moneda":"USD",)"
            R"("monto":10,"referencia":"r-l-2"}],"turno":"Turno 1","usuario_id":"u-9"})");
  EXPECT_EQ(valor("SELECT json_extract(payload_json, '$.turno') || '|' || json_extract(payload_json, '$.tasa_cambio') "
                  "|| '|' || json_type(payload_json, '$.transacciones') FROM Cierres_Turno WHERE id = 'c-2'"),
            "Turno 1|1|null");

  // Nothing new the second time. A row stored with its lines null keeps
  // them so; one whose document lacks the key takes the cloud's lines.
  EXPECT_EQ(importar().value(), 0);
  linea("l-3", "c-2", 1);
  nube.insertar("cierres_caja", cierre("c-3", "2026-03-03", "2026-03-03 10:00:00"));
  linea("l-4", "c-3", 1);
  // Only the document is incomplete here. The import raises the total from 0 to 28 but keeps the
  // row's own created_at, x.
  sql("INSERT INTO Cierres_Turno (id, total_sistema, payload_json, created_at) VALUES ('c-3', 0, '{}', 'x')");
  EXPECT_EQ(importar().value(), 1);
  EXPECT_EQ(valor("SELECT json_type(payload_json, '$.transacciones') FROM Cierres_Turno WHERE id = 'c-2'"), "null");
  EXPECT_EQ(valor("SELECT total_sistema || '|' || json_array_length(payload_json, '$.transacciones') || '|' || "
                  "created_at FROM Cierres_Turno WHERE id = 'c-3'"),
            "28.0|1|x");
  EXPECT_EQ(importar().value(), 0);
}

// This till's own closing returns under the label its count wrote, so the
// next count of the date is not numbered past it; another till's keeps its mark.
TEST_F(ImportarCierres, ElCierrePropioVuelveSinSuMarca) {
  sql("UPDATE Configuracion_Local SET pos_instance_id = 'POS-aaaaaaaa-1111' WHERE id = 1");
  Json propio = cierre("c-1", "2026-03-05", "2026-03-05 10:00:00");
  // The mark is the eight characters after POS- in pos_instance_id, so this label is cut back to
  // Turno 1.
  propio["turno"] = "Turno 1 · Caja aaaaaaaa";
  Json ajeno = cierre("c-2", "2026-03-05", "2026-03-05 11:00:00");
  ajeno["turno"] = "Turno 1 · Caja bbbbbbbb";
  nube.insertar("cierres_caja", propio);
  nube.insertar("cierres_caja", ajeno);
  ASSERT_EQ(importar().value(), 2);
  EXPECT_EQ(filas("SELECT json_extract(payload_json, '$.turno') FROM Cierres_Turno ORDER BY id"),
            (std::vector<std::string>{"Turno 1", "Turno 1 · Caja bbbbbbbb"}));
}

TEST_F(ImportarCierres, SinSedeOSinTokenNoPregunta) {
  nube.limpiarSolicitudes();
  for (const char* sede : {"", "sede-default", "sede-local"})
    EXPECT_EQ(sincronizarCierresNubeSede(app, sede, token).value(), 0) << sede;
  EXPECT_EQ(sincronizarCierresNubeSede(app, pruebas::kSede, "").value(), 0);
  // A query that found nothing would also give 0; only the empty request list proves that none was
  // sent.
  EXPECT_TRUE(nube.solicitudes().empty());
}

TEST_F(ImportarCierres, FallasDeLasDosLecturas) {
  nube.insertar("cierres_caja", cierre("c-1", "2026-03-05", "2026-03-05 10:00:00"));
  linea("l-1", "c-1", 5);
  // The fault is spent after one answer, so the second import below gets past this read.
  nube.fallar("GET", "/rest/v1/cierres_caja", Falla{.estado = 503, .cuerpo = "caido", .veces = 1});
  auto r = importar();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "error consultando cierres en nube: HTTP 503");
  EXPECT_EQ(valor("SELECT COUNT(*) FROM Cierres_Turno"), "0");

  nube.fallar("GET", "/rest/v1/cierres_transacciones", Falla{.estado = 500, .cuerpo = "x", .veces = 1});
  ASSERT_EQ(importar().value(), 1);
  EXPECT_EQ(valor("SELECT json_type(payload_json, '$.transacciones') FROM Cierres_Turno"), "null");
}

// Ids and branch are values, never filters.
TEST_F(ImportarCierres, LosValoresVanEscapados) {
  // A quote, a comma and a parenthesis delimit a list filter. Pasted in raw, this id could fall
  // apart into pieces such as c and 1, so a closing c and a line of closing 1 are planted to catch
  // that.
  const std::string raro = "c\"1,2)";
  nube.insertar("cierres_caja", cierre(raro, "2026-03-05", "2026-03-05 10:00:00"));
  nube.insertar("cierres_caja", cierre("c", "2026-03-04", "2026-03-04 10:00:00"));
  linea("l-1", raro, 5);
  linea("l-2", "c", 7);
  linea("l-3", "1", 9);
  ASSERT_EQ(importar().value(), 2);
  EXPECT_EQ(valor("SELECT json_extract(payload_json, '$.transacciones[0].id') || '|' || "
                  "json_array_length(payload_json, '$.transacciones') FROM Cierres_Turno WHERE id = ?", {raro}),
            "l-1|1");
  EXPECT_EQ(valor("SELECT json_array_length(payload_json, '$.transacciones') FROM Cierres_Turno WHERE id = 'c'"), "1");

  nube.limpiarSolicitudes();
  // Raw, this branch would add a second filter to the query. Escaped, & becomes %26 and = becomes
  // %3D, so it stays one value that matches no closing.
  EXPECT_EQ(sincronizarCierresNubeSede(app, "s1&fecha_cierre=eq.x", token).value(), 0);
  const auto s = nube.solicitudes("GET", "/rest/v1/cierres_caja");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NE(s[0].consulta.find("&sede_id=eq.s1%26fecha_cierre%3Deq.x&order="), std::string::npos) << s[0].consulta;
}

}  // namespace
}  // namespace tarvo::sync::cierres
