#pragma once
// Spanish text to the bytes of a printer set to code page 850, at most one
// byte per character: the accented lower-case vowels and ñ/Ñ as PC850 has
// them, accented capitals as the plain letter, ¡ and ¿ dropped, quotes and
// dashes as their ASCII forms, anything else beyond ASCII as a blank.
#include <string>
#include <string_view>

namespace tarvo {

// Invalid UTF-8 counts as one replacement character per maximal subpart: a
// cut-off beginning of a character is one blank, every other stray byte one
// each. Never fails.
std::string encodeESCPOS(std::string_view texto);

}  // namespace tarvo
