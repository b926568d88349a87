#pragma once
// The branch's screen stations made known to the cloud, each with the
// categories routed to it.
namespace tarvo {
class App;
}

namespace tarvo::orders {

// One run over the stations as they are now; every answer is ignored.
void sincronizarPantallasConCategorias(App& app);

// The same run as a background task; returns at once.
void lanzarRegistroPantallas(App& app);

}  // namespace tarvo::orders
