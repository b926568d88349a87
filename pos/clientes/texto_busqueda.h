#pragma once
// The back end's own search folding, shared by the customer and the sales
// history searches. Both work by code point; bytes that are not UTF-8 pass
// through unchanged. The page folds with NFD instead, so that "ç" and "å"
// fold there and not here: the two must not be unified.
#include <string>
#include <string_view>

namespace tarvo::pos {

// Trimmed, lower-cased across Unicode, then the Spanish vowels with a mark
// and ñ folded to their bare letter ("JOSÉ Peña" → "jose pena"); every other
// character ("å", "ç") stays.
std::string normalizarTextoBusqueda(std::string_view texto);
// The same into `destino`, reusing its storage across many rows.
void normalizarTextoBusqueda(std::string_view texto, std::string& destino);

// A case- and accent-tolerant regular expression for the cloud's pattern
// filter: each vowel and n becomes a class of its accented and capital
// forms, regular-expression characters are escaped; "Ã", "õ" and "-" pass
// through. Empty after trimming gives empty.
std::string patronBusquedaSinAcentos(std::string_view texto);

}  // namespace tarvo::pos
