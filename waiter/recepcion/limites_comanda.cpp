/*
 * Measures a request's texts and lines against the bounds and builds a Spanish message for the
 * first one found over; nothing comes back when all of them fit. Sizes are counted in bytes, so an
 * accented letter in UTF-8 weighs two. One check reads the request's own fields with `items` still
 * as raw text, the other reads the lines once decoded.
 */
#include "waiter/recepcion/limites_comanda.h"

#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "core/texto/limites.h"

namespace tarvo::waiter {

namespace {

// A value of exactly `maximo` bytes passes; the message starts at one more.
std::optional<std::string> textoLargo(std::string_view campo, std::string_view valor, std::size_t maximo) {
  if (valor.size() <= maximo) return std::nullopt;
  return fmt::format("{} demasiado largo: tiene {} bytes (como máximo {})", campo, valor.size(), maximo);
}

}  // namespace

std::optional<std::string> excesoDeComanda(const ComandaRemota& c) {
  // Ids follow validarIdOpcional's rule instead of a plain length, and its error text is passed on
  // as it is.
  for (auto [campo, valor] : {std::pair{"id", &c.id}, {"mesero_id", &c.mesero_id}, {"pos_cuenta_id", &c.pos_cuenta_id}})
    if (auto r = validarIdOpcional(campo, *valor); !r)
      return r.error().mensaje;
  for (auto [campo, valor] : {std::pair{"tipo", &c.tipo},
                              {"mesero_nombre", &c.mesero_nombre},
                              {"mesa_identificador", &c.mesa_identificador},
                              {"cliente_nombre", &c.cliente_nombre},
                              {"comentario_general", &c.comentario_general},
                              {"metodo_pago_sugerido", &c.metodo_pago_sugerido},
                              {"moneda_pago", &c.moneda_pago},
                              {"comprobante_url", &c.comprobante_url},
                              {"cuenta_receptora_alias", &c.cuenta_receptora_alias}})
    if (auto m = textoLargo(campo, *valor, kMaxBytesTextoComanda)) return m;
  return textoLargo("items", c.items, kMaxBytesItemsComanda);
}

std::optional<std::string> excesoDeItems(const std::vector<ItemComandaExterna>& items) {
  // Counted first, so the loop below runs over 200 lines at the most.
  if (items.size() > kMaxItemsComanda)
    return fmt::format("demasiados artículos: {} (como máximo {})", items.size(), kMaxItemsComanda);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    // Numbered from 1 for the reader: a 17000-byte name in items[0] reads "artículo 1: nombre
    // demasiado largo: tiene 17000 bytes (como máximo 16384)".
    const std::string n = fmt::format("artículo {}: ", i + 1);
    // A round's product id is bounded again as an id, with the rest of the sale's bounds.
    for (auto [campo, valor] :
         {std::pair{"producto_id", &it.producto_id}, {"nombre", &it.nombre}, {"comentario", &it.comentario}})
      if (auto m = textoLargo(n + campo, *valor, kMaxBytesTextoComanda)) return m;
  }
  return std::nullopt;
}

}  // namespace tarvo::waiter
