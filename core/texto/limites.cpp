#include "core/texto/limites.h"

#include <fmt/format.h>

#include <cmath>

namespace tarvo {

Resultado<void> validarId(std::string_view argumento, std::string_view valor) {
  if (valor.size() > kMaxLargoId)
    return fallo(fmt::format("{} inválido: tiene {} caracteres (como máximo {})", argumento, valor.size(), kMaxLargoId),
                 TipoError::Validacion);
  return {};
}

Resultado<void> validarImporte(std::string_view argumento, double valor) {
  if (!std::isfinite(valor) || std::fabs(valor) > kMaxImporte)
    return fallo(fmt::format("{} inválido: debe ser un número entre -1000000000 y 1000000000", argumento),
                 TipoError::Validacion);
  return {};
}

Resultado<void> validarCantidad(std::string_view argumento, double valor) {
  if (!std::isfinite(valor) || valor <= 0 || valor > kMaxImporte)
    return fallo(fmt::format("{} inválida: debe ser mayor que 0 y como máximo 1000000000", argumento),
                 TipoError::Validacion);
  return {};
}

}  // namespace tarvo
