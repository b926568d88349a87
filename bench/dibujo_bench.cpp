// Drawn pages into their PDF in memory, as the CUPS device makes it before
// sending (no scheduler): the receipt-printer test page and a page of 60
// lines with a QR code, one at a time and four at once, beside the bare
// reference of pango and cairo drawing the same 60 lines into a PDF.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <string>

#include "bench/cola_pdf.h"
#include "core/app/app.h"
#include "platform/impresion/cola.h"
#include "platform/impresion/lienzo_cairo.h"
#include "printing/cierre/pagina_cierre_gdi.h"
#include "printing/comandas/comanda_gdi.h"
#include "printing/cola_app.h"
#include "printing/configuracion/printer_config.h"
#include "printing/dibujo/documento.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"

namespace {

using tarvo::bench::ColaPdf;

void BM_PaginaPruebaReciboAPdf(benchmark::State& state) {
  ColaPdf cola;
  tarvo::App app(nullptr, nullptr);
  app.estado<tarvo::ColaDeApp>().cola = &cola;
  tarvo::PrinterConfig cfg;
  cfg.fuente_recibo = "Courier New";
  cfg.papel_recibo = "80mm";
  for (auto _ : state) {
    auto r = tarvo::TestImpresoraGDI(app, "caja", cfg);
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}
BENCHMARK(BM_PaginaPruebaReciboAPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Z report in both currencies: 12 methods, 4 with refunds, a count of 6.
void BM_ReporteZAPdf(benchmark::State& state) {
  ColaPdf cola;
  tarvo::App app(nullptr, nullptr);
  app.estado<tarvo::ColaDeApp>().cola = &cola;
  tarvo::ConfigLocal cfg;
  cfg.nombre_empresa = "Bodega La Esquina";
  cfg.rif_empresa = "J-12345678-9";
  tarvo::PrinterConfig pc;
  pc.recibo_nombre = true;
  pc.recibo_moneda = "ambos";
  pc.fuente_recibo = "Courier New";
  pc.tamano_fuente_recibo = 100;
  tarvo::DetalleCierre d;
  d.tasa_bcv = 45.2;
  d.numero_informe = 7;
  d.primer_documento = "a1b2c3";
  d.ultimo_documento = "f9e8d7";
  for (int i = 0; i < 12; ++i) {
    const auto nombre = "Metodo " + std::to_string(i);
    d.metodos_ordenados.push_back(nombre);
    d.ventas_por_metodo[nombre] = 100.0 + i;
    d.ventas_brutas += 100.0 + i;
    if (i < 4) d.reembolsos_por_metodo[nombre] = 5, d.total_reembolsos += 5;
  }
  d.total_descuentos = 12.5;
  d.venta_neta = d.ventas_brutas - d.total_reembolsos;
  tarvo::ConteoFisico conteo;
  for (int i = 0; i < 6; ++i) conteo["Metodo " + std::to_string(i)] = 200.0;
  for (auto _ : state) {
    auto r = tarvo::ImprimirCierreGDI(app, "caja", cfg, pc, d, conteo, "Z", "");
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}
BENCHMARK(BM_ReporteZAPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

void BM_Pagina60LineasConQrAPdf(benchmark::State& state) {
  ColaPdf cola;
  for (auto _ : state) {
    auto r = tarvo::dibujarPagina(cola, {"caja", "Recibo de Venta", "Arial", 100, "", "no"},
                                  [](tarvo::GDITicketRenderer& g) {
                                    auto f = g.createFontPoint(false, 10);
                                    for (int i = 0; i < 60; ++i)
                                      g.drawKeyValue("Producto " + std::to_string(i), "1.234,56", f);
                                    g.drawQRCode("V-12345678|1234.56|2026-12-15");
                                  });
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}
// Four threads: the time of one page at once from four, against one thread.
BENCHMARK(BM_Pagina60LineasConQrAPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(4);

// The reference: pango and cairo alone, the same rows of two texts into
// a recording replayed onto one PDF page.
cairo_status_t alTexto(void* s, const unsigned char* d, unsigned int n) {
  static_cast<std::string*>(s)->append(reinterpret_cast<const char*>(d), n);
  return CAIRO_STATUS_SUCCESS;
}

void referenciaPangoCairo(benchmark::State& state, int filas) {
  for (auto _ : state) {
    cairo_surface_t* grabacion = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(grabacion);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* f = pango_font_description_from_string("Arial 28px");
    pango_layout_set_font_description(layout, f);
    int y = 12;
    for (int i = 0; i < filas; ++i) {
      const std::string etiqueta = "Producto " + std::to_string(i);
      pango_layout_set_text(layout, etiqueta.c_str(), -1);
      int w, h;
      pango_layout_get_pixel_size(layout, &w, &h);
      cairo_move_to(cr, 8, y);
      pango_cairo_show_layout(cr, layout);
      pango_layout_set_text(layout, "1.234,56", -1);
      pango_layout_get_pixel_size(layout, &w, &h);
      cairo_move_to(cr, 495 - w, y);
      pango_cairo_show_layout(cr, layout);
      y += h + std::max(2, h / 5);
    }
    std::string pdf;
    cairo_surface_t* hoja = cairo_pdf_surface_create_for_stream(&alTexto, &pdf, 575 * 72.0 / 203, y * 72.0 / 203);
    cairo_t* c2 = cairo_create(hoja);
    cairo_scale(c2, 72.0 / 203, 72.0 / 203);
    cairo_set_source_surface(c2, grabacion, 0, 0);
    cairo_paint(c2);
    cairo_destroy(c2);
    cairo_surface_finish(hoja);
    cairo_surface_destroy(hoja);
    benchmark::DoNotOptimize(pdf.data());
    pango_font_description_free(f);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(grabacion);
  }
}
void BM_Referencia60LineasPangoCairo(benchmark::State& state) { referenciaPangoCairo(state, 60); }
BENCHMARK(BM_Referencia60LineasPangoCairo)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(4);


// A station's drawn kitchen page: 30 lines (every fourth with two notes),
// 8 coordination lines and the QR with a delivery amount. Four threads are
// four stations' pages drawn at once; their real time is reported per page
// of all four, so one page's own wall time is four times the figure.
void BM_ComandaCocina30LineasAPdf(benchmark::State& state) {
  ColaPdf cola;
  tarvo::App app(nullptr, nullptr);
  app.estado<tarvo::ColaDeApp>().cola = &cola;
  tarvo::ConfigLocal cfg;
  cfg.zona_horaria = "America/Caracas";
  cfg.modo_operacion = "restaurante";
  tarvo::PrinterConfig pc;
  pc.fuente_recibo = "Arial";
  std::vector<tarvo::pos::ItemCarrito> items;
  std::vector<tarvo::ItemCoordinacion> coordinacion;
  for (int i = 0; i < 38; ++i) {
    tarvo::pos::ItemCarrito it;
    it.nombre = i == 0 ? "Delivery" : "Pabellón criollo con plátano " + std::to_string(i);
    it.cantidad = 1 + i % 3;
    it.precio_unitario = 3.5;
    it.comentario = i % 4 == 0 ? "sin cebolla\nbien cocido" : "";
    if (i < 30) items.push_back(std::move(it));
    else coordinacion.push_back({std::move(it), "Barra"});
  }
  for (auto _ : state) {
    auto r = tarvo::ImprimirComandaEstacionGDI(app, "caja", cfg, pc, "Cocina", 100, "7f3a-b2", items, coordinacion,
                                               "Terraza 4", "Ana", 2, {});
    if (!r) return state.SkipWithError(r.error().mensaje.c_str());
  }
}
BENCHMARK(BM_ComandaCocina30LineasAPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_Referencia30LineasPangoCairo(benchmark::State& state) { referenciaPangoCairo(state, 30); }
BENCHMARK(BM_Referencia30LineasPangoCairo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace
