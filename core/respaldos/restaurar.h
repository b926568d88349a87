#pragma once
// Putting a backup back in place of the database.
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;

// Checks the chosen file, copies it beside the database, closes the handle
// and replaces the file. On any failure the till keeps (or reopens) its
// database and the error says why.
Resultado<void> restaurarBaseDatos(App& app, const std::string& respaldo);

// restaurarBaseDatos, then ends the process with code 0 so that the next
// start opens the restored file; returns only with an error.
Resultado<void> RestoreDatabase(App& app, const std::string& respaldo);

}  // namespace tarvo
