#pragma once
// How a typed document finds a stored one: exactly, ignoring case and outer
// blanks; and, with 4 digits or more, by the digits alone against the stored
// text without its V-/J-/E- prefix, dots and blanks. Only the prefix is
// removed, so "J-30123456-7" keeps the hyphen before its check digit.
#include <string>
#include <string_view>

namespace tarvo::pos {

// The characters 0 to 9 of `texto`, in order.
inline std::string digitosDe(std::string_view texto) {
  std::string d;
  for (char c : texto)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

constexpr std::size_t kDigitosParaDocumento = 4;

// WHERE conditions: the first takes the document, the second the document
// and then its digits.
inline constexpr std::string_view kDocumentoExacto = "TRIM(LOWER(rif_cedula)) = TRIM(LOWER(?))";
inline constexpr std::string_view kDocumentoODigitos =
    "TRIM(LOWER(rif_cedula)) = TRIM(LOWER(?)) OR REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(LOWER(rif_cedula), 'v-', ''), "
    "'j-', ''), 'e-', ''), '.', ''), ' ', '') = ?";

}  // namespace tarvo::pos
