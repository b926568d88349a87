#pragma once
// A till's event stream (GET /api/eventos) as the page follows it, across
// the till's restarts: the notices shown to the cashier, each stamped with
// the proxy's request count when it came, and the spans it was listening.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "puente.h"

namespace campana {

struct Aviso {
  std::string evento, texto;
  uint64_t solicitud = 0;  // the proxy's count when it came
};

class OyenteAvisos {
 public:
  OyenteAvisos(Puente& puente, std::function<uint64_t()> solicitudes);
  ~OyenteAvisos();
  void detener();
  std::vector<Aviso> avisos() const;
  // Listening from before request `n` until `margen` requests after it.
  bool escuchaba(uint64_t n, uint64_t margen) const;

 private:
  void correr();
  Puente& puente_;
  std::function<uint64_t()> solicitudes_;
  std::atomic<bool> parar_{false};
  mutable std::mutex m_;
  std::vector<Aviso> avisos_;
  static constexpr uint64_t kAbierto = UINT64_MAX;
  std::vector<std::pair<uint64_t, uint64_t>> tramos_;  // [from, to]; kAbierto while open
  std::thread hilo_;
};

}  // namespace campana
