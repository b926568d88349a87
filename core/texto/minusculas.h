#pragma once
// Letter case for UTF-8 text, by Unicode's simple case mapping, so that
// "PAGO MÓVIL" and "CRÉDITO" compare with their lower-case forms and a name
// folds the same in every search of the back end. Bytes that are not valid
// UTF-8 pass through unchanged.
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

char32_t minusculaPunto(char32_t cp);
char32_t mayusculaPunto(char32_t cp);

std::string minusculasUnicode(std::string_view s);
// Upper case across Unicode (the key under which two customers are one, and
// the tickets' headings).
std::string mayusculasUnicode(std::string_view s);

// Every text that minusculasUnicode turns into `plegado` (itself lower case),
// with its ASCII letters written in lower case: what SQL's ASCII-only lower()
// gives for each of them. Empty when there would be more than `maximo`.
std::vector<std::string> formasQuePliegan(std::string_view plegado, std::size_t maximo);

}  // namespace tarvo
