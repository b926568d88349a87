/*
 * Turns a branch id into a WHERE fragment plus the parameters it binds.
 */
#include "pos/metodos_pago/filtro_sede.h"

namespace tarvo::pos {

FiltroSede filtroSede(std::string_view sedeId) {
  if (sedeId.empty() || sedeId == "sede-local") return {};
  return {" AND (sede_id IS NULL OR sede_id = '' OR sede_id = ?)", {bd::Valor(sedeId)}};
}

}  // namespace tarvo::pos
