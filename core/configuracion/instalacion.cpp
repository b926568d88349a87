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

namespace tarvo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNombreArchivo = "tarvo_instalacion.json";
constexpr const char* kPin = "pin_gerente_respaldo";

// Column names only from this list ever reach the SQL text.
constexpr const char* kColumnas[] = {"supabase_url", "supabase_key", "promo_2x1_producto_id",
                                     "empresa_id_respaldo", "usuario_id_respaldo", kPin};

std::string recortar(const std::string& s) {
  const char* b = " \t\n\r\v\f";
  auto a = s.find_first_not_of(b);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(b) - a + 1);
}

}  // namespace

std::map<std::string, std::string> leerAjustesInstalacion(const std::string& carpetaEjecutable,
                                                         const std::string& carpetaConfiguracion) {
  std::map<std::string, std::string> r;
  std::vector<fs::path> candidatos;
  if (!carpetaEjecutable.empty()) candidatos.push_back(fs::path(carpetaEjecutable) / kNombreArchivo);
  if (!carpetaConfiguracion.empty()) candidatos.push_back(fs::path(carpetaConfiguracion) / "TarvoPOS" / kNombreArchivo);
  for (const fs::path& p : candidatos) {
    std::ifstream f(p);
    if (!f) continue;
    std::stringstream s;
    s << f.rdbuf();
    auto j = nlohmann::json::parse(s.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      logf("[Instalacion] {} no es un objeto JSON válido; se ignora", p.string());
      break;
    }
    for (const char* c : kColumnas)
      if (auto it = j.find(c); it != j.end() && it->is_string() && !recortar(*it).empty()) r[c] = recortar(*it);
    break;
  }
  for (const char* c : kColumnas) {
    std::string nombre = c;
    std::transform(nombre.begin(), nombre.end(), nombre.begin(), [](unsigned char x) { return std::toupper(x); });
    if (const char* v = std::getenv(nombre.c_str()); v && !recortar(v).empty()) r[c] = recortar(v);
  }
  return r;
}

void aplicarAjustesInstalacion(App& app) {
  auto db = app.db();
  if (!db) return;
  std::string exe;
  if (auto e = rutaEjecutable()) exe = fs::path(*e).parent_path().string();
  auto ajustes = leerAjustesInstalacion(exe, carpetaConfiguracionUsuario().value_or(""));
  for (auto& [columna, valor] : ajustes) {
    std::string v = valor;
    if (columna == kPin && !bcrypt::pareceHash(v)) {
      auto h = bcrypt::generarHash(v);
      if (!h) {
        logf("[Instalacion] No se pudo proteger el PIN de gerente de respaldo: {}", h.error().mensaje);
        continue;
      }
      v = *h;
    }
    const std::string sql = "UPDATE Configuracion_Local SET " + columna + " = ? WHERE id = 1 AND COALESCE(" +
                            columna + ", '') = ''";
    if (auto r = db->ejecutar(sql, {v}); !r)
      logf("[Instalacion] No se pudo guardar {}: {}", columna, r.error().mensaje);
  }
}

}  // namespace tarvo
