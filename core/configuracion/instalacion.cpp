/*
 * Reads installation settings from a JSON file and the environment and fills the empty columns of
 * settings row 1 with them. The file is found and parsed first, then each known column is looked
 * up, with the environment ahead of the file, and the values left over are written one by one. Row
 * 1 must already exist, since the updates change nothing without it and report no error. A value
 * that fails is logged and the others still go on.
 */
#include "core/configuracion/instalacion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/bcrypt/bcrypt.h"
#include "platform/carpetas.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNombreArchivo = "tarvo_instalacion.json";
constexpr const char* kPin = "pin_gerente_respaldo";

// Column names only from this list ever reach the SQL text.
constexpr const char* kColumnas[] = {"supabase_url", "supabase_key", "promo_2x1_producto_id",
                                     "empresa_id_respaldo", "usuario_id_respaldo", kPin};

}  // namespace

nlohmann::json leerArchivoInstalacion(const std::string& carpetaEjecutable, const std::string& carpetaConfiguracion) {
  // An empty folder is left out, because joining it would give a relative path looked up in the
  // working directory.
  std::vector<fs::path> candidatos;
  if (!carpetaEjecutable.empty()) candidatos.push_back(fs::path(carpetaEjecutable) / kNombreArchivo);
  if (!carpetaConfiguracion.empty()) candidatos.push_back(fs::path(carpetaConfiguracion) / "TarvoPOS" / kNombreArchivo);
  for (const fs::path& p : candidatos) {
    std::ifstream f(p);
    if (!f) continue;
    std::stringstream s;
    s << f.rdbuf();
    // Parsing without exceptions turns broken text into a discarded value, which fails is_object()
    // just as a list or a number does.
    auto j = nlohmann::json::parse(s.str(), nullptr, false);
    if (j.is_object()) return j;
    logf("[Instalacion] {} no es un objeto JSON válido; se ignora", p.string());
    break;
  }
  return nlohmann::json::object();
}

nlohmann::json leerArchivoInstalacion() {
  std::string exe;
  if (auto e = rutaEjecutable()) exe = fs::path(*e).parent_path().string();
  return leerArchivoInstalacion(exe, carpetaConfiguracionUsuario().value_or(""));
}

std::string valorInstalacion(const nlohmann::json& archivo, const std::string& clave) {
  std::string variable = clave;
  std::transform(variable.begin(), variable.end(), variable.begin(), [](unsigned char x) { return std::toupper(x); });
  if (const char* v = std::getenv(variable.c_str()); v && !recortarEspacios(v).empty()) return recortar(v);
  // Only JSON strings count: a PIN written as 1234 without quotes is ignored, "1234" is taken.
  if (auto it = archivo.find(clave); it != archivo.end() && it->is_string()) return recortar(it->get<std::string>());
  return {};
}

namespace {

std::map<std::string, std::string> ajustesDe(const nlohmann::json& archivo) {
  std::map<std::string, std::string> r;
  for (const char* c : kColumnas)
    if (std::string v = valorInstalacion(archivo, c); !v.empty()) r[c] = std::move(v);
  return r;
}

}  // namespace

std::map<std::string, std::string> leerAjustesInstalacion(const std::string& carpetaEjecutable,
                                                         const std::string& carpetaConfiguracion) {
  return ajustesDe(leerArchivoInstalacion(carpetaEjecutable, carpetaConfiguracion));
}

void aplicarAjustesInstalacion(App& app) {
  auto db = app.db();
  if (!db) return;
  for (auto& [columna, valor] : ajustesDe(leerArchivoInstalacion())) {
    std::string v = valor;
    // A value already in hash form is stored as it is. If hashing fails the column is skipped, so
    // the plain PIN never reaches the row.
    if (columna == kPin && !bcrypt::pareceHash(v)) {
      auto h = bcrypt::generarHash(v);
      if (!h) {
        logf("[Instalacion] No se pudo proteger el PIN de gerente de respaldo: {}", h.error().mensaje);
        continue;
      }
      v = *h;
    }
    // A column name cannot be a bound parameter, hence the concatenation; the value is bound.
    // COALESCE treats NULL like '', and a column that already has text keeps it at later starts.
    const std::string sql = "UPDATE Configuracion_Local SET " + columna + " = ? WHERE id = 1 AND COALESCE(" +
                            columna + ", '') = ''";
    if (auto r = db->ejecutar(sql, {v}); !r)
      logf("[Instalacion] No se pudo guardar {}: {}", columna, r.error().mensaje);
  }
}

}  // namespace tarvo
