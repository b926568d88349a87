#pragma once
// Lower case for UTF-8 text: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic, so that "PAGO MÓVIL" and "CRÉDITO" compare with their lower-case
// forms. Bytes that are not valid UTF-8 pass through unchanged.
#include <string>
#include <string_view>

namespace tarvo {

std::string minusculasUnicode(std::string_view s);

}  // namespace tarvo
