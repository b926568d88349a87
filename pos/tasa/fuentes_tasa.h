#pragma once
// Where the two public rate services are: installation values with no
// built-in address ("tasa_fuente_a_url", "tasa_fuente_c_url" of the
// installation file; TASA_FUENTE_A_URL and TASA_FUENTE_C_URL win over it).
// A service without an address is skipped.
#include <string>

namespace tarvo::pos {

struct FuentesTasa {
  std::string a;  // base address, trimmed, without trailing "/"; "" when none
  std::string c;
};

FuentesTasa leerFuentesTasa(const std::string& carpetaEjecutable, const std::string& carpetaConfiguracion);
FuentesTasa leerFuentesTasa();

}  // namespace tarvo::pos
