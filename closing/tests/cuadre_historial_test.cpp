// The count's draft per branch, the closings stored here as the screen lists
// them, and the cloud refresh of that list through its slot.
#include <gtest/gtest.h>

#include "closing/borradores/borrador_cierre.h"
#include "closing/historial/historial_turnos.h"
#include "closing/servicios_closing.h"
#include "closing/tests/cuadre_entorno.h"
#include "core/configuracion/credenciales_nube.h"

namespace tarvo::closing {
namespace {

using Json = nlohmann::json;

// Exercises the three things kept around a closing: the draft of a count per branch, the list of
// stored closings and the request that refreshes it from the cloud. Closings are inserted directly
// with a chosen document and creation time, then read back through the list, which fills gaps in
// one source from the other and leaves out the cloud's copies of counts made here. The cloud call
// itself is replaced by a function that records what it was given, so no network is needed.
class Historial : public pruebas::EntornoCuadre {
 public:
  // The physical total and the difference are stored as 0 here, so any other value the list shows
  // for them must come from the document. The system total can be set in both places, to see which
  // one wins.
  void cierre(const std::string& id, const std::string& creado, const std::string& doc, double sistema = 0,
              const std::string& usuario = "u1") {
    sql("INSERT INTO Cierres_Turno (id, sede_id, usuario_id, fecha_cierre, total_sistema, total_fisico, diferencia, "
        "payload_json, created_at) VALUES (?, 'S1', ?, '2026-11-03', ?, 0, 0, ?, ?)",
        {id, usuario, sistema, doc, creado});
  }
  // A failure is reported and gives an empty list, so callers check the size before they index it.
  std::vector<HistorialCierreTurnoItem> lista() {
    auto r = ObtenerHistorialCierresTurno(app);
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return r.value_or(std::vector<HistorialCierreTurnoItem>{});
  }
};

// Follows the draft through its whole life. Saving twice for S1 leaves one row with the later
// text, and clearing S1 does not touch S2.
TEST_F(Historial, ElBorradorDeCadaSede) {
  EXPECT_EQ(ObtenerDraftCierreSQLite(app, "S1"), "");  // the table does not exist yet
  // The read itself has created the table, although there was nothing to return.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Cierre_Draft'"), 1);
  ASSERT_TRUE(llamar("GuardarDraftCierreSQLite", Json::array({"S1", "uno"})).has_value());
  ASSERT_TRUE(llamar("GuardarDraftCierreSQLite", Json::array({"S1", "dos"})).has_value());
  ASSERT_TRUE(llamar("GuardarDraftCierreSQLite", Json::array({"S2", "otra"})).has_value());
  EXPECT_EQ(contar("SELECT COUNT(*) FROM Cierre_Draft WHERE sede_id = 'S1' AND updated_at = datetime(updated_at)"), 1);
  EXPECT_EQ(llamar("ObtenerDraftCierreSQLite", Json::array({"S1"})).value(), "dos");
  ASSERT_TRUE(llamar("LimpiarDraftCierreSQLite", Json::array({"S1"})).has_value());
  ASSERT_TRUE(llamar("LimpiarDraftCierreSQLite", Json::array({"S1"})).has_value());  // no row: no error
  EXPECT_EQ(ObtenerDraftCierreSQLite(app, "S1"), "");
  EXPECT_EQ(ObtenerDraftCierreSQLite(app, "S2"), "otra");
  sql("DROP TABLE Cierre_Draft");
  // This table lacks the column for the text. A read hides that behind an empty draft, but a save
  // must report it, or the user would believe the count was kept.
  sql("CREATE TABLE Cierre_Draft (sede_id TEXT PRIMARY KEY)");  // a broken table reads as no draft
  EXPECT_EQ(ObtenerDraftCierreSQLite(app, "S2"), "");
  EXPECT_FALSE(GuardarDraftCierreSQLite(app, "S2", "x").has_value());
}

// The whole text is compared because the order of the keys counts, and several amounts appear
// under two names that must agree.
TEST_F(Historial, CadaClaveEnSuOrden) {
  ajustes("nombre_local = '  Sede Centro ', nombre_empresa = 'Tarvo'");
  // The column says 100 and the document 99, and the column wins. The difference column is 0, so
  // the document's -1 is shown. 22:15:09 is UTC and is listed as 18:15 company time. Transactions
  // that are not objects are dropped from the list but remain in desglose_json, which is the
  // stored text untouched.
  cierre("cierre-1", "2026-11-03 22:15:09",
         R"({"turno":"Turno 2","tasa_cambio":40,"sistema_total_esperado":99,"real_efectivo_bs":400,)"
         R"("real_efectivo_usd":10,"real_bancos_bs":200,"real_bancos_usd":5,"diferencia_total":-1,)"
         R"("transacciones":[{"metodo":"Zelle","monto":5},"suelta",7]})",
         100);
  const auto l = lista();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(aJson(l[0]).dump(),
            R"({"id":"cierre-1","sede_id":"S1","sede_nombre":"Sede Centro","usuario_id":"u1","usuario_nombre":"Ana",)"
            R"("cajero":"Ana","fecha_cierre":"2026-11-03","hora_cierre":"18:15","turno":"Turno 2","turno_id":"Turno 2",)"
            R"("tasa_cambio":40.0,"total_sistema":100.0,"total_esperado_usd":100.0,"total_fisico":0.0,)"
            R"("total_fisico_usd":0.0,"diferencia":-1.0,"diferencia_usd":-1.0,"real_efectivo_bs":400.0,)"
            R"("efectivo_bs":400.0,"real_efectivo_usd":10.0,"efectivo_usd":10.0,"real_bancos_bs":200.0,)"
            R"("bancos_bs":200.0,"real_bancos_usd":5.0,"bancos_usd":5.0,"observaciones":"",)"
            R"("desglose_json":"{\"turno\":\"Turno 2\",\"tasa_cambio\":40,\"sistema_total_esperado\":99,)"
            R"(\"real_efectivo_bs\":400,\"real_efectivo_usd\":10,\"real_bancos_bs\":200,\"real_bancos_usd\":5,)"
            R"(\"diferencia_total\":-1,\"transacciones\":[{\"metodo\":\"Zelle\",\"monto\":5},\"suelta\",7]}",)"
            R"("transacciones":[{"metodo":"Zelle","monto":5}],"created_at":"2026-11-03 22:15:09","sincronizado":true})");
}

TEST_F(Historial, ValoresDeRespaldoYSincronizado) {
  // The system total's column is 0 here, so the document's 250 is used, and its gran_total_usd of
  // 30 serves as the physical total.
  cierre("nube-250", "2026-11-03 10:00:00", R"({"sistema_total_esperado":250,"gran_total_usd":30,"observaciones":"ok"})");
  cierre("cierre-0", "2026-11-03 09:00:00", R"({"sistema_total_esperado":0,"turno":""})");
  cierre("cierre-vacio", "2026-11-03 08:00:00", "{}", 0, "nadie");
  // A document cut short must not hide the closing: the columns still give its total of 7 and the
  // label falls back to "Turno 1". With no creation time it has no hour and sorts last.
  cierre("cierre-roto", "", R"({"turno":)", 7);
  // A quarantined entry still means the closing has not reached the cloud. The second entry shares
  // an id with a closing but has another entity.
  sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, estado) VALUES "
      "('cierre-0', 'cuadre_detallado', 'INSERT', '{}', 'cuarentena'), "
      "('cierre-vacio', 'otra_cosa', 'INSERT', '{}', 'pendiente')");
  const auto l = lista();
  ASSERT_EQ(l.size(), 4u);
  // The names follow the list's order, newest first, so they depend on the creation times given
  // above.
  const auto& [imp, cero, vacio, roto] = std::tie(l[0], l[1], l[2], l[3]);
  EXPECT_EQ(imp.id, "nube-250");
  EXPECT_DOUBLE_EQ(imp.total_sistema, 250);
  EXPECT_DOUBLE_EQ(imp.total_esperado_usd, 250);
  EXPECT_DOUBLE_EQ(imp.total_fisico_usd, 30);
  EXPECT_EQ(imp.observaciones, "ok");
  EXPECT_EQ(imp.sede_nombre, "Sede Principal");
  EXPECT_DOUBLE_EQ(cero.total_sistema, 0);
  EXPECT_EQ(cero.turno, "Turno 1");
  EXPECT_FALSE(cero.sincronizado);
  EXPECT_EQ(vacio.turno, "Turno 1");
  EXPECT_EQ(vacio.cajero, "Cajero");
  EXPECT_EQ(vacio.desglose_json, "{}");
  EXPECT_TRUE(vacio.sincronizado);  // only its own entity counts
  EXPECT_EQ(roto.hora_cierre, "");
  EXPECT_EQ(roto.turno, "Turno 1");
  EXPECT_DOUBLE_EQ(roto.total_sistema, 7);
  EXPECT_TRUE(roto.transacciones.empty());

  // No queue entry means synchronized: taking the row away is enough to turn the flag for the
  // second item, cierre-0.
  sql("DELETE FROM Sync_Outbox WHERE id = 'cierre-0'");
  EXPECT_TRUE(lista()[1].sincronizado);
}

// A count saved here comes back from the cloud under the cloud's id and a
// cloud user: the history lists it once, as saved here. Another till's
// closing of the date, or another count under the same label, stays.
TEST_F(Historial, LaCopiaDeLaNubeDeUnCuadreDeAquiSeListaUnaVez) {
  // Shared by the first three closings, so that between them only the label, the id, the user and
  // the time can make a difference.
  const std::string montos = R"("sistema_total_esperado":50.41,"real_efectivo_usd":20,"real_efectivo_bs":400,)"
                             R"("real_bancos_usd":12.5,"real_bancos_bs":0)";
  cierre("cierre-1765990000", "2026-11-03 14:31:00", R"({"turno":"Turno 1",)" + montos + "}", 50.41, "u1");
  // The copy to be hidden: same label and amounts as the count made here, two seconds later. Its
  // extra gran_total_usd must not stop the match.
  cierre("9f1c2d3e-0000-4000-8000-000000000001", "2026-11-03 14:31:02",
         R"({"turno":"Turno 1","gran_total_usd":40.5,)" + montos + "}", 50.41, "a1b2c3d4-cloud-user-0000-000000000000");
  cierre("9f1c2d3e-0000-4000-8000-000000000002", "2026-11-03 15:00:00",
         R"({"turno":"Turno 1 · Caja bbbbbbbb",)" + montos + "}", 50.41, "a1b2c3d4-cloud-user-0000-000000000000");
  // Same label but other amounts, 9 instead of 50.41, so it is a different count and must stay.
  cierre("9f1c2d3e-0000-4000-8000-000000000003", "2026-11-03 16:00:00",
         R"({"turno":"Turno 1","sistema_total_esperado":9,"real_efectivo_usd":9})", 9, "a1b2c3d4-cloud-user-0000-000000000000");
  std::vector<std::string> vistos;
  for (const auto& h : lista()) vistos.push_back(h.id + "|" + h.turno + "|" + h.cajero);
  EXPECT_EQ(vistos, (std::vector<std::string>{"9f1c2d3e-0000-4000-8000-000000000003|Turno 1|Cajero",
                                              "9f1c2d3e-0000-4000-8000-000000000002|Turno 1 · Caja bbbbbbbb|Cajero",
                                              "cierre-1765990000|Turno 1|Ana"}));
}

TEST_F(Historial, LosCienMasNuevos) {
  // The creation times rise by one second per closing, so number 100 is at 10:01:40 and is the
  // newest. The list stops at 100 rows and number 000, the oldest, is the one left out.
  for (int i = 0; i < 101; ++i)
    cierre(fmt::format("cierre-{:03d}", i), fmt::format("2026-11-03 10:{:02d}:{:02d}", i / 60, i % 60), "{}");
  const auto l = lista();
  ASSERT_EQ(l.size(), 100u);
  EXPECT_EQ(l.front().id, "cierre-100");
  EXPECT_EQ(l.back().id, "cierre-001");
  auto r = llamar("ObtenerHistorialCierresTurno");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->size(), 100u);
}

TEST_F(Historial, LaNubeSeAtraviesaPorSuRanura) {
  std::vector<std::string> pedidos;
  // Stands in for the cloud call and notes the branch and token it receives. The fixed 3 tells an
  // answer that came through here from the 0 given when nothing was asked.
  serviciosClosing(app).sincronizarCierresNubeSede = [&](App&, const std::string& sede,
                                                         const std::string& token) -> Resultado<int> {
    pedidos.push_back(sede + "|" + token);
    return 3;
  };
  EXPECT_EQ(llamar("SincronizarCierresTurnoNube").value(), 0);  // no branch, no token
  ajustes("sede_id = 'sede-local'");
  EXPECT_EQ(llamar("SincronizarCierresTurnoNube").value(), 0);  // no token yet
  ASSERT_TRUE(SetMasterKey(app, "tok-1").has_value());
  EXPECT_EQ(llamar("SincronizarCierresTurnoNube").value(), 3);
  ajustes("sede_id = ''");
  EXPECT_EQ(llamar("SincronizarCierresTurnoNube").value(), 0);
  // Four requests were made but one record exists: without a token or without a branch the slot is
  // not called at all. The name sede-local does count as a branch here.
  EXPECT_EQ(pedidos, std::vector<std::string>{"sede-local|tok-1"});

  // Its placeholder asks nothing.
  serviciosClosing(app) = ServiciosClosing{};
  // Branch and token are both present again, so the 0 that follows comes from the default slot and
  // not from a missing setting.
  ajustes("sede_id = 'S1'");
  EXPECT_EQ(SincronizarCierresTurnoNube(app).value(), 0);
}

}  // namespace
}  // namespace tarvo::closing
