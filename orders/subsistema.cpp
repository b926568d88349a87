#include "orders/subsistema.h"

#include "orders/cocina/despacho_cocina.h"
#include "orders/cocina/trabajos_cocina.h"
#include "orders/estaciones/estaciones.h"
#include "orders/operaciones.h"
#include "orders/pantallas/envio_comanda.h"
#include "pos/servicios_pos.h"

namespace tarvo {

namespace {

// What a finished sale asks of the stations, the kitchen and its screens.
void iniciarOrders(App& app, Tareas&) {
  auto& s = pos::serviciosPos(app);
  s.tieneEstacionesFisicasActivas = &orders::tieneEstacionesFisicasActivas;
  s.imprimirComandaRawRondaCopiasInterna = [](App& a, const std::string& pedidoId,
                                              const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                              int64_t ronda, const std::string& mesero, int copias, bool sinPantallas) {
    return orders::impresionComanda(a).imprimir(a, pedidoId, lineas, mesa, mesero,
                                                {.ronda = ronda, .copias = copias, .sinPantallas = sinPantallas});
  };
  s.EnviarComandaDirectaKDS = &orders::EnviarComandaDirectaKDS;
  orders::instalarPausaDePrueba(app);
  // What a crash left promised to the kitchen prints now.
  orders::lanzarTrabajosCocina(app);
}

constexpr Subsistema kOrders{"orders", &registrarOperacionesOrders, &iniciarOrders};

}  // namespace

const Subsistema& subsistemaOrders() { return kOrders; }

}  // namespace tarvo
