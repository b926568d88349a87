#include "sync/bajada/bajada.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/app/app.h"
#include "core/base_datos/migraciones.h"
#include "core/nube/destino.h"
#include "core/nube/sesion.h"
#include "platform/memoria.h"
#include "platform/registro.h"
#include "sync/bajada/catalogo.h"
#include "sync/bajada/empresa_metodos.h"
#include "sync/bajada/marca.h"
#include "sync/bajada/servicios_bajada.h"

namespace tarvo::sync::bajada {

namespace {

constexpr const char* kLeerInicio =
    "SELECT IFNULL(ultima_sync_down, ''), IFNULL(sede_id, '') FROM Configuracion_Local WHERE id = 1";
// Row 1 is written only while its branch is the one the pull began with: a
// settings save or an unlinking made meanwhile wins.
constexpr const char* kGuardarEmpresa =
    "UPDATE Configuracion_Local SET empresa_id = ? WHERE id = 1 AND IFNULL(sede_id, '') = ?";
constexpr const char* kGuardarMarca =
    "UPDATE Configuracion_Local SET sede_id = ?, ultima_sync_down = ? WHERE id = 1 AND IFNULL(sede_id, '') = ?";
constexpr const char* kGuardarSede =
    "UPDATE Configuracion_Local SET sede_id = ? WHERE id = 1 AND IFNULL(sede_id, '') = ?";

// The reads the watermark limits to what changed since it: when one of
// them failed or did not decode, moving the mark would lose that change
// for good, so it stays and the next pull asks again.
std::string lecturasConMarcaFallidas(const LecturasBajada& l) {
  std::string r;
  if (!l.productos) r = "productos";
  if (!l.clientes) r += r.empty() ? "clientes" : ", clientes";
  return r;
}

// A complete pull writes tens of MB in one transaction. With SQLite's
// default cache (2 MB) the pager spills dirty pages into the WAL long before
// the commit and writes the same pages again each time they change (over a
// million writes for a large company); a larger cache for this transaction
// only writes each page once, at the commit. The connection's own size is
// put back afterwards, which frees the extra pages.
constexpr const char* kCacheTransaccion = "PRAGMA cache_size = -65536";

class CacheAmplia {
 public:
  explicit CacheAmplia(bd::Enlace& tx) : tx_(tx) {
    (void)tx_.consultarFila("PRAGMA cache_size", {}, [&](const bd::Fila& f) { previo_ = f.entero(0); });
    if (previo_) (void)tx_.ejecutar(kCacheTransaccion);
  }
  ~CacheAmplia() {
    if (previo_) (void)tx_.ejecutar(fmt::format("PRAGMA cache_size = {}", *previo_));
  }
  CacheAmplia(const CacheAmplia&) = delete;
  CacheAmplia& operator=(const CacheAmplia&) = delete;

 private:
  bd::Enlace& tx_;
  std::optional<int64_t> previo_;
};

constexpr const char* kSinNubeCatalogo =
    "Nube no disponible temporalmente. Tarvo POS continúa operando con su catálogo local anti-caídas.";

}  // namespace

CosturaBajada& costuraBajada(App& app) { return app.estado<CosturaBajada>(); }

ConteosBajada escribirBajada(bd::Enlace& tx, const LecturasBajada& l, const std::vector<PinCalculado>& pines,
                             const std::string& empresaId, const std::string& sedeInicial, const std::string& sedeId,
                             bool completa) {
  ConteosBajada c;
  CacheAmplia cache(tx);
  (void)tx.ejecutar(kGuardarEmpresa, {empresaId, sedeInicial});
  escribirListasYPrecios(tx, l);
  escribirModoCierre(tx, l.sedes);
  c.metodos = escribirEmpresaYMetodos(tx, l.empresas);
  escribirCuentas(tx, l.cuentas);
  c.categorias = escribirCategorias(tx, l.categorias);
  c.productos = escribirProductos(tx, l, sedeId, completa);
  c.clientes = escribirClientes(tx, l.clientes);
  c.usuarios = escribirUsuarios(tx, l.perfiles, pines);
  return c;
}

namespace {

Resultado<std::string> bajar(App& app, http::Cliente& cliente, const std::string& empresaId, const std::string& sedeId,
                             std::string& token, bool completa) {
  const std::string inicio = marcaUTC(std::chrono::system_clock::now());
  auto db = app.db();
  if (!db) return fallo("Error iniciando transacción local: base de datos no abierta", TipoError::Cerrado);

  std::string guardada, sedeInicial;
  (void)db->consultarFila(kLeerInicio, {}, [&](const bd::Fila& f) {
    guardada = f.texto(0);
    sedeInicial = f.texto(1);
  });
  const std::string marca = completa ? std::string() : formatearUltimaSync(guardada);
  const bool completo = marca.empty();

  const nube::DestinoNube destino = nube::destinoDe(app);
  const nube::LecturaNube acceso{destino.clave, [&app] { return nube::RenovarSesionSupabase(app); }};
  auto lecturas = leerBajada(cliente, token, acceso, PlanBajada{destino.url, empresaId, sedeId, marca});
  if (!lecturas) {
    logf("[SyncInward] Nube no disponible temporalmente ({}). Catálogo local SQLite permanece 100% operativo.",
         lecturas.error().mensaje);
    return std::string(kSinNubeCatalogo);
  }

  const std::vector<PinCalculado> pines = lecturas->perfiles ? calcularPines(*lecturas->perfiles, &memoPines(app))
                                                             : std::vector<PinCalculado>{};

  CosturaBajada& costura = costuraBajada(app);
  auto tx = costura.comenzar(*db);
  if (!tx) return fallo(tx.error().envolver("Error iniciando transacción local"));
  const ConteosBajada c = escribirBajada(*tx, *lecturas, pines, empresaId, sedeInicial, sedeId, completo);
  if (auto r = costura.confirmar(*tx); !r) {
    (void)tx->revertir();
    return fallo(r.error().envolver("Error guardando catálogo en SQLite"));
  }

  if (c.productos > 0 || completo) {
    if (auto p = db->prestar()) bd::repararNombresDetallesPedido(*p);
  }
  ServiciosBajada& s = serviciosBajada(app);
  const VentasNubeAplicadas ventas = s.reflejarVentasNube(app, cliente, token, empresaId, sedeId, marca);
  if (completo) {
    (void)s.sincronizarDeudasNubeSede(app, sedeId, token);
    (void)s.sincronizarCierresNubeSede(app, sedeId, token);
  }
  std::string fallidas = lecturasConMarcaFallidas(*lecturas);
  if (!ventas.leidas) fallidas += fallidas.empty() ? "ventas" : ", ventas";
  if (fallidas.empty())
    (void)db->ejecutar(kGuardarMarca, {sedeId, inicio, sedeInicial});
  else
    (void)db->ejecutar(kGuardarSede, {sedeId, sedeInicial});

  std::string resumen =
      fmt::format("{} productos, {} categorias, {} clientes, {} metodos, {} usuarios, {} anuladas, {} modificadas "
                  "sincronizados ({})",
                  c.productos, c.categorias, c.clientes, c.metodos, c.usuarios, ventas.anuladas, ventas.modificadas,
                  completo ? "completo" : "incremental");
  if (!fallidas.empty())
    resumen += fmt::format("; falló la lectura de {}: la próxima sincronización la repite", fallidas);
  logf("[Sync REST] Completado exitosamente: {}", resumen);
  app.emitir("datos_sincronizados", resumen);
  return resumen;
}

}  // namespace

Resultado<std::string> sincronizarConToken(App& app, http::Cliente& cliente, const std::string& empresaId,
                                           const std::string& sedeId, std::string& token, bool completa) {
  auto r = bajar(app, cliente, empresaId, sedeId, token, completa);
  // The answers read and decoded are freed by now: tens of MB on a large company.
  memoria::devolverLibre();
  return r;
}

}  // namespace tarvo::sync::bajada
