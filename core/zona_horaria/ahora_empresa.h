#pragma once
// The company's current time, read from the settings at every call (no cache):
// a changed zone takes effect at once.
#include <string>

#include "core/zona_horaria/marcas_tiempo.h"

namespace tarvo {

class App;

// The settings' zone name trimmed; America/Caracas when empty or unreadable.
std::string zonaHorariaConfig(App& app);

// A zone name as read from the settings, trimmed, with the default for empty.
std::string nombreZonaOPredeterminada(std::string_view nombre);

// `ahora` expressed in the zone of that name.
InstanteEmpresa enZonaEmpresa(std::chrono::system_clock::time_point ahora, std::string_view zona);

InstanteEmpresa ahoraEmpresa(App& app);
// The stamp of orders, payments, closings, audit rows and outbox payloads.
std::string ahoraEmpresaRFC3339(App& app);

}  // namespace tarvo
