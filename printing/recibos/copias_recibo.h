#pragma once
// The copy loop of everything printed on the receipt printer: copies 250 ms
// apart (never after the last), through the App's spooler.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;

inline constexpr auto kPausaCopiasRecibo = std::chrono::milliseconds(250);

// What the copies wait with, per App so a test can record the pauses. True
// when the program is stopping (no further copy). Defaults to a real sleep
// cut short by the stop signal.
struct PausaCopiasRecibo {
  std::function<bool(App&, std::chrono::milliseconds)> esperar;
  PausaCopiasRecibo();
};
PausaCopiasRecibo& pausaCopiasRecibo(App& app);

// `copias` drawn copies; whether every one printed, or the error of a
// printer that did not answer (no further copy is tried).
Resultado<bool> copiasDibujadasRecibo(App& app, int64_t copias, const std::function<Resultado<void>()>& copia);

// The same bytes `copias` times; the last failure, or none. A printer that
// did not answer gets no further copy.
Resultado<void> copiasReciboESCPOS(App& app, const std::string& impresora, const std::string& bytes, int64_t copias);

}  // namespace tarvo
