/*
 * Gathers from the settings where and as whom the cloud is asked, and turns each sale it answers
 * into a history row. The access is built first and FilasNube keeps a reference to it, so it must
 * outlive the rows' builder. Bodies go through arregloDeObjetos before their elements reach fila,
 * which asks tasa for the rate. One FilasNube should serve a whole list, because the local rates
 * it loads are kept between rows.
 */
#include "pos/historial/nube_historial.h"

#include "core/nube/campos.h"
#include "core/nube/empresa.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/marcas_tiempo.h"

namespace tarvo::pos {

namespace {

// The type is tested first because get_ref throws on a value that is not a string.
bool textoNoVacio(const nlohmann::json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

}  // namespace

AccesoHistorial accesoHistorial(App& app, ConfigLocal cfg) {
  AccesoHistorial a;
  a.destino = nube::destinoNube(cfg.supabase_url, cfg.supabase_key);
  a.token = cfg.master_key;
  a.sede = nube::recortar(cfg.sede_id);
  a.empresa = nube::recortar(cfg.empresa_id);
  // The cached company is consulted only when the settings name none.
  if (a.empresa.empty()) a.empresa = nube::cacheEmpresa(app).leer();
  a.zona = nombreZonaOPredeterminada(cfg.zona_horaria);
  // Moved last, since the lines above still read from cfg.
  a.cfg = std::move(cfg);
  return a;
}

// An empty array is a valid answer and differs from nullopt: the history list then shows no sales
// and does not fall back to the local ones. One element that is not an object rejects the whole
// body.
std::optional<nlohmann::json> arregloDeObjetos(const std::string& cuerpo) {
  auto j = nlohmann::json::parse(cuerpo, nullptr, false);
  if (!j.is_array()) return std::nullopt;
  for (const auto& e : j)
    if (!e.is_object()) return std::nullopt;
  return j;
}

// Tries the sale's payments, then the local tipped orders, then the settings. Payments with rates
// 1 and 36.5 give 36.5, the first above 1; if no source has one above 1, the result is 1.
double FilasNube::tasa(const nlohmann::json& venta) {
  const auto& pagos = nube::campo(venta, "ventas_pagos");
  if (pagos.is_array())
    for (const auto& p : pagos)
      if (p.is_object() && nube::campoNumero(p, "tasa_cambio") > 1) return p["tasa_cambio"].get<double>();
  if (!propinas_) propinas_ = cargarTasasYIDsLocalesPropinas(app_);
  // The local order may be known by either id, and "id" is tried first. A match needs no further
  // check, as the table holds only rates above 1.
  for (const char* clave : {"id", "id_pos"}) {
    const auto& id = nube::campo(venta, clave);
    if (id.is_null()) continue;
    auto it = propinas_->tasas.find(nube::comoTexto(id));
    if (it != propinas_->tasas.end()) return it->second;
  }
  const double efectiva = acceso_.tasaEfectiva();
  return efectiva > 1 ? efectiva : 1;
}

nlohmann::json FilasNube::fila(const nlohmann::json& venta, bool conIdPos) {
  const auto& cliente = nube::campo(venta, "cliente_nombre");
  const auto& orden = nube::campo(venta, "numero_orden");
  // An empty client name counts as missing and gives way to the order number, then to the fixed
  // text. The result fills both name fields of the row.
  const std::string nombre = textoNoVacio(cliente) ? cliente.get<std::string>()
                             : textoNoVacio(orden) ? orden.get<std::string>()
                                                   : "Venta Rápida";
  const auto& documento = nube::campo(venta, "numero_documento");
  const auto& fecha = nube::campo(venta, "fecha_venta");
  const auto& mesero = nube::campo(venta, "mesero_nombre");
  const auto& cajero = nube::campo(venta, "cajero_nombre");
  nlohmann::json metodos = nlohmann::json::array();
  if (const auto& pagos = nube::campo(venta, "ventas_pagos"); pagos.is_array())
    for (const auto& p : pagos)
      if (p.is_object() && nube::campo(p, "tipo_pago").is_string()) metodos.push_back(p["tipo_pago"]);

  nlohmann::json j = {
      {"id", nube::campo(venta, "id")},
      {"numero_documento", documento.is_string() ? documento : nlohmann::json("")},
      {"fecha_creacion", normalizarTimestampEmpresa(fecha.is_string() ? fecha.get<std::string>() : "", acceso_.zona)},
      {"nombre_eventual", nombre},
      {"cliente_nombre", nombre},
      {"numero_orden", orden},
      {"mesero_nombre", mesero.is_string() ? mesero : nlohmann::json("")},
      {"cajero_nombre", textoNoVacio(cajero) ? cajero : nlohmann::json("Cajero")},
      {"total", nube::campo(venta, "total")},
      {"descuento", nube::campoNumero(venta, "descuento")},
      {"propina", nube::campoNumero(venta, "propina")},
      {"tasa_bcv", tasa(venta)},
      {"metodos_pago", std::move(metodos)},
      {"estado_activo", nube::campo(venta, "estado_activo")},
  };
  if (conIdPos) j["id_pos"] = nube::campo(venta, "id_pos");
  return j;
}

}  // namespace tarvo::pos
