/*
 * Compares the ids of the branch's rows in the cloud with those of the accounts open in the local
 * database. The throttle comes first, then settings, company and token, local ids and the cloud's
 * list; a failure at one of these steps ends the run before a row is removed or posted. The
 * removal pass also gathers the cloud's ids, which the posting pass then needs.
 */
#include "waiter/cuentas_vivo/conciliacion.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/empresa.h"
#include "platform/http/cliente.h"
#include "waiter/cuentas_vivo/acceso_vivo.h"
#include "waiter/cuentas_vivo/espejo.h"
#include "waiter/cuentas_vivo/sentencias_vivo.h"
#include "waiter/cuentas_vivo/retiro.h"

namespace tarvo::waiter {

namespace {

using namespace std::chrono_literals;

constexpr auto kIntervalo = 15s;


// Whether this call runs, and whether a run had been recorded before it.
std::optional<bool> pasarFreno(App& app, bool forzar, RelojConciliacion::time_point ahora) {
  auto& u = app.estado<UltimaConciliacion>();
  std::lock_guard lk(u.m);
  const bool previa = u.en.has_value();
  if (!forzar && previa && ahora - *u.en < kIntervalo) return std::nullopt;
  // Recorded before the work starts, so a run that stops early counts too: after one at 0 s, a
  // non-forced call at 14 s is turned away and one at 15 s runs.
  u.en = ahora;
  return previa;
}

}  // namespace

void reconciliarCuentasAbiertasNube(App& app, bool forzar, RelojConciliacion::time_point ahora) {
  auto previa = pasarFreno(app, forzar, ahora);
  if (!previa) return;

  auto cfgLeida = GetConfig(app);
  if (!cfgLeida) return;
  const std::string sede = recortar(cfgLeida->sede_id);
  if (sede.empty()) return;
  const auto destino = nube::destinoNube(cfgLeida->supabase_url, cfgLeida->supabase_key);
  http::Cliente cliente(10s);
  auto e = nube::obtenerEmpresaYToken(app, cliente, destino, sede, recortar(cfgLeida->master_key));
  if (e.error || e.empresa_id.empty() || e.token.empty()) return;
  if (!destino.configurado()) return;

  auto db = app.db();
  if (!db) return;
  std::vector<std::string> locales;
  if (!db->consultar(kAbiertasRecientes, {}, [&](const bd::Fila& f) {
        if (std::string id = f.texto(0); !id.empty()) locales.push_back(std::move(id));
      }))
    return;

  std::string token = e.token;
  auto r = nube::enviarRenovando(
      cliente,
      [&](const std::string& t) {
        return http::Peticion{"GET",
                              destino.url + "/rest/v1/pos_cuentas_abiertas?sede_id=eq." + escaparValor(sede) +
                                  "&select=id",
                              nube::cabecerasNube(destino, t), {}};
      },
      token, nube::Renueva::En401y403, renovarVivo(app));
  if (!r || r->estado != 200) return;
  // With exceptions off, a malformed body gives a discarded value, which is no array and ends the
  // run below.
  auto filas = nlohmann::json::parse(r->cuerpo, nullptr, false);
  if (!filas.is_array()) return;

  const std::set<std::string> enLocal(locales.begin(), locales.end());
  std::set<std::string> enNube;
  for (const auto& f : filas) {
    if (!f.is_object()) continue;
    auto it = f.find("id");
    if (it == f.end() || !it->is_string()) continue;
    const std::string id = it->get<std::string>();
    enNube.insert(id);
    if (enLocal.count(id)) continue;
    // Stays empty when the order is not in this database or the query fails, and the cloud's row
    // is then left alone. An order still "abierto" but missing from the recent list keeps its row
    // as well.
    std::optional<std::string> estado;
    (void)db->consultarFila("SELECT IFNULL(estado, '') FROM Pedidos WHERE id = ?", {id},
                            [&](const bd::Fila& fila) { estado = fila.texto(0); });
    if (estado && *estado != "abierto") eliminarCuentaAbiertaEnVivo(app, id, "");
  }
  // With A and B open here and only B in the cloud, a later non-forced run posts A; a first or
  // forced run posts both.
  for (const auto& id : locales)
    if (!*previa || forzar || !enNube.count(id)) sincronizarCuentaAbiertaEnVivo(app, id);
}

}  // namespace tarvo::waiter
