#pragma once
// The cash-count screen's draft, one opaque text per branch, kept in the
// database so a half-finished count survives a restart. The table is made
// on first use by each of these, not by the schema.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

// Upsert on the branch; `updated_at` is the UTC time of the save.
Resultado<void> GuardarDraftCierreSQLite(App& app, const std::string& sede, const std::string& draft);
// Any failure reads as no draft: "".
std::string ObtenerDraftCierreSQLite(App& app, const std::string& sede);
// A missing row is no error.
Resultado<void> LimpiarDraftCierreSQLite(App& app, const std::string& sede);

}  // namespace tarvo::closing
