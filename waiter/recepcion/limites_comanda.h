#pragma once
// How large a waiter's request may be. One beyond these is refused before
// any of it is handled, so no single request can hold the intake: a table's
// round is a few dozen lines, a ticket shows 400 characters of a text, and a
// text is kept as received up to 16 KB, with room for every marker a
// comment carries.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "waiter/recepcion/comanda_remota.h"

namespace tarvo::waiter {

inline constexpr std::size_t kMaxItemsComanda = 200;
inline constexpr std::size_t kMaxBytesTextoComanda = 16 * 1024;
// The lines' JSON as received.
inline constexpr std::size_t kMaxBytesItemsComanda = 512 * 1024;

// The reason in Spanish when the request is over a bound; none when it fits.
// The lines are the decoded `items` of the request, when it has them.
std::optional<std::string> excesoDeComanda(const ComandaRemota& c);
std::optional<std::string> excesoDeItems(const std::vector<ItemComandaExterna>& items);

}  // namespace tarvo::waiter
