// A free-text search of the history: the cloud's matches (through its id
// search when the company is known), then the last 100 local sales that
// match and that the cloud did not already return.
#include <algorithm>
#include <chrono>
#include <set>

#include "core/app/app.h"
#include "core/nube/campos.h"
#include "core/nube/peticion.h"
#include "core/texto/minusculas.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritor_json.h"
#include "platform/registro.h"
#include "pos/base_datos_pos.h"
#include "pos/clientes/texto_busqueda.h"
#include "pos/historial/filtro_busqueda.h"
#include "pos/historial/historial.h"
#include "pos/historial/nube_historial.h"
#include "pos/historial/ventas_locales.h"

namespace tarvo::pos {

namespace {

// The two cloud requests run one after the other, each with its own client and limit, and the
// local sales are written only after them.
constexpr auto kLimiteRpcBusqueda = std::chrono::seconds(3);
constexpr auto kLimiteFacturasBusqueda = std::chrono::seconds(2);
// Used for the id search and the local read; the addresses below spell out their own limit=100, so
// change them together.
constexpr int kMaxBusqueda = 100;

// An id inside in.(...): always quoted, so no id can close the list or add
// a member, then escaped as a query value.
std::string miembroLista(const std::string& id) {
  // An id `a,b` becomes `"a,b"` and stays one member; a quote or backslash inside gets a backslash
  // first, so it cannot end the quoted text.
  std::string q = "\"";
  for (char c : id) {
    if (c == '"' || c == '\\') q.push_back('\\');
    q.push_back(c);
  }
  return nube::escaparConsulta(q + "\"");
}

// The search address, or "" when the cloud has nothing to look up.
std::string urlBusqueda(const AccesoHistorial& a, const std::string& f) {
  const std::string base = a.destino.url + "/rest/v1/ventas_facturas?select=" + kColumnasHistorial;
  // Without a company a single request does it all: the text filter goes in the address, limited
  // to this branch.
  if (a.empresa.empty())
    return base + "&sede_id=eq." + nube::escaparConsulta(a.sede) + "&or=" +
           nube::escaparConsulta(filtroBusquedaHistorial(f)) + "&order=fecha_venta.desc&limit=100";

  const nlohmann::json cuerpo = {{"p_empresa_id", a.empresa},
                                 {"p_sede_id", a.sede},
                                 {"p_busqueda", nube::recortar(f)},
                                 {"p_limit", kMaxBusqueda},
                                 {"p_offset", 0}};
  // With a company, building the address already costs a request: the cloud searches and returns
  // ids, and the address then asks for those invoices. A failure here gives "", so the search goes
  // on with local sales alone.
  http::Cliente cliente(kLimiteRpcBusqueda);
  auto r = cliente.enviar(http::Peticion{"POST", a.destino.url + "/rest/v1/rpc/buscar_historial_ventas_ids",
                                         nube::cabecerasNube(a.destino, a.token, true), cuerpo.dump()});
  if (!r) return {};
  if (r->estado != 200) {
    logf("[Historial] RPC buscar_historial_ventas_ids respondió {}", r->estado);
    return {};
  }
  std::string ids;
  if (auto filas = arregloDeObjetos(r->cuerpo)) {
    for (const auto& fila : *filas) {
      auto it = fila.find("id");
      if (it == fila.end() || it->is_null()) continue;
      const std::string id = nube::comoTexto(*it);
      if (id.empty()) continue;
      // The commas between members stay unescaped, as they separate the list; those inside an id
      // are escaped with it.
      if (!ids.empty()) ids.push_back(',');
      ids += miembroLista(id);
    }
  }
  // No matches: an empty address spares the second request.
  if (ids.empty()) return {};
  return base + "&empresa_id=eq." + nube::escaparConsulta(a.empresa) + "&id=in.(" + ids +
         ")&order=fecha_venta.desc&limit=100";
}

// Returns the cloud's rows and records their ids in `vistos`. A failed request gives an empty
// array instead of an error, so the till's own sales can still be shown.
nlohmann::json buscarEnNube(App& app, const AccesoHistorial& a, const std::string& f, std::set<std::string>& vistos) {
  nlohmann::json filas = nlohmann::json::array();
  const std::string url = urlBusqueda(a, f);
  if (url.empty()) return filas;
  http::Cliente cliente(kLimiteFacturasBusqueda);
  auto r = cliente.enviar(http::Peticion{"GET", url, nube::cabecerasNube(a.destino, a.token), {}});
  if (!r || r->estado != 200) return filas;
  auto ventas = arregloDeObjetos(r->cuerpo);
  if (!ventas) return filas;
  FilasNube conversor(app, a);
  for (const auto& v : *ventas) {
    // Both ids are kept because a local sale is compared by its own id, which may match either the
    // cloud's `id` or its `id_pos`.
    if (auto it = v.find("id"); it != v.end() && !it->is_null()) vistos.insert(nube::comoTexto(*it));
    if (auto it = v.find("id_pos"); it != v.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      vistos.insert(it->get<std::string>());
    filas.push_back(conversor.fila(v, true));
  }
  return filas;
}

bool contiene(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// This till's latest sales that match, but those the cloud already gave.
void escribirLocalesQueCoinciden(puente::EscritorJson& w, App& app, const AccesoHistorial& a,
                                 const std::string& consulta, const std::set<std::string>& vistos) {
  auto db = baseDatos(app);
  if (!db) return;
  // The limit applies to the read, before any matching: 100 sales are fetched and those that match
  // may be far fewer.
  auto ventas = leerVentasLocales(**db, "", "", kMaxBusqueda);
  if (!ventas) return;
  // Two forms of the query: names and notes are compared with accents folded, ids only in lower
  // case. Each side must go through the same folding as the text it is compared with.
  const std::string buscada = normalizarTextoBusqueda(consulta);
  const std::string buscadaMinusculas = minusculasUnicode(consulta);
  const ZonaEmpresa zona = loadEmpresaLocation(a.zona);
  std::string forma;
  for (const auto& v : *ventas) {
    if (vistos.count(v.id)) continue;
    bool coincide = false;
    for (const std::string* campo : {&v.nombre_eventual, &v.nota}) {
      normalizarTextoBusqueda(*campo, forma);
      if (contiene(forma, buscada)) coincide = true;
    }
    coincide = coincide || contiene(minusculasUnicode(v.id), buscadaMinusculas) ||
               (!v.cliente_cedula.empty() && contiene(v.cliente_cedula, consulta));
    if (coincide) escribirVentaLocal(w, v, zona, v.tasa_bcv, true);
  }
}

}  // namespace

Resultado<puente::TextoJson> BuscarHistorialVentas(App& app, const std::string& consultaDada) {
  const std::string consulta = recortar(consultaDada);
  // A blank search is the plain history, with no dates given.
  if (consulta.empty()) return ObtenerHistorialNube(app, "", "");
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error());
  const AccesoHistorial a = accesoHistorial(app, std::move(*cfg));

  // Filled by the cloud search and read by the local one, so the cloud must go first; otherwise a
  // sale held in both places would be listed twice.
  std::set<std::string> vistos;
  puente::TextoJson texto;
  puente::EscritorJson w(texto.texto);
  w.abrirLista();
  if (a.conSesion() && a.destino.configurado()) {
    std::string f = consulta;
    // Only the cloud's copy loses its asterisks; the local search looks for the text as typed.
    f.erase(std::remove(f.begin(), f.end(), '*'), f.end());
    for (const auto& fila : buscarEnNube(app, a, f, vistos)) w.valor(fila);
  }

  // Runs with or without a session, so offline the list holds just the till's own matches.
  escribirLocalesQueCoinciden(w, app, a, consulta, vistos);
  w.cerrarLista();
  return texto;
}

}  // namespace tarvo::pos
