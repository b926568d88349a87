#pragma once
// Installation settings that no screen sets: the cloud's address and
// publishable key, the promotion product, the fallback company and user ids
// of closings, and the fallback manager PIN.
//
// They come from "tarvo_instalacion.json" beside the executable or in the
// TarvoPOS folder of the configuration folder (the first found), a JSON
// object with the column names as keys, and from environment variables of
// the same names in capitals (SUPABASE_URL, ...), which win over the file.
// At start-up a value found there fills its column of row 1 when that column
// is empty; the PIN is kept only as a bcrypt hash.
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

namespace tarvo {

class App;

// The installation file as a JSON object. The first of the two places that
// has the file decides: a file there that is not a JSON object is logged and
// read as empty, and the other place is not looked at.
nlohmann::json leerArchivoInstalacion(const std::string& carpetaEjecutable, const std::string& carpetaConfiguracion);
// From the folder of the running executable and the user configuration folder.
nlohmann::json leerArchivoInstalacion();

// One setting, trimmed: the environment variable named as `clave` in
// capitals when it is not blank, else the file's text; "" when neither.
std::string valorInstalacion(const nlohmann::json& archivo, const std::string& clave);

// Column → value, from the file and the environment; blanks are dropped.
std::map<std::string, std::string> leerAjustesInstalacion(const std::string& carpetaEjecutable,
                                                         const std::string& carpetaConfiguracion);

void aplicarAjustesInstalacion(App& app);

}  // namespace tarvo
