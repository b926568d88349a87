#pragma once
// The capture backend's drawing device. Each drawn document becomes
// NNNNNN.pdf, the PDF the CUPS device would have sent (drawn by cairo from
// the same calls), and NNNNNN.json:
//
//   {"printer", "doc_name", "dpi", "width", "ops": [...]}
//
// with "dpi" and "width" as the page was laid out (after the renderer's
// fallbacks), and the calls in drawing order:
//
//   {"op":"font","id","px","weight","face"}       ids 1, 2, … in creation order
//   {"op":"text","x","y","font","text"}
//   {"op":"line","x1","y1","x2","y2","w"}
//   {"op":"rect","x","y","w","h","rop":"BLACKNESS"}
//   {"op":"startpage"}, {"op":"endpage"}, {"op":"enddoc"}
//
// Text is measured with a fixed metric so that layouts are exact on any
// machine, whatever fonts it has: every Unicode code point is
// round(0.6 × px) pixels wide, and a text that is not empty is px high.
// The device reports TARVO_PRINT_CAPTURE_DPI and TARVO_PRINT_CAPTURE_WIDTH.
// gdi-startdoc makes the start of the document fail, gdi-enddoc its end;
// a failed document leaves no files.
#include <memory>
#include <string>

#include "platform/impresion/cola_captura.h"
#include "platform/impresion/dispositivo.h"

namespace tarvo::impresion {

std::unique_ptr<DispositivoDibujo> crearDispositivoCaptura(ColaCaptura& cola, const std::string& impresora);

// The fixed metric's width of `texto` in a font of `px`.
int anchoCaptura(std::string_view texto, int px);

}  // namespace tarvo::impresion
