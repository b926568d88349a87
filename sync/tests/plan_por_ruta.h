#pragma once
// Faults by route for the outbox's long runs: every request on a route meets
// the next fault of that route's own plan, so how the routes interleave
// cannot change what a route meets. A plan gives its first faults in order,
// then seeded draws; the fault of each request installs the next one as it
// arrives, until `terminar`.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tools/nube_local/nube_local.h"

namespace tarvo::pruebas {

class PlanPorRuta {
 public:
  // Kinds: "ninguna", "5xx" (503), "corte" (dropped unrun), "tragar" (run,
  // then dropped), "demora" (held `demora`) and "sesion" (every session
  // expires just before the request is checked).
  struct Tramo {
    std::string tipo;
    unsigned peso;  // out of 100; what the table leaves over is "ninguna"
  };

  explicit PlanPorRuta(nube_local::NubeLocal& nube, std::chrono::milliseconds demora = std::chrono::milliseconds(700))
      : nube_(nube), demora_(demora) {}

  void seguir(const std::string& metodo, const std::string& ruta, std::vector<std::string> primeras,
              std::vector<Tramo> tramos) {
    {
      std::lock_guard lk(m_);
      const std::string clave = metodo + " " + ruta;
      Plan& p = planes_[clave];
      std::seed_seq semilla(clave.begin(), clave.end());
      p.azar.seed(semilla);
      p.primeras = std::move(primeras);
      p.tramos = std::move(tramos);
    }
    siguiente(metodo, ruta);
  }

  void terminar() {
    {
      std::lock_guard lk(m_);
      terminado_ = true;
    }
    nube_.quitarFallas();
  }

  // Faults met, by "kind route".
  std::map<std::string, int> golpes() {
    std::lock_guard lk(m_);
    return golpes_;
  }
  int golpes(const std::string& tipo, const std::string& ruta) {
    std::lock_guard lk(m_);
    auto it = golpes_.find(tipo + " " + ruta);
    return it == golpes_.end() ? 0 : it->second;
  }

 private:
  struct Plan {
    std::mt19937 azar;
    std::size_t dadas = 0;
    std::vector<std::string> primeras;
    std::vector<Tramo> tramos;
  };

  void siguiente(const std::string& metodo, const std::string& ruta) {
    std::string tipo = "ninguna";
    {
      std::lock_guard lk(m_);
      if (terminado_) return;
      Plan& p = planes_[metodo + " " + ruta];
      if (p.dadas < p.primeras.size()) {
        tipo = p.primeras[p.dadas++];
      } else {
        const unsigned d = p.azar() % 100;
        unsigned tope = 0;
        for (const auto& t : p.tramos)
          if (d < (tope += t.peso)) {
            tipo = t.tipo;
            break;
          }
      }
    }
    nube_local::Falla f;
    if (tipo == "5xx") f.estado = 503, f.cuerpo = "{}";
    else if (tipo == "corte") f.cortarConexion = true;
    else if (tipo == "tragar") f.tragarRespuesta = true;
    else if (tipo == "demora") f.demora = demora_;
    f.veces = 1;
    f.alLlegar = [this, tipo, metodo, ruta] {
      {
        std::lock_guard lk(m_);
        ++golpes_[tipo + " " + ruta];
      }
      if (tipo == "sesion") nube_.expirarTokens();
      siguiente(metodo, ruta);
    };
    nube_.fallar(metodo, ruta, std::move(f));
  }

  nube_local::NubeLocal& nube_;
  std::chrono::milliseconds demora_;
  std::mutex m_;
  std::map<std::string, Plan> planes_;
  std::map<std::string, int> golpes_;
  bool terminado_ = false;
};

}  // namespace tarvo::pruebas
