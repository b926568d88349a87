/*
 * Binds the settings, instance id and credential functions to the names the page calls them by.
 * Each handler takes the page's arguments by position, passes them on with the App and holds no
 * logic of its own. The handlers keep a reference to the App, so it must outlive the registry.
 */
#include "core/configuracion/operaciones_config.h"

#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"

namespace tarvo {

void registrarOperacionesConfig(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("GetConfig", [&app] { return GetConfig(app); });
  // The first eight arguments are all strings, so a swapped pair would still compile and save text
  // in the wrong setting; keep this order equal to the page's call and to SaveConfigBasica.
  ops.agregar("SaveConfigBasica",
              [&app](std::string nombre_empresa, std::string nombre_local, std::string rif_empresa,
                     std::string telefono_empresa, std::string direccion_empresa, std::string zona_horaria,
                     std::string moneda_principal, std::string modo_operacion, bool permitir_descuentos,
                     bool requiere_mesa, bool requiere_cliente) {
                return SaveConfigBasica(app, nombre_empresa, nombre_local, rif_empresa, telefono_empresa,
                                        direccion_empresa, zona_horaria, moneda_principal, modo_operacion,
                                        permitir_descuentos, requiere_mesa, requiere_cliente);
              });
  ops.agregar("SaveConfigApariencia",
              [&app](std::string idioma, std::string esquema_colores, std::string diseno, int64_t filas,
                     int64_t columnas, bool teclado_virtual, int64_t zoom) {
                return SaveConfigApariencia(app, idioma, esquema_colores, diseno, filas, columnas, teclado_virtual,
                                            zoom);
              });
  ops.agregar("UpdateConfig", [&app](double puntos, std::string sinUso, std::string credencial, std::string sede) {
    return UpdateConfig(app, puntos, sinUso, credencial, sede);
  });
  // The result is dropped on purpose: the page learns neither the id nor an error here and asks
  // for the id through ObtenerPosInstanceID.
  ops.agregar("AsegurarPosInstanceID", [&app] { (void)AsegurarPosInstanceID(app); });
  ops.agregar("ObtenerPosInstanceID", [&app] { return ObtenerPosInstanceID(app); });
  ops.agregar("GetMasterKey", [&app] { return GetMasterKey(app); });
  ops.agregar("SetMasterKey", [&app](std::string token) { return SetMasterKey(app, token); });
  ops.agregar("ClearMasterKey", [&app] { ClearMasterKey(app); });
  ops.agregar("DesvincularTerminal", [&app] { return DesvincularTerminal(app); });
}

}  // namespace tarvo
