#pragma once
// The print stations: the table Estaciones_Impresion, read and changed for
// the station settings, and the one question the sale finish asks of it.
#include <string>
#include <vector>

#include "platform/resultado.h"
#include "printing/estaciones/estacion_impresion.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// The principal first, then by name (binary order), with the reading
// defaults and each station's routed categories.
Resultado<std::vector<EstacionImpresion>> GetEstacionesImpresion(App& app);

// Creates ("est_" and 8 hex digits) or updates one station; a principal
// clears the others and is mirrored into the kitchen printer settings.
Resultado<void> SaveEstacionImpresion(App& app, const EstacionImpresion& estacion);

// The principal cannot go; a deleted station's categories and products fall
// back to the principal.
Resultado<void> DeleteEstacionImpresion(App& app, const std::string& id);

// Whether any active station prints on paper (not a screen, with a printer).
bool tieneEstacionesFisicasActivas(App& app);

}  // namespace tarvo::orders
