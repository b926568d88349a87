#include "waiter/recepcion/acuse.h"

#include <chrono>
#include <mutex>

#include "core/app/app.h"
#include "core/texto/limites.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/http/cliente.h"
#include "waiter/enlace/codigo.h"

namespace tarvo::waiter {

namespace {

using namespace std::chrono_literals;

struct ColumnaManejado {
  std::once_flag hecha;
};

constexpr std::string_view kMarcarManejado =
    "UPDATE Comandas_Externas SET manejado_en = datetime('now') WHERE id = ? AND IFNULL(manejado_en, '') = ''";
constexpr std::string_view kMarcarRecibido = "UPDATE Comandas_Externas SET estado = 'recibido' WHERE id = ?";
constexpr std::string_view kDestinoAcuse =
    "SELECT IFNULL(supabase_url, ''), IFNULL(supabase_key, '') FROM Configuracion_Local WHERE id = 1";
constexpr std::string_view kCondicionAlertas = "FROM Comandas_Externas WHERE tipo = 'alerta_pago' AND estado = 'pendiente'";
// A request the waiter marked paid at the table.
#define TARVO_PAGADA_EN_MESA "instr(IFNULL(comentario_general, ''), '[PAGADO EN MESA]') > 0"

}  // namespace

void asegurarColumnaManejado(App& app) {
  std::call_once(app.estado<ColumnaManejado>().hecha, [&app] {
    auto db = app.db();
    if (!db) return;
    bool hay = false;
    (void)db->consultar("SELECT name FROM pragma_table_info('Comandas_Externas')", {},
                        [&](const bd::Fila& f) { hay = hay || f.texto(0) == "manejado_en"; });
    if (!hay) (void)db->ejecutar("ALTER TABLE Comandas_Externas ADD COLUMN manejado_en TEXT DEFAULT ''");
  });
}

void anotarComandaManejada(bd::Enlace& e, const std::string& id) { (void)e.ejecutar(kMarcarManejado, {id}); }

void marcarComandaRecibida(App& app, const std::string& id) {
  asegurarColumnaManejado(app);
  if (auto db = app.db()) (void)db->ejecutar(kMarcarManejado, {id});
  acusarComandaEnNube(app, id);
}

void acusarComandaEnNube(App& app, const std::string& id) {
  auto db = app.db();
  // Two columns tell whether there is a cloud at all: the handler's own
  // commit has just made any kept copy of the settings stale.
  std::string url, clave;
  const bool leido = db && db->consultarFila(kDestinoAcuse, {}, [&](const bd::Fila& f) {
                             url = f.texto(0);
                             clave = f.texto(1);
                           }).value_or(false);
  const std::string codigo = ObtenerCodigoTerminal(app).value_or("");
  if (leido && !nube::destinoNube(url, clave).configurado()) return;
  const ConfigLocal cfg = GetConfig(app).value_or(ConfigLocal{});
  const auto d = nube::destinoNube(cfg.supabase_url, cfg.supabase_key);
  if (!d.configurado()) return;
  const std::string sesion = recortar(cfg.master_key);
  const std::string bearer = sesion.empty() ? d.clave : sesion;
  http::Cliente cliente(8s);
  nlohmann::ordered_json p;
  p["p_comanda_id"] = id;
  p["p_sede_id"] = cfg.sede_id;
  p["p_terminal_code"] = codigo;
  auto r = cliente.enviar(http::Peticion{"POST", d.url + "/rest/v1/rpc/pos_marcar_comanda_recibida",
                                         nube::cabecerasNube(d, bearer, true), p.dump()});
  if (!r || r->estado != 200) {
    nlohmann::ordered_json cuerpo;
    cuerpo["estado"] = "recibido";
    cuerpo["processed_at"] = ahoraEmpresaRFC3339(app);
    r = cliente.enviar(http::Peticion{"PATCH", d.url + "/rest/v1/comandas_mesero?id=eq." + nube::escaparConsulta(id),
                                      nube::cabecerasNube(d, bearer, true, "return=minimal"), cuerpo.dump()});
    if (!r) return;
  }
  if (db) (void)db->ejecutar(kMarcarRecibido, {id});
}

void emitirAlertaPago(App& app, const std::string& mesa, const std::string& mesero, const std::string& cliente,
                      const std::string& metodo, const std::string& id, bool pagada) {
  app.emitir("alerta_pago", nlohmann::json{{"id", id},
                                           {"mesa", mesa},
                                           {"mesero", mesero},
                                           {"cliente", cliente},
                                           {"metodo_pago_sugerido", metodo},
                                           {"pagada_en_mesa", pagada}});
}

Resultado<std::vector<AlertaPago>> ObtenerAlertasPago(App& app) {
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  std::vector<AlertaPago> v;
  auto r = db->consultar(std::string("SELECT IFNULL(id, ''), IFNULL(mesa_identificador, ''), IFNULL(mesero_nombre, ''), "
                                     "IFNULL(cliente_nombre, ''), IFNULL(metodo_pago_sugerido, ''), "
                                     "IFNULL(recibido_en, ''), " TARVO_PAGADA_EN_MESA " ") +
                             std::string(kCondicionAlertas) + " ORDER BY recibido_en DESC LIMIT 20",
                         {}, [&](const bd::Fila& f) {
                           v.push_back({f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.texto(5),
                                        f.logico(6)});
                         });
  if (!r) return fallo(r.error());
  return v;
}

Resultado<void> DismissAlertaPago(App& app, std::string id) {
  if (recortar(id).empty()) return fallo("falta el id de la alerta", TipoError::Validacion);
  if (auto v = validarId("id de la alerta", id); !v) return fallo(v.error());
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  if (auto r = db->ejecutar(kMarcarRecibido, {id}); !r) return fallo(r.error());
  return {};
}

Resultado<int64_t> GetAlertasPagoCount(App& app) {
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  int64_t n = 0;
  auto r = db->consultarFila("SELECT COUNT(*) " + std::string(kCondicionAlertas), {},
                             [&](const bd::Fila& f) { n = f.entero(0); });
  if (!r) return fallo(r.error());
  return n;
}

}  // namespace tarvo::waiter
