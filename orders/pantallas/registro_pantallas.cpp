#include "orders/pantallas/registro_pantallas.h"

#include <chrono>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/peticion.h"
#include "core/texto/minusculas.h"
#include "orders/estaciones/estaciones.h"
#include "orders/pantallas/credenciales.h"
#include "orders/pantallas/nombres.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritura_json.h"
#include "platform/texto.h"

namespace tarvo::orders {

namespace {

constexpr std::chrono::seconds kLimiteRegistro{6};

// Ordered, so that every run sends the same arrays for the same routes.
constexpr std::string_view kCategoriasDePantalla =
    "SELECT id, nombre FROM Categorias WHERE estacion_id = ? ORDER BY nombre ASC, id ASC";

// The registration's own test: only active stations, and a printer text
// that names a screen with its colon. The dispatch and the settings tab
// ask differently, on purpose.
bool seRegistra(const EstacionImpresion& e) {
  if (!e.Activa) return false;
  if (e.TipoImpresora == "pantalla") return true;
  return minusculasUnicode(recortarEspacios(e.Impresora)).starts_with("pantalla:");
}

}  // namespace

void sincronizarPantallasConCategorias(App& app) {
  const CredencialesNube c = resolverCredencialesNube(app);
  if (!c.completas()) return;
  auto estaciones = GetEstacionesImpresion(app);
  if (!estaciones) return;
  auto db = app.db();
  if (!db) return;

  http::Cliente cliente(kLimiteRegistro);
  const auto cabeceras = nube::cabecerasNube(c.destino, c.destino.clave, true);
  auto enviar = [&](const char* funcion, const nlohmann::ordered_json& cuerpo) {
    // Statuses and failures alike are left for the next station change.
    (void)cliente.enviar(
        http::Peticion{"POST", c.destino.url + "/rest/v1/rpc/" + funcion, cabeceras, puente::escribirJson(cuerpo)});
  };

  for (const auto& e : *estaciones) {
    if (!seRegistra(e)) continue;
    const std::string pantalla = pantallaDeRegistro(e.Impresora, e.Nombre);
    if (pantalla.empty()) continue;
    enviar("registrar_pantalla_kds",
           {{"p_sede_id", c.sede}, {"p_nombre", pantalla}, {"p_tipo_estacion", tipoEstacionNube(e.Nombre)}});

    auto ids = nlohmann::ordered_json::array();
    auto nombres = nlohmann::ordered_json::array();
    auto r = db->consultar(kCategoriasDePantalla, {e.ID}, [&](const bd::Fila& f) {
      if (f.esNulo(0) || f.esNulo(1)) return;
      ids.push_back(f.texto(0));
      nombres.push_back(f.texto(1));
    });
    if (!r) ids = nombres = nlohmann::ordered_json::array();
    enviar("pos_sincronizar_categorias_pantalla_kds", {{"p_sede_id", c.sede},
                                                       {"p_nombre_pantalla", pantalla},
                                                       {"p_categorias_ids", ids},
                                                       {"p_categorias_nombres", nombres}});
  }
}

void lanzarRegistroPantallas(App& app) {
  // The App outlives its tasks: they are joined before it goes.
  app.tareas().lanzar("registro de pantallas KDS", [&app](const SenalParada& parada) {
    if (!parada.disparada()) sincronizarPantallasConCategorias(app);
  });
}

}  // namespace tarvo::orders
