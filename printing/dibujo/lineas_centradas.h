#pragma once
#include <string_view>

#include "printing/dibujo/renderer.h"

namespace tarvo {

// Outside text that may hold several lines (a header, a footer), made
// harmless and drawn as one centred line per non-blank line.
void centrarLineasTicket(GDITicketRenderer& r, std::string_view texto, GDITicketRenderer::Fuente f);

}  // namespace tarvo
