#pragma once
// Self-update: the program's version, the published manifest and the check
// against it. The download and hand-over to the updater are in instalar.h.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

#include <chrono>

#include "platform/http/cliente.h"
#include "platform/resultado.h"
#include "tarvo/version.h"

namespace tarvo {

class App;
class Tareas;

struct RemoteVersionManifest {
  std::string version;
  std::string build_date;
  std::string min_version;
  std::string download_url;
  std::string title;
  std::vector<std::string> changelog;
  bool mandatory = false;
};
// Missing keys keep their empty value; a key of the wrong type is an error.
void from_json(const nlohmann::json& j, RemoteVersionManifest& m);

struct UpdateCheckResult {
  std::string current_version{kVersionApp};
  std::string latest_version{kVersionApp};
  bool has_update = false;
  std::string download_url;
  std::string title;
  std::vector<std::string> changelog;
  bool mandatory = false;
  std::string error;  // left out of the JSON when empty
};
void to_json(nlohmann::json& j, const UpdateCheckResult& r);

// 1, -1 or 0. One leading "v" is dropped; a piece that is not a number, and
// a missing one, count as 0.
int compareVersions(std::string_view a, std::string_view b);

// `url` with "?t=<unix seconds>" (or "&t=" when it already has a query).
std::string conMarcaAntiCache(std::string_view url);

// GET of one manifest, never cached, without any cloud credential.
Resultado<RemoteVersionManifest> fetchManifest(http::Cliente& cliente, const std::string& url);

// Where the manifests live: the cloud's base address and the makers' web
// application; either may be empty (not configured).
struct FuentesManifiesto {
  std::string nube;
  std::string web;
};

std::string direccionInstaladorPorDefecto(std::string_view baseNube);

// The three sources in order; the first that answers wins.
UpdateCheckResult comprobarActualizaciones(const FuentesManifiesto& fuentes, http::Cliente& cliente);

// Bound operations.
std::string GetAppVersion();
UpdateCheckResult CheckForUpdates(App& app);

// The sources this installation uses.
FuentesManifiesto fuentesManifiesto(App& app);

// Opens the makers' news page in the default browser.
Resultado<void> AbrirNovedades(App& app);

// Checks after `primera`, then every `periodo`, emitting update_available
// when there is one, until the window is gone or the program stops.
void iniciarComprobacionActualizaciones(App& app, Tareas& tareas, std::chrono::steady_clock::duration primera,
                                        std::chrono::steady_clock::duration periodo);

}  // namespace tarvo
