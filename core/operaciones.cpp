// The core's whole surface towards the page: one line per operation.
#include "core/operaciones.h"

#include <cstdlib>
#include <string>

#include "core/actualizacion/actualizacion.h"
#include "core/actualizacion/instalar.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/configuracion_inicial/configuracion_inicial.h"
#include "core/lanzador/mover_bd.h"
#include "core/nube/sesion.h"
#include "core/reposo/modo_reposo.h"
#include "core/respaldos/respaldos.h"
#include "core/respaldos/restaurar.h"
#include "core/sesion/gerente.h"
#include "core/sesion/sesion.h"

namespace tarvo {

namespace {

// Only the end-to-end tests see these: a value, an error and an event.
void registrarOperacionesPrueba(puente::RegistroOperaciones& ops, App& app) {
  // Takes and returns bare JSON, so whatever the page sends comes back unchanged and a test can
  // compare both ends.
  ops.agregar("PruebaEco", [](puente::Json v) { return v; });
  // The caller's own text becomes the error, so a test can recognise it when it arrives.
  ops.agregar("PruebaFallar", [](std::string texto) -> Resultado<void> { return fallo(texto); });
  ops.agregar("PruebaEmitir", [&app](std::string nombre, puente::Json datos) { app.emitir(nombre, datos); });
}

}  // namespace

// Entries come in three forms. A name with `app` and a function pointer binds the App as first
// argument and leaves the others to the page; a lambda adapts the result or drops it; a function
// that needs no App is passed alone. The lambdas hold `app` by reference, so the App has to
// outlive the registry.
void registrarOperacionesCore(puente::RegistroOperaciones& ops, App& app) {
  // Settings and the cloud link.
  ops.agregar("GetConfig", app, &GetConfigTexto);
  ops.agregar("SaveConfigBasica", app, &SaveConfigBasica,
              {"nombre_empresa", "nombre_local", "rif_empresa", "telefono_empresa", "direccion_empresa", "zona_horaria",
               "moneda_principal", "modo_operacion", "permitir_descuentos", "requiere_mesa", "requiere_cliente"});
  ops.agregar("SaveConfigApariencia", app, &SaveConfigApariencia,
              {"idioma", "esquema_colores", "diseno", "filas_cuadricula", "columnas_cuadricula", "teclado_virtual",
               "zoom"});
  ops.agregar("UpdateConfig", app, &UpdateConfig, {"puntos_ajuste", "texto sin uso", "credencial", "sede_id"});
  // The page gets no answer from these two.
  ops.agregar("AsegurarPosInstanceID", [&app] { (void)AsegurarPosInstanceID(app); });
  ops.agregar("ObtenerPosInstanceID", app, &ObtenerPosInstanceID);
  ops.agregar("GetMasterKey", app, &GetMasterKey);
  ops.agregar("SetMasterKey", app, &SetMasterKey, {"credencial"});
  ops.agregar("ClearMasterKey", app, &ClearMasterKey);
  // Renewals of one App run one at a time, and a token stored less than 5 s ago is returned
  // without a request, so a burst of calls is cheap.
  ops.agregar("RenovarSesionSupabase", app, &nube::RenovarSesionSupabase);

  // Setting up a new till.
  ops.agregar("ObtenerSedesSetup", app, &configuracion_inicial::ObtenerSedesSetup);
  ops.agregar("SetupPaso1", app, &configuracion_inicial::SetupPaso1);
  ops.agregar("SetupPaso2", app, &configuracion_inicial::SetupPaso2,
              {"token de sesión", "token de renovación", "sede", "puntos de ajuste"});

  // Who is at the till.
  ops.agregar("LoginCajero", app, &sesion::LoginCajero);
  ops.agregar("LoginConPin", app, &sesion::LoginConPin);
  // The same function as LoginConPin under a second name, so a change to it reaches both.
  ops.agregar("ValidarLogin", app, &sesion::LoginConPin);
  ops.agregar("CerrarSesionCajero", app, &sesion::CerrarSesionCajero);
  // A refused PIN is an ordinary answer with `aprobado` false; the struct is turned into an object
  // here, and these two keys are what the page reads.
  ops.agregar("ValidarGerentePin", [&app](std::string pin) {
    auto a = sesion::ValidarGerentePin(app, pin);
    return puente::Json{{"aprobado", a.aprobado}, {"nombre", a.nombre}};
  });
  ops.agregar("VerificarPin", app, &sesion::VerificarPin);
  ops.agregar("DesvincularTerminal", app, &sesion::DesvincularTerminal);
  ops.agregar("SetModoReposo", app, &SetModoReposo);

  // The database file and its backups.
  ops.agregar("SeleccionarRutaDB", app, &SeleccionarRutaDB);
  ops.agregar("GetBackupConfig", app, &GetBackupConfig);
  // Bound to the JSON form, which checks the types of the fields before anything is written.
  ops.agregar("SaveBackupConfig", app, &SaveBackupConfigDeJson);
  ops.agregar("SelectBackupFolder", app, &SelectBackupFolder);
  ops.agregar("SelectBackupFileToRestore", app, &SelectBackupFileToRestore);
  ops.agregar("OpenBackupFolder", app, &OpenBackupFolder);
  // Failure comes back as a text starting with "Error", in the same string that otherwise carries
  // the path.
  ops.agregar("BackupDatabase", app, &BackupDatabase);
  // The page gets no path back from the automatic ones.
  ops.agregar("BackupDatabaseAlInicio", [&app] { (void)BackupDatabaseAlInicio(app); });
  ops.agregar("BackupDatabaseAlCerrar", [&app] { (void)BackupDatabaseAlCerrar(app); });
  // Success ends the process, so the page gets an answer only when the restore fails.
  ops.agregar("RestoreDatabase", app, &RestoreDatabase);

  // Self-update.
  ops.agregar("GetAppVersion", &GetAppVersion);
  ops.agregar("CheckForUpdates", app, &CheckForUpdates);
  ops.agregar("DownloadAndInstallUpdate", app, &DownloadAndInstallUpdate);
  ops.agregar("AbrirNovedades", app, &AbrirNovedades);

  // Read once, at registration: setting the variable later adds nothing, and a value other than
  // exactly "1" leaves the test operations out.
  if (const char* p = std::getenv("TARVO_OPERACIONES_PRUEBA"); p && std::string(p) == "1")
    registrarOperacionesPrueba(ops, app);
}

}  // namespace tarvo
