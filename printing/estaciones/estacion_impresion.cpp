/*
 * Converts a print station to and from JSON. One template writes both JSON types, so their keys
 * and order of insertion cannot differ; reading goes member by member through a reader whose error
 * is checked once, after the last member.
 */
#include "printing/estaciones/estacion_impresion.h"

#include "platform/puente/lector_json.h"

namespace tarvo {

namespace {

template <class J>
void escribir(J& j, const EstacionImpresion& e) {
  j = J::object();
  j["id"] = e.ID;
  j["nombre"] = e.Nombre;
  j["impresora"] = e.Impresora;
  j["tipo_impresora"] = e.TipoImpresora;
  j["papel"] = e.Papel;
  j["tamano_fuente"] = e.TamanoFuente;
  j["copias"] = e.Copias;
  j["es_principal"] = e.EsPrincipal;
  j["activa"] = e.Activa;
  if (!e.CategoriasIDs.empty()) j["categorias_ids"] = e.CategoriasIDs;
}

}  // namespace

void to_json(nlohmann::json& j, const EstacionImpresion& e) { escribir(j, e); }
void to_json(nlohmann::ordered_json& j, const EstacionImpresion& e) { escribir(j, e); }

void from_json(const nlohmann::json& j, EstacionImpresion& e) {
  if (!j.is_object()) throw puente::DatoInvalido("la estación debe ser un objeto JSON");
  // Filled apart and moved into `e` at the end, so a throw leaves the caller's station as it was.
  // The five members with a non-empty default are reset; the others already start empty or false.
  EstacionImpresion r;
  // What the page leaves out is empty, not the reading defaults: the save
  // applies its own.
  r.TipoImpresora.clear();
  r.Papel.clear();
  r.TamanoFuente = 0;
  r.Copias = 0;
  r.Activa = false;
  puente::LectorJson l(j);
  l.texto("id", r.ID);
  l.texto("nombre", r.Nombre);
  l.texto("impresora", r.Impresora);
  l.texto("tipo_impresora", r.TipoImpresora);
  l.texto("papel", r.Papel);
  l.entero("tamano_fuente", r.TamanoFuente);
  l.entero("copias", r.Copias);
  l.logico("es_principal", r.EsPrincipal);
  l.logico("activa", r.Activa);
  l.textos("categorias_ids", r.CategoriasIDs);
  if (l.error()) throw puente::DatoInvalido("estación: " + l.error()->mensaje);
  e = std::move(r);
}

}  // namespace tarvo
