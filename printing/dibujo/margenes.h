#pragma once
// The receipt margins, kept in `margen_recibo` as a JSON object of whole
// millimetres.
#include <cstdint>
#include <string_view>

namespace tarvo {

struct MargenesJSON {
  int64_t Arriba = 0;
  int64_t Abajo = 10;
  int64_t Izquierda = 0;
  int64_t Derecha = 10;
};

// Never fails: an empty text or one that is no JSON object gives the
// defaults; keys match in any letter case; a member that is not a whole
// number keeps its default while the others are taken.
MargenesJSON parseMargenes(std::string_view texto);

}  // namespace tarvo
