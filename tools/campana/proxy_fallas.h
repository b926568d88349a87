#pragma once
// The fault proxy between the till and the cloud stand-in. Request number n
// (counted from 1 over every connection) gets its fault from the seed and n
// alone: an error status, a hang past the caller's time-out, a cut before
// forwarding, or the request forwarded and its answer swallowed (the write
// happened, the caller never hears), also on a connection that already
// served a request, where a client may quietly send it again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace campana {

enum class Falla {
  Ninguna, Estado500, Estado502, Estado503, Estado429, Estado401, Colgar, Cortar, Tragar, TragarReuso, RespuestaCortada,
  Demora
};

const char* nombreFalla(Falla f);

struct AjustesProxy {
  uint64_t semilla = 1;
  double tasa = 0.2;
  double cuelgues = 0.05;  // share of the faults that are hangs
  std::chrono::seconds colgar{40};  // past the till's 30-35 s
  // On top of the drawn faults, the share of function calls (a sale's
  // document, a debt payment, a void) forwarded and then cut in the middle
  // of their answer: the cloud ran them, the caller gets an error, and no
  // client sends a request again once part of its answer came. What a
  // sale's later changes must be ordered against.
  double respuestasCortadas = 0;
  // Also on top, the share of the requests on a connection that already
  // served one forwarded and closed without a byte of the answer: the loss
  // after which an HTTP client may quietly send a request again.
  double perdidasReuso = 0;
  // And the share of the requests held a while (up to `demora`, well
  // inside the till's time-out) before they are forwarded as they are: a
  // slow network, where a later request of the same till can overtake one.
  double demoras = 0;
  std::chrono::milliseconds demora{3000};
  std::string registro;             // one line per request
  std::string cuerpos;              // "n<TAB>body" per request, for the traces
};

// The fault of request n on a connection that has (or has not) served one.
Falla fallaDe(uint64_t semilla, double tasa, double cuelgues, uint64_t n, bool reusada);

class ProxyFallas {
 public:
  explicit ProxyFallas(AjustesProxy a);
  ~ProxyFallas();
  bool iniciar(int puertoDestino);
  int puerto() const { return puerto_; }
  void destino(int puertoDestino) { destino_ = puertoDestino; }
  void activar(bool si) { activo_ = si; }
  // The drawn faults' rate from the next request on.
  void tasa(double r) { tasa_ = r; }
  // Ends every connection, a hang included.
  void detener();
  uint64_t solicitudes() const { return contador_; }
  uint64_t conFalla() const { return fallas_; }

 private:
  void aceptar();
  void atender(int fd);
  void anotar(uint64_t n, int conexion, int uso, const std::string& linea, Falla f, long estado,
              const std::string& cuerpo);
  AjustesProxy a_;
  int escucha_ = -1, puerto_ = 0;
  std::atomic<int> destino_{0};
  std::atomic<double> tasa_;
  std::atomic<bool> activo_{false}, parar_{false};
  std::atomic<uint64_t> contador_{0}, fallas_{0};
  std::atomic<int> conexiones_{0};
  std::thread aceptador_;
  std::mutex m_;
  std::condition_variable cv_;
  std::set<int> abiertos_;
  int vivos_ = 0;  // connection threads still running, under m_
  std::ofstream registro_, cuerpos_;
};

}  // namespace campana
