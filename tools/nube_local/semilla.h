#pragma once
// Seed files: the rows and sign-in accounts a stand-in starts with, as data.
//
//   {"tablas":  {"<tabla>": [{...fila...}, ...], ...},
//    "cuentas": [{"correo": ..., "contrasena": ..., "id": <perfil>}, ...],
//    "anuncio": {"NOMBRE": "valor", ...}}
//
// "anuncio" holds what the stand-in prints for its callers (the demo
// sign-in), as "NOMBRE=valor" lines. Only "tablas" is required. A text
// value "@hoy HH:MM" or "@ayer HH:MM" becomes that time of the machine's
// day the stand-in starts (or the day before) at -04:00, so the demo's cloud
// sales are always recent; "@jornada" is the business date of the company
// (Caracas, the day turning at 06:00) as it starts, "@jornada HH:MM" that
// time of it.
#include <string>
#include <utility>
#include <vector>

#include "platform/resultado.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

using Anuncio = std::vector<std::pair<std::string, std::string>>;

// Checks the whole seed before touching the stand-in: on error nothing is
// loaded. Without `conFilas` only the accounts are taken (a data file
// already holds the rows).
Resultado<Anuncio> cargarSemilla(NubeLocal& nube, const Json& semilla, bool conFilas = true);
Resultado<Anuncio> cargarArchivoSemilla(NubeLocal& nube, const std::string& ruta, bool conFilas = true);

}  // namespace tarvo::nube_local
