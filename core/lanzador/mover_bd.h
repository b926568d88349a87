#pragma once
// Moving the database into a folder the operator picks.
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;

// The folder chooser, then moverBaseDatos with the launcher file beside the
// executable. An empty path when the operator cancelled.
Resultado<std::string> SeleccionarRutaDB(App& app);

// Moves the database in use to `carpeta`/tarvo_pos.db (or opens the one
// already there) and records it in `archivoLanzador`. Nothing is deleted
// before the new file opened and the launcher names it; on any failure the
// till keeps working on its old database.
Resultado<std::string> moverBaseDatos(App& app, const std::string& carpeta, const std::string& archivoLanzador);

}  // namespace tarvo
