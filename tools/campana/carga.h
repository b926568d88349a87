#pragma once
// The mixed load: several clients, each with its own seeded plan, calling
// the bridge as the page would. A call without an answer (the till was
// killed under it) waits for the till to be back and is never retried.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "puente.h"
#include "registro.h"

namespace campana {

struct Producto {
  std::string id, nombre;
  double precio = 0;
};

struct AjustesCarga {
  uint64_t semilla = 1;
  int operaciones = 300;
  int clientes = 4;
  int cuadreCada = 60;   // a shift count every N sales
  double credito = 0.05;  // share of sales left partly owed
  // Share of operations that open an account on a table another till has
  // open: the cloud keeps one open account per table, so one is refused.
  double mesasAjenas = 0.02;
  std::string sede, usuario, clienteCredito, nombreCredito, cedulaCredito, pinGerente;
  std::vector<Producto> productos;
};

// The till's availability, shared by the clients and whoever kills it.
class Disponibilidad {
 public:
  void caida();
  void lista();
  // Blocks while the till is down.
  void esperar();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool arriba_ = true;
};

// One till as the clients reach it.
struct Terminal {
  Puente* puente;
  Disponibilidad* disp;
};

// The load's clients; client k uses till k modulo their number. They are
// kept after the load for its late debt payments.
class Carga {
 public:
  Carga(const AjustesCarga& a, const std::vector<Terminal>& cajas, Registro& reg);
  ~Carga();
  // Runs the load to its end. `alOperar(n)` runs after the n-th operation
  // (counted over every client): the kills hang from it.
  void ejecutar(const std::function<void(int)>& alOperar);
  // For each of `filtros` in turn, each client pays up to `n` times on its
  // owed sales the filter lets (an empty one lets any), under the faults
  // still on rather than in the drain.
  using FiltroVentas = std::function<bool(const std::string&)>;
  void abonarTarde(int n, const std::vector<FiltroVentas>& filtros);

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

}  // namespace campana
