#pragma once
// Which row of a list a typed PIN belongs to. A stored PIN is a bcrypt
// hash ("$2...") or, in rows the inward sync or older versions wrote, the
// PIN in the clear.
#include <optional>
#include <string>
#include <vector>

namespace tarvo::sesion {

// The first of `guardados` (in their order) that `pin` matches: a clear
// value equal to the PIN (both trimmed), or a bcrypt hash of the PIN.
// Clear rows are compared first (they cost nothing) and bcrypt rows only up
// to the first clear match, checked in parallel; the answer is the same as
// walking the list in order. Comparisons take constant time.
std::optional<std::size_t> primeraCoincidencia(const std::string& pin, const std::vector<std::string>& guardados);

}  // namespace tarvo::sesion
