#pragma once
// Downloading, checking and handing over a new version.
//
// The package goes into a private folder (mkdtemp, 0700) made for this
// download, into a file created exclusively (0700). Before anything runs
// it, its detached Ed25519 signature (the address followed by ".sig") must
// verify against the publisher key pinned by the installation. Then a POSIX
// sh updater, given its paths as arguments, waits for this process to end,
// puts that same verified file in place of the program and starts it again.
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {

class App;

struct UpdateProgress {
  double percent = 0;
  std::int64_t bytes = 0;
  std::int64_t total = 0;
  std::string status;   // "downloading", "installing" or "error"
  std::string message;  // left out of the JSON when empty
};
void to_json(nlohmann::json& j, const UpdateProgress& p);

// How much of the package is in, 0 to 100; 0 while its size is unknown.
double porcentajeDescarga(std::int64_t bytes, std::int64_t total);

inline constexpr std::int64_t kTamanoMinimoInstalador = 102400;
inline constexpr std::size_t kTamanoLectura = 64 * 1024;
inline constexpr std::chrono::milliseconds kIntervaloProgreso{80};

struct EntornoInstalacion {
  std::string carpetaTemporal;  // the private folder is made inside it
  std::string programa;         // the file the updater replaces and restarts
  std::string clavePublica;     // pinned publisher key; none: nothing installs
  long pid = 0;                 // the process the updater waits for
  std::chrono::milliseconds timeout{std::chrono::seconds(300)};
  std::function<void(const UpdateProgress&)> progreso;
  std::function<std::chrono::steady_clock::time_point()> reloj = &std::chrono::steady_clock::now;
  // Starts the updater detached; argv[0] is "/bin/sh".
  std::function<Resultado<void>(const std::vector<std::string>&)> lanzar;
  // Runs once the updater is started (the program's exit).
  std::function<void()> alTerminar;
};

// `url` blank after trimming means `porDefecto`.
Resultado<void> descargarEInstalar(std::string_view url, const std::string& porDefecto, const EntornoInstalacion& e);

// The updater script: $1 the pid to wait for, $2 the verified package, $3
// the program. Constant text: no path is ever spliced into it.
std::string_view guionRelevo();

// Starts argv in a session of its own, stdin from /dev/null, without any
// descriptor of ours beyond stdout and stderr (the listeners must not
// outlive us in the updater, or the restarted program could not bind them).
Resultado<void> lanzarDesacoplado(const std::vector<std::string>& argv);

// The running executable with links resolved, else the default install path.
std::string rutaPrograma();

// Bound operation: on success the program exits 500 ms after returning.
Resultado<void> DownloadAndInstallUpdate(App& app, const std::string& url);

}  // namespace tarvo
