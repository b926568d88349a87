#include "tools/nube_local/rpc_meseros.h"

#include <algorithm>
#include <ctime>

namespace tarvo::nube_local {

namespace {

std::string texto(const Json& j, const char* k) {
  auto it = j.find(k);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void registrarRpcMeseros(NubeLocal& nube) {
  nube.registrarRpc("pos_obtener_comandas_pendientes", [&nube](const Json& p, const Solicitud&) {
    const std::string sede = texto(p, "p_sede_id");
    const std::string codigo = texto(p, "p_terminal_code");
    bool codigoValido = false;
    for (const auto& s : nube.filas("sedes"))
      if (texto(s, "id") == sede && !codigo.empty() && texto(s, "codigo_terminal") == codigo) codigoValido = true;
    Json r = Json::array();
    if (!codigoValido) return RespuestaRpc{200, r};
    std::vector<Json> filas;
    for (const auto& f : nube.filas("comandas_mesero"))
      if (texto(f, "sede_id") == sede && texto(f, "estado") == "pendiente" &&
          (texto(f, "terminal_code").empty() || texto(f, "terminal_code") == codigo))
        filas.push_back(f);
    std::stable_sort(filas.begin(), filas.end(),
                     [](const Json& a, const Json& b) { return texto(a, "created_at") < texto(b, "created_at"); });
    for (auto& f : filas) r.push_back(std::move(f));
    return RespuestaRpc{200, r};
  });
  nube.registrarRpc("pos_marcar_comanda_recibida", [&nube](const Json& p, const Solicitud&) {
    const std::string id = texto(p, "p_comanda_id");
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char ahora[32];
    std::strftime(ahora, sizeof ahora, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    nube.actualizar(
        "comandas_mesero", [&](const Json& f) { return texto(f, "id") == id; },
        Json{{"estado", "recibido"}, {"processed_at", std::string(ahora)}});
    return RespuestaRpc{200, Json{{"ok", true}}};
  });
}

}  // namespace tarvo::nube_local
