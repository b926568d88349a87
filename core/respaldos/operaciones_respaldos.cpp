/*
 * Registers the backup, restore and database-location operations on a registry, each as a lambda
 * holding the App by reference, so the App has to outlive the registry. registrarOperacionesCore
 * registers the same names, so a change of signature has to be made in both.
 */
#include "core/respaldos/operaciones_respaldos.h"

#include <string>

#include "core/lanzador/mover_bd.h"
#include "core/respaldos/respaldos.h"
#include "core/respaldos/restaurar.h"

namespace tarvo {

void registrarOperacionesRespaldos(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("SeleccionarRutaDB", [&app] { return SeleccionarRutaDB(app); });
  ops.agregar("GetBackupConfig", [&app] { return GetBackupConfig(app); });
  // Strict check first: a field of the wrong type returns its error and the stored settings stay
  // as they were.
  ops.agregar("SaveBackupConfig", [&app](puente::Json datos) -> Resultado<void> {
    auto c = respaldoConfigDeJson(datos);
    if (!c) return fallo(c.error());
    return SaveBackupConfig(app, *c);
  });
  ops.agregar("SelectBackupFolder", [&app] { return SelectBackupFolder(app); });
  ops.agregar("SelectBackupFileToRestore", [&app] { return SelectBackupFileToRestore(app); });
  ops.agregar("OpenBackupFolder", [&app] { return OpenBackupFolder(app); });
  ops.agregar("BackupDatabase", [&app] { return BackupDatabase(app); });
  // The resulting path or error text is dropped.
  ops.agregar("BackupDatabaseAlInicio", [&app] { (void)BackupDatabaseAlInicio(app); });
  ops.agregar("BackupDatabaseAlCerrar", [&app] { (void)BackupDatabaseAlCerrar(app); });
  ops.agregar("RestoreDatabase", [&app](std::string ruta) { return RestoreDatabase(app, ruta); });
}

}  // namespace tarvo
