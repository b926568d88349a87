#pragma once
// Which rows of a branch-scoped table the terminal's branch sees: rows of no
// branch (company-wide) and rows of its own. A terminal of no branch, or the
// placeholder "sede-local", sees them all; "sede-default" is a real branch.
#include <string>
#include <string_view>
#include <vector>

#include "core/base_datos/pool.h"

namespace tarvo::pos {

struct FiltroSede {
  std::string condicion;        // " AND (...)" to append to the WHERE, or ""
  std::vector<bd::Valor> args;  // its parameters
};

FiltroSede filtroSede(std::string_view sedeId);

}  // namespace tarvo::pos
