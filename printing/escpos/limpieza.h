#pragma once
#include <string>
#include <string_view>

namespace tarvo {

// Outside text (names, customers, comments, header and footer, labels) made
// harmless before it joins a ticket: every control byte 0x00–0x1F and 0x7F
// becomes a blank, so none can act as a printer command (open the drawer,
// cut, reset); CR is dropped; LF stays only when `conSaltos`, for the texts
// the layout splits into lines. Everything else, UTF-8 included, is kept.
std::string limpiarTextoTicket(std::string_view texto, bool conSaltos = false);

}  // namespace tarvo
