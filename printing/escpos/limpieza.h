#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// What one text of a ticket can show: names, notes and customers come from
// waiter devices and the cloud, and a ticket must never cost more than a
// few MB however long they are.
inline constexpr std::size_t kMaxCaracteresTicket = 400;

// At most `maximo` characters (UTF-8 code points): a longer text is cut at a
// character boundary and ends in "…". The stored value is never touched.
std::string acotarTextoTicket(std::string_view texto, std::size_t maximo = kMaxCaracteresTicket);

// Outside text (names, customers, comments, header and footer, labels) made
// harmless before it joins a ticket: bounded as `acotarTextoTicket` does,
// and every control character (0x00–0x1F, 0x7F and the C1 range
// U+0080–U+009F) becomes a blank, so none can act as a printer command
// (open the drawer, cut, reset); CR is dropped; LF stays only when
// `conSaltos`, for the texts the layout splits into lines. Everything else,
// UTF-8 included, is kept.
std::string limpiarTextoTicket(std::string_view texto, bool conSaltos = false);

}  // namespace tarvo
