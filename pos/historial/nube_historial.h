#pragma once
// What the cloud history calls share: who and where to ask, the column
// list, and how a cloud sale becomes a history row.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "core/configuracion/config_local.h"
#include "core/nube/destino.h"
#include "pos/historial/tasas_propinas.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

inline constexpr const char* kColumnasHistorial =
    "id,id_pos,numero_documento,numero_orden,fecha_venta,cliente_nombre,cajero_nombre,mesero_nombre,total,"
    "descuento,propina,estado_activo,ventas_pagos(tipo_pago,tasa_cambio)";

struct AccesoHistorial {
  ConfigLocal cfg;
  nube::DestinoNube destino;
  std::string token;
  std::string sede;
  std::string empresa;  // settings, else the company last resolved here; may be ""
  std::string zona;

  // Only with a session and a branch is the cloud asked.
  bool conSesion() const { return !token.empty() && !sede.empty(); }
  double tasaEfectiva() const { return cfg.tasa_bcv_nube + cfg.puntos_ajuste; }
};

AccesoHistorial accesoHistorial(App& app, ConfigLocal cfg);

// Turns cloud sales into rows; the local tipped sales' rates are read once,
// on the first sale that needs them.
class FilasNube {
 public:
  FilasNube(App& app, const AccesoHistorial& acceso) : app_(app), acceso_(acceso) {}
  nlohmann::json fila(const nlohmann::json& venta, bool conIdPos);

 private:
  double tasa(const nlohmann::json& venta);
  App& app_;
  const AccesoHistorial& acceso_;
  std::optional<TasasPropinas> propinas_;
};

// The body as a JSON array whose every element is an object, else nothing.
std::optional<nlohmann::json> arregloDeObjetos(const std::string& cuerpo);

}  // namespace tarvo::pos
