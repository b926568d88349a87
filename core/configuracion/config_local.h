#pragma once
// The terminal's settings: row 1 of Configuracion_Local as the whole system
// reads it, and the writers the page uses.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;
namespace puente {
struct TextoJson;
}

// Members are named as their columns, which are also the JSON keys.
struct ConfigLocal {
  std::string sede_id;
  std::string empresa_id;
  std::string master_key;  // the cloud session token, from the credential store
  double tasa_bcv_nube = 0;
  double puntos_ajuste = 0;
  std::string supabase_url;
  std::string supabase_key;
  std::string recibo_moneda;
  bool recibo_propina = false;
  bool recibo_logo = false;
  bool recibo_nombre = false;
  std::string impresora_recibo;
  std::string cabecera_recibo;
  std::string pie_recibo;
  std::string nombre_empresa;
  std::string zona_horaria;
  bool modulo_mesero_activo = false;
  std::string pos_instance_id;
  std::string nombre_local;
  std::string rif_empresa;
  std::string telefono_empresa;
  std::string direccion_empresa;
  std::string moneda_principal;
  std::string modo_operacion;
  bool permitir_descuentos = false;
  bool requiere_mesa = false;
  bool requiere_cliente = false;
  std::string idioma;
  std::string esquema_colores;
  std::string diseno;
  int64_t filas_cuadricula = 0;
  int64_t columnas_cuadricula = 0;
  bool teclado_virtual = false;
  int64_t zoom = 0;
  std::string modo_cierre = "TURNOS";  // always "GENERAL" or "TURNOS"
};

// The record with its keys in field order.
nlohmann::ordered_json aJsonOrdenado(const ConfigLocal& c);
void to_json(nlohmann::json& j, const ConfigLocal& c);

// Never fails on a missing row (it is recreated); fails only when the row can
// be read neither in the current nor in the older form.
Resultado<ConfigLocal> GetConfig(App& app);
// The same with `master_key` left empty: no read of the credential store,
// for callers that never speak to the cloud with it.
Resultado<ConfigLocal> GetConfigSinClave(App& app);
// The same settings as the bridge's answer text, byte for byte what the
// record would be written as; written once per change of the file.
Resultado<puente::TextoJson> GetConfigTexto(App& app);

// Creates row 1 with its seed values when it is missing; a row already
// there is left as it is.
Resultado<void> sembrarFilaConfig(App& app);

Resultado<void> SaveConfigBasica(App& app, const std::string& nombre_empresa, const std::string& nombre_local,
                                 const std::string& rif_empresa, const std::string& telefono_empresa,
                                 const std::string& direccion_empresa, const std::string& zona_horaria,
                                 const std::string& moneda_principal, const std::string& modo_operacion,
                                 bool permitir_descuentos, bool requiere_mesa, bool requiere_cliente);

Resultado<void> SaveConfigApariencia(App& app, const std::string& idioma, const std::string& esquema_colores,
                                     const std::string& diseno, int64_t filas_cuadricula, int64_t columnas_cuadricula,
                                     bool teclado_virtual, int64_t zoom);

// The cloud-link save. Only the write of the rate points and branch reports
// a database error; a credential that cannot be kept is reported too.
Resultado<void> UpdateConfig(App& app, double puntos_ajuste, const std::string& sinUso, const std::string& credencial,
                             const std::string& sede_id);

// Gives the terminal "POS-" and a UUID once; silent in every case.
Resultado<std::string> AsegurarPosInstanceID(App& app);
std::string ObtenerPosInstanceID(App& app);

}  // namespace tarvo
