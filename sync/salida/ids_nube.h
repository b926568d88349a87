#pragma once
// The sale ids (`id_pos`) the cloud holds for a branch: its function first,
// then the invoice table itself. Nothing when neither answered: the caller
// must then rebuild nothing, or a network failure would duplicate sales.
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/nube/destino.h"
#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo::sync::salida {

inline constexpr int kLimiteIdsRest = 5000;

// `renovar` renews the session; a renewed token is left in `token`.
std::optional<std::set<std::string>> idsVentasNube(http::Cliente& cliente, const nube::DestinoNube& destino,
                                                   const std::string& sede, std::string& token,
                                                   const std::function<Resultado<std::string>()>& renovar);

}  // namespace tarvo::sync::salida
