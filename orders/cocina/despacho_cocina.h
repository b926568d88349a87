#pragma once
// A kitchen round (or a set of cancelled lines) to paper and screens: one
// job per station output, each printer job with its copies, the drawn
// ticket retried and then covered by the ESC/POS one; screen jobs go to the
// cloud in the background. Marks nothing as printed: the callers do.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"
#include "printing/estaciones/estacion_impresion.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// What the dispatch waits with and sends screen jobs through, per App so a
// test can record the pauses and the sends. The defaults sleep for real
// (cut short when the program stops) and call the cloud.
struct EntornoDespachoCocina {
  std::function<void(App&, std::chrono::milliseconds)> esperar;
  std::function<Resultado<void>(App&, const std::string& pedidoId, const std::vector<pos::ItemCarrito>& deEstacion,
                                const std::vector<pos::ItemCarrito>& deRonda, const std::string& mesa,
                                const std::string& mesero, const EstacionImpresion& estacion, bool esCancelacion,
                                const std::string& comentarioGeneral)>
      enviarPantalla;
  EntornoDespachoCocina();
};
EntornoDespachoCocina& entornoDespachoCocina(App& app);

// The pause before another copy, attempt or job; false once the program is
// stopping (the pause then returns at once), when none may start.
bool pausaDespacho(App& app, std::chrono::milliseconds d);

inline constexpr int64_t kRondaSinNumero = 0;  // a reprint when every line went out before
inline constexpr int64_t kReimpresion = -1;

// How one round prints.
struct OpcionesComanda {
  int64_t ronda = kRondaSinNumero;  // or n ≥ 1, round n, or kReimpresion
  int copias = 0;                   // 0 or less: each station's own number
  bool sinPantallas = false;        // the screen jobs held back
};

// Only the last ESC/POS failure surfaces.
Resultado<void> imprimirComandaCocina(App& app, const std::string& pedidoId, const std::vector<pos::ItemCarrito>& lineas,
                                      const std::string& mesa, const std::string& mesero,
                                      const OpcionesComanda& opciones = {});

// A slot only so that tests and benches can record rounds instead of printing them.
struct ImpresionComanda {
  std::function<Resultado<void>(App&, const std::string& pedidoId, const std::vector<pos::ItemCarrito>& lineas,
                                const std::string& mesa, const std::string& mesero, const OpcionesComanda&)>
      imprimir = &imprimirComandaCocina;
};
// Every round of orders, and the sale's that pos hands over, goes through it.
ImpresionComanda& impresionComanda(App& app);

// The code copy `copia` (0 first) of a round prints.
int64_t codigoCopia(int64_t ronda, int copia);

// The bound wrappers; each answers when its dispatch has ended.
Resultado<void> ImprimirComandaRaw(App& app, const std::string& pedidoId, const std::vector<pos::ItemCarrito>& lineas,
                                   const std::string& mesa, const std::string& mesero);
Resultado<void> ImprimirComandaRawRonda(App& app, const std::string& pedidoId,
                                        const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                        const std::string& mesero, int64_t ronda);
Resultado<void> ImprimirComandaRawRondaCopias(App& app, const std::string& pedidoId,
                                              const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                              const std::string& mesero, int64_t ronda, int copias);
Resultado<void> ImprimirComandaCancelacion(App& app, const std::string& pedidoId,
                                           const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                           const std::string& mesero);

}  // namespace tarvo::orders
