#pragma once
// The values an operation accepts from outside before it writes anything:
// ids of a sane length, amounts a till can hold. Each refusal names the
// argument and says why.
#include <cstddef>
#include <string_view>

#include "platform/resultado.h"

namespace tarvo {

inline constexpr std::size_t kMaxLargoId = 128;
inline constexpr double kMaxImporte = 1'000'000'000;
// A name or a note: as much as a ticket line prints.
inline constexpr std::size_t kMaxLargoTexto = 400;

// Not blank and at most kMaxLargoId bytes.
Resultado<void> validarId(std::string_view argumento, std::string_view valor);
// Empty (none given) or as validarId.
Resultado<void> validarIdOpcional(std::string_view argumento, std::string_view valor);
// At most kMaxLargoTexto bytes.
Resultado<void> validarTexto(std::string_view argumento, std::string_view valor);
// Finite and within ±kMaxImporte.
Resultado<void> validarImporte(std::string_view argumento, double valor);
// Finite, above 0 and at most kMaxImporte.
Resultado<void> validarCantidad(std::string_view argumento, double valor);

}  // namespace tarvo
