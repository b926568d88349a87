/*
 * Prepares one inward pull: under the process-wide lock it obtains a session token and the company
 * id, then hands both to `sincronizarConToken`, which reads and writes the data. Both public entry
 * points pass through `sincronizarDesdeNubeInterno` and differ only in `completa`. Missing
 * credentials, an unreachable cloud or an unknown company end the run early with a text instead of
 * an error.
 */
#include "sync/bajada/conductor.h"

#include <optional>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/nube/destino.h"
#include "core/nube/lectura.h"
#include "core/nube/sesion.h"
#include "core/servicios/servicios.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"
#include "sync/bajada/bajada.h"
#include "sync/bajada/registros.h"

namespace tarvo::sync::bajada {

namespace {

// A row already sent stays sent: a debt payment carries `proximo_intento`
// after its own immediate send, and posting it again would pay twice.
constexpr const char* kReencolar =
    "UPDATE Sync_Outbox SET estado = 'pendiente', intentos = 0, proximo_intento = NULL "
    "WHERE (estado = 'fallido' OR proximo_intento IS NOT NULL) AND estado <> 'enviado'";

constexpr const char* kSinCredenciales = "No hay Credenciales configuradas";
constexpr const char* kSinNube = "Nube no disponible temporalmente. Tarvo POS opera en modo anti-caídas.";
constexpr const char* kSinPerfil = "Perfil no encontrado o sin permisos en la nube";
constexpr const char* kRutaPerfil = "/rest/v1/perfiles?limit=1&select=id,empresa_id";

// The session's company as the cloud tells it; empty when it does not say.
// Nothing when the read itself failed and nothing is configured.
std::optional<std::string> resolverEmpresa(App& app, http::Cliente& cliente, std::string& token,
                                           const std::string& configurada) {
  const std::string url = nube::destinoDe(app).url + kRutaPerfil;
  auto r = nube::getSupabase(app, cliente, url, token);
  if (!r) {
    if (configurada.empty()) {
      logf("[SyncInward] Nube no disponible temporalmente ({}). Tarvo POS continúa operando en modo local.",
           r.error().mensaje);
      return std::nullopt;
    }
    // A failed read is no obstacle when a company is configured: the pull goes on with that one.
    return configurada;
  }
  auto perfiles = bajada::decodificarPerfilesRespuesta(*r);
  // An unreadable answer, an empty list and a blank company id all fall through to the configured
  // value, which may itself be empty; the caller then answers `kSinPerfil`.
  if (perfiles && !perfiles->empty() && !perfiles->front().empresa_id.empty()) return perfiles->front().empresa_id;
  return configurada;
}

}  // namespace

EstadoEntrada& estadoEntrada(App& app) { return app.estado<EstadoEntrada>(); }

Resultado<std::string> sincronizarDesdeNubeInterno(App& app, bool completa) {
  // Held until the whole pull returns, network reads included. The mutex is not recursive, so
  // nothing called from here may start another pull on the same thread.
  std::lock_guard lk(estadoEntrada(app).bloqueo);

  if (completa) {
    // The result is dropped: a failure to requeue does not stop the pull.
    if (auto db = app.db()) (void)db->ejecutar(kReencolar);
  }
  if (auto tasa = servicios(app).SincronizarTasaBCV) tasa(app);

  auto cfg = GetConfig(app);
  std::string token = cfg ? cfg->master_key : std::string();
  if (token.empty()) {
    auto renovado = nube::RenovarSesionSupabase(app);
    if (!renovado || renovado->empty()) return std::string(kSinCredenciales);
    token = std::move(*renovado);
  }

  http::Cliente cliente{std::chrono::seconds(8)};

  const std::string configurada = cfg ? nube::recortar(cfg->empresa_id) : std::string();
  std::string empresa = configurada;
  // With "e1" configured, an ordinary pull uses it without a request; a complete one asks, and an
  // answer of "e2" replaces it for this run.
  if (empresa.empty() || completa) {
    auto e = resolverEmpresa(app, cliente, token, configurada);
    if (!e) return std::string(kSinNube);
    empresa = std::move(*e);
  }
  if (empresa.empty()) return std::string(kSinPerfil);

  return sincronizarConToken(app, cliente, empresa, cfg ? cfg->sede_id : std::string(), token, completa);
}

Resultado<std::string> SincronizarDesdeNube(App& app) { return sincronizarDesdeNubeInterno(app, false); }

Resultado<std::string> SincronizarDesdeNubeCompleto(App& app) { return sincronizarDesdeNubeInterno(app, true); }

}  // namespace tarvo::sync::bajada
