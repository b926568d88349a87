#pragma once
// Backups of the local database into a folder of dated copies, with
// retention, and the small operations around them. The choosers go through
// app.ctx(); tests install a Contexto of their own.
#include <nlohmann/json_fwd.hpp>

#include <ctime>
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;

struct RespaldoConfig {
  bool HabilitarAuto = false;
  bool AlInicio = false;
  bool AlCerrar = false;
  int HorasFrecuencia = 0;  // kept and returned; nothing schedules by it
  std::string Ubicacion;
  bool EliminarAntiguos = false;
  int DiasRetencion = 0;
};

// The seven keys in their stored order.
nlohmann::ordered_json aJson(const RespaldoConfig& c);
// Strict: a key of the wrong type is an error naming it.
Resultado<RespaldoConfig> respaldoConfigDeJson(const nlohmann::json& j);
void to_json(nlohmann::json& j, const RespaldoConfig& c);

// $APPDATA, else the user configuration folder, joined with TarvoPOS/Backups.
std::string carpetaRespaldosPorDefecto();

// Below 1 day reads as the default: a non-positive cut-off would prune everything.
int diasRetencionEfectivos(int dias);

RespaldoConfig GetBackupConfig(App& app);
Resultado<void> SaveBackupConfig(App& app, const RespaldoConfig& c);
// The page's form: the JSON object, checked strictly first.
Resultado<void> SaveBackupConfigDeJson(App& app, const nlohmann::json& datos);

// "tarvobackup_YYYY-MM-DD_HHMM.db" for the given local time.
std::string nombreRespaldo(std::time_t t);

// The path of the new backup, or one of the error texts operators see.
std::string BackupDatabase(App& app);
// Each does something only when automatic backups and its moment are on;
// "" when they are off.
std::string BackupDatabaseAlInicio(App& app);
std::string BackupDatabaseAlCerrar(App& app);

// Removes plain files "tarvobackup_*.db" of `carpeta` modified more than
// `dias` calendar days ago, never `conservar`. Also removes the temporary
// files of backups whose process is gone.
void enforceRetentionPolicyDays(const std::string& carpeta, int dias, const std::string& conservar = {});
void limpiarRespaldosInconclusos(const std::string& carpeta);
// This machine's name as temporary copies carry it.
std::string equipoLocal();

std::string SelectBackupFolder(App& app);
std::string SelectBackupFileToRestore(App& app);
Resultado<void> OpenBackupFolder(App& app);

}  // namespace tarvo
