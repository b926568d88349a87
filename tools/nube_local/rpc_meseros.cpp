/*
 * Lists a branch's waiter requests for a till and marks them as received. The two calls meet only
 * in the `estado` column: listing changes nothing, so a request comes back on each poll until the
 * second call takes it out of "pendiente".
 */
#include "tools/nube_local/rpc_meseros.h"
#include "tools/nube_local/campo_texto.h"

#include <algorithm>
#include <ctime>

namespace tarvo::nube_local {

namespace {

}  // namespace

void registrarRpcMeseros(NubeLocal& nube) {
  nube.registrarRpc("pos_obtener_comandas_pendientes", [&nube](const Json& p, const Solicitud&) {
    const std::string sede = campoTexto(p, "p_sede_id");
    const std::string codigo = campoTexto(p, "p_terminal_code");
    // A call without a code stays invalid even if the branch's row has none either.
    bool codigoValido = false;
    for (const auto& s : nube.filas("sedes"))
      if (campoTexto(s, "id") == sede && !codigo.empty() && campoTexto(s, "codigo_terminal") == codigo) codigoValido = true;
    Json r = Json::array();
    if (!codigoValido) return RespuestaRpc{200, r};
    std::vector<Json> filas;
    for (const auto& f : nube.filas("comandas_mesero"))
      if (campoTexto(f, "sede_id") == sede && campoTexto(f, "estado") == "pendiente" &&
          (campoTexto(f, "terminal_code").empty() || campoTexto(f, "terminal_code") == codigo))
        filas.push_back(f);
    // Texts are compared, which is time order while they share one format and offset; equal times
    // keep their table order.
    std::stable_sort(filas.begin(), filas.end(),
                     [](const Json& a, const Json& b) { return campoTexto(a, "created_at") < campoTexto(b, "created_at"); });
    for (auto& f : filas) r.push_back(std::move(f));
    return RespuestaRpc{200, r};
  });
  nube.registrarRpc("pos_marcar_comanda_recibida", [&nube](const Json& p, const Solicitud&) {
    const std::string id = campoTexto(p, "p_comanda_id");
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char ahora[32];
    std::strftime(ahora, sizeof ahora, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    // Marking a request again writes a new `processed_at`, and an id that matches no row still
    // gets ok.
    nube.actualizar(
        "comandas_mesero", [&](const Json& f) { return campoTexto(f, "id") == id; },
        Json{{"estado", "recibido"}, {"processed_at", std::string(ahora)}});
    return RespuestaRpc{200, Json{{"ok", true}}};
  });
}

}  // namespace tarvo::nube_local
