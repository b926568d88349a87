// Queued shift closings through the outbox worker while the cloud stores a
// closing and loses its answer, and refuses or swallows the lines: each
// closing and each line is in the cloud once, the day's sales are linked,
// and the outbox ends empty.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>

#include "core/nube/sesion.h"
#include "sync/salida/interruptor.h"
#include "sync/salida/trabajador.h"
#include "sync/subsistema.h"
#include "sync/tests/bajada_entorno.h"
#include "sync/tests/plan_por_ruta.h"
#include "tools/nube_local/rpc_cierres.h"

namespace tarvo::sync {
namespace {

using pruebas::Json;
using pruebas::kSede;

constexpr const char* kCierres = "/rest/v1/cierres_caja";
constexpr const char* kLineas = "/rest/v1/cierres_transacciones";
constexpr int kCierresCola = 20;

class CierresConFallas : public pruebas::EntornoBajada {
 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    for (const char* t : {"cierres_caja", "cierres_transacciones", "ventas_facturas"}) nube.crearTabla(t);
    nube_local::registrarRpcCierres(nube);
    sql("UPDATE Configuracion_Local SET empresa_id = 'e1' WHERE id = 1");
    subsistemaSync().iniciar(app, app.tareas());  // the program's senders
  }

  // Ten dates, two cashiers on each (the second one's shift after the
  // first's), 0 to 3 lines each.
  static Json documento(int i) {
    const std::string fecha = fmt::format("2026-03-{:02}", 1 + i / 2);
    Json lineas = Json::array();
    for (int j = 0; j < i % 4; ++j)
      lineas.push_back({{"metodo", j % 2 ? "Pago Móvil" : "Efectivo USD"}, {"banco", j % 2 ? "Mercantil" : "N/A"},
                        {"referencia", fmt::format("R{}-{}", i, j)}, {"cliente", "Rosa"}, {"monto", 10 + j},
                        {"moneda", j % 2 ? "VES" : "USD"}});
    return {{"id", fmt::format("cierre-{}", i)}, {"empresa_id", "e1"}, {"sede_id", kSede},
            {"usuario_id", std::string(36, i % 2 ? 'b' : 'a')}, {"fecha_cierre", fecha},
            {"turno", fmt::format("Turno {}", 1 + i % 2)}, {"tasa_cambio", 40}, {"sistema_ventas_brutas", 60},
            {"sistema_gastos_operativos", 0}, {"sistema_total_esperado", 60}, {"real_efectivo_bs", 0},
            {"real_efectivo_usd", 60}, {"real_bancos_bs", 0}, {"real_bancos_usd", 0}, {"diferencia_total", 0},
            {"transacciones", lineas}};
  }

  // The worker alone, in fake time, until the outbox is empty or the bound passes.
  void correrTrabajador() {
    auto azar = [gen = std::make_shared<std::mt19937_64>(5)](int64_t l) {
      return l > 0 ? static_cast<int64_t>((*gen)() % static_cast<uint64_t>(l)) : 0;
    };
    salida::reemplazarInterruptor(
        app, std::make_unique<salida::InterruptorNube>(
                 salida::PoliticaInterruptor{},
                 [this] { return std::chrono::steady_clock::time_point{} + std::chrono::seconds(segundos); }, azar));
    salida::AjustesTrabajador a;
    a.reloj = [this] { return std::chrono::system_clock::now() + std::chrono::seconds(segundos); };
    a.azar = azar;
    a.esperaReconciliacion = std::chrono::seconds(0);
    a.timeoutCliente = std::chrono::seconds(5);
    a.renovar = [](App& ap) { (void)nube::RenovarSesionSupabase(ap); };
    a.pausar = [this](std::chrono::steady_clock::duration) {
      segundos += 60;
      return segundos > 2 * 24 * 3600 || valor("SELECT COUNT(*) FROM Sync_Outbox") == "0";
    };
    salida::StartSyncWorker(app, nube.url(), nube.clave(), a);
  }

  int64_t segundos = 0;
};

TEST_F(CierresConFallas, CadaCierreYCadaLineaLleganUnaVez) {
  std::map<std::string, Json> documentos;  // by "fecha|usuario|turno", the cloud's key
  for (int i = 0; i < kCierresCola; ++i) {
    const Json d = documento(i);
    documentos[fmt::format("{}|{}|{}", d["fecha_cierre"].get<std::string>(), d["usuario_id"].get<std::string>(),
                           d["turno"].get<std::string>())] = d;
    sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, 'cuadre_detallado', 'INSERT', ?)",
        {d["id"].get<std::string>(), d.dump()});
    if (i % 2 == 0)
      nube.insertar("ventas_facturas", Json{{"id", fmt::format("f{}", i)}, {"sede_id", kSede},
                                            {"fecha_venta", d["fecha_cierre"].get<std::string>() + "T10:00:00-04:00"}});
  }

  // No fault on the lines check: when it cannot tell, the lines are posted.
  pruebas::PlanPorRuta plan(nube);
  plan.seguir("POST", kCierres, {"tragar", "tragar", "5xx", "corte"}, {{"tragar", 30}, {"5xx", 10}, {"corte", 5}});
  plan.seguir("GET", kCierres, {"5xx"}, {{"5xx", 10}, {"corte", 5}});
  plan.seguir("POST", kLineas, {"5xx", "tragar", "5xx"}, {{"5xx", 30}, {"tragar", 10}});
  correrTrabajador();
  plan.terminar();

  ASSERT_EQ(filas("SELECT id || '|' || estado || '|' || IFNULL(error_ultimo, '') FROM Sync_Outbox"),
            std::vector<std::string>{});

  // One cloud closing per document, holding exactly its own lines.
  std::map<std::string, std::multiset<std::string>> lineasPorCierre;
  for (const auto& l : nube.filas("cierres_transacciones"))
    lineasPorCierre[l.value("cierre_id", "")].insert(l.value("referencia", ""));
  std::map<std::string, std::set<std::string>> cierresPorFecha;
  std::map<std::string, int> porClave;
  for (const auto& c : nube.filas("cierres_caja")) {
    const std::string clave = fmt::format("{}|{}|{}", c.value("fecha_cierre", ""), c.value("usuario_id", ""),
                                          c.value("turno", ""));
    SCOPED_TRACE(clave);
    ++porClave[clave];
    ASSERT_TRUE(documentos.count(clave));
    std::multiset<std::string> esperadas;
    for (const auto& l : documentos[clave]["transacciones"]) esperadas.insert(l["referencia"].get<std::string>());
    EXPECT_EQ(lineasPorCierre[c.value("id", "")], esperadas);
    cierresPorFecha[c.value("fecha_cierre", "")].insert(c.value("id", ""));
  }
  EXPECT_EQ(porClave.size(), documentos.size());
  for (const auto& [clave, n] : porClave) EXPECT_EQ(n, 1) << clave;
  for (const auto& f : nube.filas("ventas_facturas"))
    EXPECT_TRUE(cierresPorFecha[f.value("fecha_venta", "").substr(0, 10)].count(f.value("cierre_id", "")))
        << f.dump();

  // The run cannot pass without the faults that matter: closings stored
  // unacknowledged, lines refused and lines stored unacknowledged.
  const std::pair<const char*, const char*> buscadas[] = {{"tragar", kCierres}, {"5xx", kLineas}, {"tragar", kLineas}};
  for (const auto& [tipo, ruta] : buscadas)
    EXPECT_GT(plan.golpes(tipo, ruta), 0) << tipo << " " << ruta;
}

}  // namespace
}  // namespace tarvo::sync
