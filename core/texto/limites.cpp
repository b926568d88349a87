/*
 * Checks single argument values and answers with an empty success or a validation error that names
 * the argument. The text checks share one length test, and the required id is the optional one
 * plus a test for blanks. Nothing is trimmed or changed for the caller.
 */
#include "core/texto/limites.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/texto.h"

namespace tarvo {

namespace {

Resultado<void> aLoSumo(std::string_view argumento, std::string_view valor, std::size_t max) {
  // Counts bytes, so ñ weighs two; a value of exactly max passes.
  if (valor.size() > max)
    return fallo(fmt::format("{} inválido: tiene {} caracteres (como máximo {})", argumento, valor.size(), max),
                 TipoError::Validacion);
  return {};
}

}  // namespace

Resultado<void> validarId(std::string_view argumento, std::string_view valor) {
  if (recortarEspacios(valor).empty()) return fallo(fmt::format("falta «{}»", argumento), TipoError::Validacion);
  return validarIdOpcional(argumento, valor);
}

Resultado<void> validarIdOpcional(std::string_view argumento, std::string_view valor) {
  return aLoSumo(argumento, valor, kMaxLargoId);
}

Resultado<void> validarTexto(std::string_view argumento, std::string_view valor) {
  return aLoSumo(argumento, valor, kMaxLargoTexto);
}

Resultado<void> validarImporte(std::string_view argumento, double valor) {
  // The finite test is needed for NaN, which compares false with every limit and would otherwise
  // pass. The message spells out kMaxImporte, so change both together.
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
