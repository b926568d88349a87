#pragma once
// Lower case for UTF-8 text: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic, so that "PAGO MÓVIL" and "CRÉDITO" compare with their lower-case
// forms. Bytes that are not valid UTF-8 pass through unchanged.
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

std::string minusculasUnicode(std::string_view s);

// Every text that minusculasUnicode turns into `plegado` (itself lower case),
// with its ASCII letters written in lower case: what SQL's ASCII-only lower()
// gives for each of them. Empty when there would be more than `maximo`.
std::vector<std::string> formasQuePliegan(std::string_view plegado, std::size_t maximo);

}  // namespace tarvo
