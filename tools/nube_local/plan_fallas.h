#pragma once
// A seeded plan of faults for chosen routes: each request on one of them
// draws at most one fault from that route's rates. The same seed and the
// same order of requests give the same faults, so a failing run repeats.
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo::nube_local {

enum class ClaseFalla {
  ninguna,
  error5xx,       // answered 503
  demora,         // held past the caller's time-out, then dropped unrun
  corte,          // dropped before the route runs
  tragar,         // the route runs and keeps its writes, no byte of the answer goes out
  reusada,        // as tragar, only on a reused keep-alive connection (else none)
  sesionVencida,  // answered as an expired session: 401 "JWT expired"
};

// The name the request log gives it ("" for none).
std::string_view nombreFalla(ClaseFalla c);

// Chances per request, each in [0, 1]; their sum at most 1.
struct TasasFallas {
  double error5xx = 0, demora = 0, corte = 0, tragar = 0, sesionVencida = 0, reusada = 0;
};

struct RutaPlan {
  std::string metodo;  // "" for any
  std::string ruta;    // exact path
  TasasFallas tasas;
};

struct PlanFallas {
  std::uint64_t semilla = 1;
  std::vector<RutaPlan> rutas;
  // How long a held request waits: set it past the caller's time-out.
  std::chrono::milliseconds demora{1000};
};

class SorteoFallas {
 public:
  explicit SorteoFallas(PlanFallas plan);
  ClaseFalla sortear(const std::string& metodo, const std::string& ruta);
  std::chrono::milliseconds demora() const { return plan_.demora; }

 private:
  PlanFallas plan_;
  std::mt19937_64 gen_;
};

}  // namespace tarvo::nube_local
