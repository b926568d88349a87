/*
 * Gives the page its self-update operations by name; the lambdas that need the App hold it by
 * reference, so it must outlive the registry.
 */
#include "core/actualizacion/operaciones_actualizacion.h"

#include "core/actualizacion/actualizacion.h"
#include "core/actualizacion/ajustes_instalacion.h"
#include "core/actualizacion/instalar.h"

namespace tarvo {

Resultado<void> AbrirNovedades(App& app) {
  // The address comes from the installation, never from the page.
  std::string web = leerAjustesActualizacion().web;
  // An unset address is reported as a validation error before the window is looked at, so a
  // missing setting shows as such even before start-up.
  if (web.empty()) return fallo("dirección de la aplicación web no configurada", TipoError::Validacion);
  auto* ctx = app.ctx();
  if (!ctx) return fallo("la ventana no está lista");
  return ctx->abrirEnNavegador(web + "/novedades");
}

void registrarOperacionesActualizacion(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("GetAppVersion", [] { return GetAppVersion(); });
  ops.agregar("CheckForUpdates", [&app] { return CheckForUpdates(app); });
  ops.agregar("DownloadAndInstallUpdate", [&app](std::string url) { return DownloadAndInstallUpdate(app, url); });
  ops.agregar("AbrirNovedades", [&app] { return AbrirNovedades(app); });
}

}  // namespace tarvo
