/*
 * Records drawing in pixels and replays it as a PDF page. Text goes through a single pango layout
 * that is loaded again for each measurement or drawing, so both see the same font and shaping;
 * lines and fills go straight to the cairo context. Fonts are known by small integer ids that
 * index a vector. The page size is needed only when the PDF is made, which scales the recording to
 * points.
 */
#include "platform/impresion/lienzo_cairo.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace tarvo::impresion {

void prepararFuentes() {
  // The first caller initialises fontconfig, and threads arriving meanwhile wait until that is
  // done.
  static std::once_flag una;
  std::call_once(una, [] { FcInit(); });
}

struct LienzoCairo::Estado {
  cairo_surface_t* grabacion = nullptr;
  cairo_t* cr = nullptr;
  PangoContext* contexto = nullptr;
  PangoLayout* layout = nullptr;
  std::vector<PangoFontDescription*> fuentes;  // by id − 1; null once released

  // Ids start at 1, so id 3 is slot 2; 0, a negative id, one past the end or a released one gives
  // null.
  PangoFontDescription* fuente(int id) const {
    return id >= 1 && id <= static_cast<int>(fuentes.size()) ? fuentes[id - 1] : nullptr;
  }

  // The layout holding `texto` in `fuente`; false when there is nothing to show.
  bool preparar(std::string_view texto, int id) {
    PangoFontDescription* f = fuente(id);
    // On false the layout still holds the previous text, so callers must return without using it.
    if (!f || texto.empty()) return false;
    pango_layout_set_font_description(layout, f);
    // pango takes only valid UTF-8; a stray byte shows as a replacement mark.
    if (g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr)) {
      pango_layout_set_text(layout, texto.data(), static_cast<int>(texto.size()));
    } else {
      // The repaired copy ends in NUL, hence the length of -1, and pango keeps its own copy, so it
      // can be freed at once.
      gchar* valido = g_utf8_make_valid(texto.data(), static_cast<gssize>(texto.size()));
      pango_layout_set_text(layout, valido, -1);
      g_free(valido);
    }
    return true;
  }
};

LienzoCairo::LienzoCairo() : e_(std::make_unique<Estado>()) {
  prepararFuentes();
  // Null extents leave the recording unbounded: drawing can start before the page height is known.
  e_->grabacion = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  e_->cr = cairo_create(e_->grabacion);
  cairo_set_source_rgb(e_->cr, 0, 0, 0);
  cairo_set_antialias(e_->cr, CAIRO_ANTIALIAS_NONE);
  // The thread's own font map: nothing here is shared with another document.
  e_->contexto = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // Text takes its antialiasing from the pango context, so it is turned off here as well as on the
  // cairo context. Hinted metrics round glyph advances to whole pixels.
  cairo_font_options_t* op = cairo_font_options_create();
  cairo_font_options_set_antialias(op, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(op, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(e_->contexto, op);
  cairo_font_options_destroy(op);
  pango_cairo_context_set_resolution(e_->contexto, 72);
  e_->layout = pango_layout_new(e_->contexto);
  // A line break inside a text does not start a new line, so each text is measured and drawn as
  // one paragraph.
  pango_layout_set_single_paragraph_mode(e_->layout, TRUE);
}

LienzoCairo::~LienzoCairo() {
  for (auto* f : e_->fuentes)
    if (f) pango_font_description_free(f);
  g_object_unref(e_->layout);
  g_object_unref(e_->contexto);
  cairo_destroy(e_->cr);
  cairo_surface_destroy(e_->grabacion);
}

// The weight is held to 100–1000 and the size to at least 1 pixel; pango counts in 1024ths, so 24
// px is stored as 24576.
int LienzoCairo::crearFuente(int px, int peso, const std::string& cara) {
  PangoFontDescription* f = pango_font_description_new();
  pango_font_description_set_family(f, cara.c_str());
  pango_font_description_set_weight(f, static_cast<PangoWeight>(std::clamp(peso, 100, 1000)));
  pango_font_description_set_absolute_size(f, std::max(px, 1) * static_cast<double>(PANGO_SCALE));
  e_->fuentes.push_back(f);
  return static_cast<int>(e_->fuentes.size());
}

void LienzoCairo::liberarFuente(int id) {
  if (PangoFontDescription* f = e_->fuente(id)) {
    pango_font_description_free(f);
    // The slot is emptied, not erased, so the other ids stay valid, and a second release or the
    // destructor finds null and does not free it twice.
    e_->fuentes[id - 1] = nullptr;
  }
}

// Logical extents count blanks and the full line height, not just the inked area. An unknown font
// or empty text gives a default Medida.
Medida LienzoCairo::medir(std::string_view texto, int fuente) {
  if (!e_->preparar(texto, fuente)) return {};
  PangoRectangle logico;
  pango_layout_get_pixel_extents(e_->layout, nullptr, &logico);
  return {logico.width, logico.height};
}

void LienzoCairo::texto(int x, int y, int fuente, std::string_view texto) {
  if (!e_->preparar(texto, fuente)) return;
  // The point is the top left corner of the layout, not the baseline.
  cairo_move_to(e_->cr, x, y);
  pango_cairo_show_layout(e_->cr, e_->layout);
}

// The stroke is centred on the coordinates: a horizontal line at y = 10 with thickness 2 covers 9
// to 11.
void LienzoCairo::linea(int x1, int y1, int x2, int y2, int grosor) {
  cairo_set_line_width(e_->cr, grosor);
  cairo_move_to(e_->cr, x1, y1);
  cairo_line_to(e_->cr, x2, y2);
  cairo_stroke(e_->cr);
}

void LienzoCairo::rellenar(int x, int y, int ancho, int alto) {
  // Cairo would draw a negative size towards the other side, so such boxes are skipped.
  if (ancho <= 0 || alto <= 0) return;
  cairo_rectangle(e_->cr, x, y, ancho, alto);
  cairo_fill(e_->cr);
}

namespace {

// Cairo calls this with successive pieces of the PDF; the length is needed because the bytes may
// include zeros.
cairo_status_t escribir(void* destino, const unsigned char* datos, unsigned int n) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(datos), n);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string LienzoCairo::pdf(const Disposicion& d) {
  // At 203 dpi, 576 pixels become 576 × 72 ÷ 203, about 204.3 points. The lower bounds of 1 avoid
  // a division by zero and an empty page.
  const double escala = 72.0 / std::max(d.dpi, 1);
  std::string salida;
  cairo_surface_t* hoja = cairo_pdf_surface_create_for_stream(&escribir, &salida, std::max(d.ancho, 1) * escala,
                                                              std::max(d.alto, 1) * escala);
  cairo_t* cr = cairo_create(hoja);
  cairo_scale(cr, escala, escala);
  cairo_set_source_surface(cr, e_->grabacion, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through the callback, so both the status and the string
  // are complete only after it.
  cairo_surface_finish(hoja);
  const bool bien = cairo_surface_status(hoja) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(hoja);
  return bien ? salida : std::string{};
}

}  // namespace tarvo::impresion
