/*
 * Fetches the slots from the App's own state by type.
 */
#include "sync/bajada/servicios_bajada.h"

#include "core/app/app.h"

namespace tarvo::sync::bajada {

ServiciosBajada& serviciosBajada(App& app) { return app.estado<ServiciosBajada>(); }

}  // namespace tarvo::sync::bajada
