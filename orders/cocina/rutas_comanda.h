#pragma once
// Which station prepares each line of a kitchen round, and the round cut
// into one job per printer or screen, each carrying the rest of the order
// for coordination. Computes only: prints and writes nothing.
#include <string>
#include <vector>

#include "pos/registros/item_carrito.h"
#include "printing/comandas/item_coordinacion.h"
#include "printing/estaciones/estacion_impresion.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// The route of one product, as the catalogue gives it.
struct rutaInfoItem {
  std::string prodEstacionID;
  std::string catEstacionID;
  std::string catID;
  std::string catNombre;
  bool separaComanda = false;
};

struct itemConRutaInfo {
  pos::ItemCarrito Item;
  rutaInfoItem Ruta;
  EstacionImpresion EstacionOrigen;
};

struct grupoImpresora {
  EstacionImpresion estacion;
  std::vector<itemConRutaInfo> items;
  std::string printerKey;
};

struct TrabajoComanda {
  EstacionImpresion Estacion;
  std::string SubAreaNombre;
  std::vector<pos::ItemCarrito> Items;
  std::vector<ItemCoordinacion> ItemsOtros;
  std::vector<std::string> OtrasEstaciones;
};

// The printer a station resolves to: its own, trimmed; for the principal
// without one, the kitchen printer, then the receipt printers. May be "".
struct ImpresorasRespaldo {
  std::string cocina, recibo, reciboConfig;
};
ImpresorasRespaldo leerImpresorasRespaldo(App& app);
std::string impresoraDeEstacion(const EstacionImpresion& e, bool esPrincipal, const ImpresorasRespaldo& r);

// The last station flagged principal, else the first; null for none.
const EstacionImpresion* estacionPrincipal(const std::vector<EstacionImpresion>& estaciones);

// A kitchen screen rather than paper: the type, or a printer text that
// begins "pantalla" in any case.
bool esEstacionPantalla(const EstacionImpresion& e, const std::string& impresora);

// `estaciones` as GetEstacionesImpresion gives them. Never fails: an
// unreadable catalogue leaves every line on the principal.
std::vector<TrabajoComanda> prepararTrabajosComanda(App& app, const std::vector<pos::ItemCarrito>& lineas,
                                                    const std::vector<EstacionImpresion>& estaciones);

}  // namespace tarvo::orders
