// The categories of the station settings, filled once from the cloud while
// the terminal has never pulled its catalogue.
#include "core/app/app.h"
#include "core/nube/peticion.h"
#include "orders/estaciones/rutas.h"
#include "orders/pantallas/credenciales.h"
#include "platform/http/cliente.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/servicios_pos.h"

namespace tarvo::orders {

namespace {

constexpr std::string_view kCategorias =
    "SELECT id, nombre, IFNULL(estacion_id, ''), IFNULL(separa_comanda, 0) FROM Categorias ORDER BY nombre ASC";
constexpr std::string_view kAjustesRellenoCategorias =
    "SELECT IFNULL(empresa_id, ''), IFNULL(ultima_sync_down, '') FROM Configuracion_Local WHERE id = 1";
// On a known id only the name changes, so the station and the separate-ticket flag already stored
// on that category are kept.
constexpr std::string_view kGuardarCategoria =
    "INSERT INTO Categorias (id, nombre) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET nombre=excluded.nombre";

Resultado<std::vector<CategoriaEstacionDTO>> categoriasLocales(bd::Pool& db) {
  std::vector<CategoriaEstacionDTO> r;
  auto q = db.consultar(kCategorias, {}, [&](const bd::Fila& f) {
    if (f.esNulo(0) || f.esNulo(1)) return;  // unreadable: skipped
    r.push_back({f.texto(0), f.texto(1), f.texto(2), f.entero(3) == 1});
  });
  if (!q) return fallo(q.error());
  return r;
}

struct CategoriaNube {
  std::string id, nombre;
};

// The cloud's list whatever the status it came with; nothing when it cannot
// be read as a list of categories.
std::vector<CategoriaNube> traerDeNube(App& app) {
  // Needs an open database; GetCategoriasParaEstaciones checks for one before it calls here.
  auto db = app.db();
  std::string empresa, ultimaSyncDown;
  (void)db->consultarFila(kAjustesRellenoCategorias, {}, [&](const bd::Fila& f) {
    empresa = f.texto(0);
    ultimaSyncDown = f.texto(1);
  });
  if (!recortarEspacios(ultimaSyncDown).empty()) return {};  // a pull has run: truly none
  const CredencialesNube c = resolverCredencialesNube(app);
  // The company id is the request's filter, so without it, or without a configured destination,
  // nothing is asked.
  if (recortarEspacios(empresa).empty() || !c.destino.configurado()) return {};

  const std::string url = c.destino.url + "/rest/v1/categorias?empresa_id=eq." + nube::escaparConsulta(empresa) +
                          "&estado_activo=eq.true&select=id,nombre";
  http::Cliente cliente(kLimiteCategoriasNube);
  auto r = cliente.enviar(http::Peticion{"GET", url, nube::cabecerasNube(c.destino, c.bearer), {}});
  if (!r) return {};
  // Parsing with exceptions off turns a malformed body into a discarded value, which fails the
  // array test below like any other non-list.
  auto j = nlohmann::json::parse(r->cuerpo, nullptr, false);
  if (!j.is_array()) return {};
  std::vector<CategoriaNube> lista;
  for (const auto& e : j) {
    // An entry that is not an object, or whose id or name is neither text nor null, discards the
    // whole list. A missing or null field only stays empty, and the caller drops that entry before
    // storing.
    if (!e.is_object()) return {};
    CategoriaNube c;
    auto id = e.find("id");
    auto nombre = e.find("nombre");
    if (id != e.end() && !id->is_null()) {
      if (!id->is_string()) return {};
      c.id = id->get<std::string>();
    }
    if (nombre != e.end() && !nombre->is_null()) {
      if (!nombre->is_string()) return {};
      c.nombre = nombre->get<std::string>();
    }
    lista.push_back(std::move(c));
  }
  return lista;
}

}  // namespace

// Local rows win: the cloud is asked only when the local read succeeds and finds nothing. A cloud
// failure is not reported, and the caller then gets the empty local list.
Resultado<std::vector<CategoriaEstacionDTO>> GetCategoriasParaEstaciones(App& app) {
  auto db = app.db();
  if (!db) return std::vector<CategoriaEstacionDTO>{};
  auto lista = categoriasLocales(*db);
  // Covers two cases, a failed read passed on as an error and a list that already has categories.
  if (!lista || !lista->empty()) return lista;
  // Asked only, never told: the breaker belongs to the sync.
  if (!pos::serviciosPos(app).allowRequest()) return lista;

  auto deNube = traerDeNube(app);
  if (deNube.empty()) return lista;
  for (const auto& c : deNube)
    if (!recortarEspacios(c.id).empty() && !recortarEspacios(c.nombre).empty())
      (void)db->ejecutar(kGuardarCategoria, {c.id, c.nombre});
  // Read again rather than built from the cloud's entries, so the result has the table's name
  // order and its station columns. If this read fails, the answer is an empty list, not an error.
  return categoriasLocales(*db).value_or(std::vector<CategoriaEstacionDTO>{});
}

}  // namespace tarvo::orders
