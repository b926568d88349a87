#pragma once
// config_launcher.json beside the executable: where the database lives when
// the operator moved it.
#include <string>
#include <utility>

#include "platform/resultado.h"

namespace tarvo {

// Beside the executable; the bare name in the working folder when the
// executable's path is unknown.
std::string getLauncherConfigPath();

// `db_path` of the file; empty when it is missing, unreadable or not JSON.
std::string readLauncherConfig(const std::string& archivo);

// Where the database lives: the launcher file's path, else the user
// configuration folder, else beside the executable, else the working folder.
std::string elegirRutaBaseDatos();

// The launcher file written under a temporary name first: preparing proves
// the folder is writable before anything else changes, and `confirmar`
// puts it in place with one rename. Dropped unconfirmed, it leaves nothing.
class LanzadorPreparado {
 public:
  static Resultado<LanzadorPreparado> preparar(const std::string& archivo, const std::string& dbPath);
  LanzadorPreparado(LanzadorPreparado&& o) noexcept;
  LanzadorPreparado& operator=(LanzadorPreparado&&) = delete;
  ~LanzadorPreparado();

  Resultado<void> confirmar();

 private:
  LanzadorPreparado(std::string archivo, std::string temporal) : archivo_(std::move(archivo)), temporal_(std::move(temporal)) {}
  std::string archivo_, temporal_;
};

Resultado<void> writeLauncherConfig(const std::string& archivo, const std::string& dbPath);

}  // namespace tarvo
