#pragma once
// The driver's and the worker's tests: the pull's fixture with the rate slot
// counted, the stand-in's requests in a short form and a wait for a
// condition.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/configuracion/credenciales_nube.h"
#include "core/servicios/servicios.h"
#include "sync/tests/bajada_entorno.h"

namespace tarvo::pruebas {

class EntornoConductor : public EntornoBajada {
 public:
  // What a table's case prepares through.
  using EntornoBajada::nube;
  using EntornoBajada::sembrar;
  using EntornoBaseDatos::sql;

 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    servicios(app).SincronizarTasaBCV = [this](App&) { ++tasas; };
  }

 public:
  // No session token, and a refresh token the cloud refuses.
  void sinSesion() {
    ASSERT_TRUE(ClearMasterKey(app).has_value());
    ASSERT_TRUE(guardarRefreshToken(app, "gastado").has_value());
  }
  void conEmpresa(const std::string& e) { sql("UPDATE Configuracion_Local SET empresa_id = ?", {e}); }
  // An earlier pull's stamp: the next pull is incremental.
  void conMarca() { sql("UPDATE Configuracion_Local SET ultima_sync_down = '2026-07-01T00:00:00Z'"); }

 protected:

  // "GET perfiles?limit=1&...", "POST /auth/v1/token?...": REST paths
  // without "/rest/v1/".
  std::vector<std::string> peticiones() const {
    std::vector<std::string> r;
    for (const auto& s : nube.solicitudes()) {
      const std::string ruta = s.ruta.starts_with("/rest/v1/") ? s.ruta.substr(9) : s.ruta;
      r.push_back(s.metodo + " " + ruta + (s.consulta.empty() ? "" : "?" + s.consulta));
    }
    return r;
  }
  // The tables read, in order.
  std::vector<std::string> rutasLeidas() const {
    std::vector<std::string> r;
    for (const auto& s : nube.solicitudes())
      if (s.metodo == "GET") r.push_back(s.ruta.substr(9));
    return r;
  }
  // The summaries the page was told of.
  std::vector<std::string> resumenes() {
    std::vector<std::string> r;
    for (const auto& e : eventos())
      if (e.starts_with("datos_sincronizados: ")) r.push_back(e.substr(21));
    return r;
  }

  template <class F>
  static bool esperarHasta(F cumple, std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!cumple()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::atomic<int> tasas{0};
};

}  // namespace tarvo::pruebas
