#include "sync/salida/reconciliacion.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/nube/destino.h"
#include "core/nube/sesion.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "platform/aleatorio.h"
#include "platform/registro.h"
#include "pos/cola_nube.h"
#include "pos/servicios_pos.h"
#include "sync/salida/cola.h"
#include "sync/salida/ids_nube.h"
#include "sync/salida/interruptor.h"
#include "sync/salida/ventas_locales.h"

namespace tarvo::sync::salida {

namespace {

constexpr const char* kCuentasRecientes =
    "SELECT id FROM Pedidos WHERE estado = 'abierto' AND (fecha_creacion IS NULL OR fecha_creacion = '' "
    "OR datetime(fecha_creacion) >= datetime(?, '-24 hours')) ORDER BY id";
constexpr const char* kAbiertos = "SELECT id FROM Pedidos WHERE estado = 'abierto' ORDER BY id";
constexpr const char* kCerrarAbierto =
    "UPDATE Pedidos SET estado = 'cobrado', estado_mesa = 'PAGADA_EN_MESA', "
    "fecha_cierre = CASE WHEN IFNULL(fecha_cierre, '') = '' THEN ? ELSE fecha_cierre END "
    "WHERE id = ? AND estado = 'abierto'";
constexpr const char* kBorrarFila = "DELETE FROM Sync_Outbox WHERE id = ?";
constexpr const char* kRevivir =
    "UPDATE Sync_Outbox SET estado = 'pendiente', intentos = 0, proximo_intento = NULL WHERE id = ?";
constexpr const char* kCobrarEnMesa =
    "UPDATE Pedidos SET estado = 'cobrado', "
    "fecha_cierre = CASE WHEN IFNULL(fecha_cierre, '') = '' THEN ? ELSE fecha_cierre END WHERE id = ?";
constexpr const char* kBorrarRemociones = "DELETE FROM Sync_Outbox WHERE entidad = ? AND operacion = 'DELETE'";
// Read inside the rebuild's own transaction (BEGIN IMMEDIATE): a void either
// committed first, and the sale is left alone, or comes after the rebuilt
// row, and the worker sends it after the sale.
constexpr const char* kSinAnular =
    "SELECT 1 FROM Pedidos p WHERE p.id = ? AND p.estado <> 'anulado' AND NOT EXISTS (SELECT 1 FROM Sync_Outbox o "
    "WHERE o.entidad IN ('anular_venta_rpc', 'anulacion_pos') AND instr(o.payload_json, ?) > 0)";
constexpr const char* kContarVentas = "SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'ventas_facturas'";

constexpr const char* kSinNube =
    "Sin conexión estable con la nube; las ventas locales están resguardadas y se sincronizarán automáticamente.";

std::vector<std::string> idsDe(bd::Enlace& c, const char* sql, std::initializer_list<bd::Valor> args) {
  std::vector<std::string> r;
  (void)c.consultar(sql, args, [&](const bd::Fila& f) { r.push_back(f.texto(0)); });
  return r;
}

// The live copy of each account opened in the last 24 hours, each as a task
// of its own that nobody waits for.
void copiasEnVivo(App& app, bd::Enlace& c, const std::string& ahoraUtc) {
  for (const std::string& id : idsDe(c, kCuentasRecientes, {ahoraUtc}))
    (void)app.tareas().lanzar("copia en vivo de cuenta", [&app, id](const SenalParada&) {
      auto f = pos::serviciosPos(app).sincronizarCuentaAbiertaEnVivo;
      if (f) f(app, id);
    });
}

std::string fechaVentaRehecha(App& app, const PedidoLocal& p, const std::string& zona) {
  for (const std::string* t : {&p.fechaCierre, &p.fechaCreacion})
    if (!recortar(*t).empty()) return normalizarTimestampEmpresa(*t, zona);
  return ahoraEmpresaRFC3339(app);
}

std::string avisoFinal(int g, int64_t h) {
  if (g > 0 && h == 0) return fmt::format("{} ventas sincronizadas exitosamente con Tarvo Web", g);
  if (g > 0) return fmt::format("{} ventas subidas. Quedan {} ventas en cola por procesar", g, h);
  if (h > 0) return fmt::format("Hay {} ventas pendientes en cola local", h);
  return "Todas las ventas locales están al día con Tarvo Web";
}

class Reconciliacion {
 public:
  Reconciliacion(App& app, bd::Pool& db, std::string sede, std::string zona)
      : app_(app), db_(db), sede_(std::move(sede)), zona_(std::move(zona)) {}

  // Open orders the cloud already holds as sales were paid at the table.
  void cerrarCobradasEnNube(const std::set<std::string>& nube) {
    const std::string ahora = ahoraEmpresaRFC3339(app_);
    auto c = db_.prestar();
    if (!c) return;
    for (const std::string& id : idsDe(*c, kAbiertos, {}))
      if (nube.contains(id)) (void)c->ejecutar(kCerrarAbierto, {ahora, id});
  }

  // Read before the cloud's list: a row sent after this read is either
  // listed by the cloud or is found here and revived (a no-op once gone),
  // never missing from both, which would rebuild a refund as a sale.
  void leerCola() {
    if (auto c = db_.prestar()) cola_ = ventasEnCola(*c);
  }

  Resultado<void> revisar(const std::set<std::string>& nube, int limite) {
    auto c = db_.prestar();
    if (!c) return fallo(c.error().envolver("error leyendo pedidos locales"));
    auto pedidos = pedidosCandidatos(*c, limite);
    if (!pedidos) return fallo(pedidos.error().envolver("error leyendo pedidos locales"));
    for (const PedidoLocal& p : *pedidos) {
      if (app_.tareas().senal().disparada()) break;
      if (nube.contains(p.id)) {
        for (const VentaEnCola* v : suyas(p.id)) (void)c->ejecutar(kBorrarFila, {v->id});
        continue;
      }
      if (p.usuarioID == "sistema") continue;
      volverAEncolar(p);
    }
    return {};
  }

 private:
  std::vector<const VentaEnCola*> suyas(const std::string& pedido) const {
    std::vector<const VentaEnCola*> r;
    for (const VentaEnCola& v : cola_)
      if (nombraPedido(v.payload, pedido)) r.push_back(&v);
    return r;
  }

  // The till's own queued document is worth more than a rebuilt one (a
  // refund keeps its type and number, lines their discounts): the newest
  // sound one starts over, unless the cloud refused it for good. The queue is
  // read again inside the transaction: a sale finished after the first read
  // has its own document by now, and one the worker sent since is gone.
  void volverAEncolar(const PedidoLocal& p) {
    const bool teniaPropia = std::ranges::any_of(suyas(p.id), [&](const VentaEnCola* v) {
      return esDocumentoDe(v->payload, p.id);
    });
    // The queue entry is replaced whole or not at all.
    auto tx = db_.transaccion();
    if (!tx) return;
    auto vigente = tx->consultarFila(kSinAnular, {p.id, nlohmann::json(p.id).dump()}, [](const bd::Fila&) {});
    if (!vigente || !*vigente) return;
    const std::vector<VentaEnCola> filas = ventasEnColaDe(*tx, p.id);
    const VentaEnCola* propia = nullptr;
    for (const VentaEnCola& v : filas)
      if (esDocumentoDe(v.payload, p.id) && (!propia || v.creadoEn >= propia->creadoEn)) propia = &v;
    // Sent while the cloud was asked: it is there now, or its answer will say.
    if (!propia && teniaPropia) return;
    const bool revivir = propia && propia->estado != kCuarentena;
    const std::string fecha = fechaVentaRehecha(app_, p, zona_);
    for (const VentaEnCola& v : filas)
      if (!revivir || &v != propia) (void)tx->ejecutar(kBorrarFila, {v.id});
    bool encolada = false;
    if (revivir) {
      auto r = tx->ejecutar(kRevivir, {propia->id});
      encolada = r && *r > 0;
    } else {
      const auto doc = documentoRehecho(p, lineasDe(*tx, p.id), pagosDe(*tx, p.id),
                                        std::max(p.saldoPendiente, adeudadoDe(*tx, p.id)), fecha, sede_, &nuevoUUID);
      encolada = pos::encolarEnNube(*tx, "ventas_facturas", "UPSERT", doc).has_value();
    }
    if (encolada && p.estadoMesa == kPagadaEnMesa) {
      const std::string entidad = pos::entidadCuentaAbierta(p.id);
      (void)tx->ejecutar(kCobrarEnMesa, {fecha, p.id});
      (void)tx->ejecutar(kBorrarRemociones, {entidad});
      (void)pos::encolarEnNube(*tx, entidad, "DELETE", nlohmann::json::object());
    }
    (void)tx->confirmar();
  }

  App& app_;
  bd::Pool& db_;
  std::string sede_;
  std::string zona_;
  std::vector<VentaEnCola> cola_;
};

}  // namespace

ResultadoReconciliacion reconciliarVentas(App& app, AjustesReconciliacion a) {
  auto db = app.db();
  if (!db) return {{}, Error{"base de datos local no disponible", TipoError::BaseDatos}};
  auto cfg = GetConfig(app);
  if (!cfg || recortar(cfg->sede_id).empty()) return {{}, Error{"configuración de sede no disponible"}};
  const std::string sede = recortar(cfg->sede_id);

  auto& interruptor = cloudCircuitBreaker(app);
  if (auto [permitido, resta] = interruptor.allowRequest(); !permitido)
    return {fmt::format("Sincronización en enfriamiento preventivo ({})", textoDuracion(resta)), std::nullopt};

  http::Cliente cliente(a.timeoutCliente);
  const nube::DestinoNube destino = nube::destinoNube(cfg->supabase_url, cfg->supabase_key);
  if (!a.renovar) a.renovar = [](App& ap) { return nube::RenovarSesionSupabase(ap); };
  std::string token = nube::recortar(GetMasterKey(app));
  if (token.empty())
    if (auto t = a.renovar(app); t && !t->empty()) token = *t;
  if (token.empty()) token = destino.clave;

  if (auto c = db->prestar()) copiasEnVivo(app, *c, textoUtc(a.reloj()));

  Reconciliacion r(app, *db, sede, nombreZonaOPredeterminada(cfg->zona_horaria));
  r.leerCola();
  auto enNube = idsVentasNube(cliente, destino, sede, token, [&] { return a.renovar(app); });
  if (!enNube) {
    (void)interruptor.recordTransientFailure();
    logf("[SyncWorker] No se pudo verificar estado en la nube; posponiendo reconciliación histórica para evitar "
         "duplicados.");
    return {kSinNube, std::nullopt};
  }
  interruptor.recordSuccess();

  r.cerrarCobradasEnNube(*enNube);
  if (auto rev = r.revisar(*enNube, a.limiteCandidatos); !rev) return {{}, rev.error()};

  if (!a.inmediato.renovar) a.inmediato.renovar = a.renovar;
  const ResultadoInmediato vaciado =
      procesarOutboxInmediato(app, cliente, destino.url, destino.clave, token, a.inmediato);
  int64_t quedan = 0;
  (void)db->consultarFila(kContarVentas, {}, [&](const bd::Fila& f) { quedan = f.entero(0); });
  return {avisoFinal(vaciado.enviadas, quedan), vaciado.error};
}

Resultado<std::string> SincronizarVentasPendientes(App& app) {
  ResultadoReconciliacion r = reconciliarVentas(app);
  if (!r.error) return r.aviso;
  if (r.aviso.empty()) return fallo(*r.error);
  return fallo(r.error->envolver(r.aviso));
}

}  // namespace tarvo::sync::salida
