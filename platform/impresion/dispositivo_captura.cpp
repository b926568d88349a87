/*
 * Records a drawn page as a list of calls while cairo draws the same page for the PDF. Text, lines
 * and rectangles are added to ops_ and then passed to the base class; measuring uses the fixed
 * metric instead of the machine's fonts. terminarDocumento hands both results to the backend as
 * one numbered document, and the backend also decides the planned failures.
 */
#include "platform/impresion/dispositivo_captura.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

#include "platform/impresion/lienzo_cairo.h"

namespace tarvo::impresion {

namespace {

constexpr const char* kInicioSimulado = "no se pudo iniciar la impresión en '{}': fallo simulado";

// Code points as UTF-8 has them: every byte that does not continue a
// character starts one.
int puntosDeCodigo(std::string_view texto) {
  int n = 0;
  for (unsigned char c : texto) n += (c & 0xC0) != 0x80;
  return n;
}

class DispositivoCaptura final : public DispositivoCairo {
 public:
  DispositivoCaptura(ColaCaptura& cola, std::string impresora) : cola_(cola), impresora_(std::move(impresora)) {}

  int resolucion() const override { return cola_.opciones().dpi; }
  int ancho() const override { return cola_.opciones().ancho; }

  Resultado<void> iniciarDocumento(const std::string& titulo) override {
    // A planned failure leaves iniciado_ false, so a terminarDocumento after it is refused too.
    if (cola_.fallaAhora(impresora_, PasoCaptura::GdiIniciarDocumento))
      return fallo(fmt::format(kInicioSimulado, impresora_));
    titulo_ = titulo;
    iniciado_ = true;
    return {};
  }
  void iniciarPagina() override { op("startpage"); }
  void terminarPagina() override { op("endpage"); }

  Resultado<void> terminarDocumento(const Disposicion& d) override {
    const std::string noEnvia = fmt::format("error enviando datos a la impresora '{}': ", impresora_);
    if (!iniciado_) return fallo(fmt::format("no se pudo iniciar la impresión en '{}': el documento no empezó", impresora_));
    // Cleared before the planned failures are asked, so one start allows one attempt at the end,
    // even when that attempt fails.
    iniciado_ = false;
    if (cola_.fallaAhora(impresora_, PasoCaptura::GdiTerminarDocumento)) return fallo(noEnvia + "fallo simulado");
    if (cola_.fallaAhora(impresora_, PasoCaptura::SinRespuesta)) return fallo(errorSinRespuesta(impresora_));
    // Must come before meta is built, which moves ops_ away.
    op("enddoc");
    nlohmann::ordered_json meta = {
        {"printer", impresora_}, {"doc_name", titulo_}, {"dpi", d.dpi}, {"width", d.ancho}, {"ops", std::move(ops_)}};
    const std::string pdf = lienzo_.pdf(d);
    if (pdf.empty() || !cola_.guardar({{".pdf", pdf}, {".json", json(meta)}}))
      return fallo(noEnvia + "no se pudo escribir en la carpeta de captura");
    return {};
  }

  int crearFuente(int px, int peso, const std::string& cara) override {
    const int id = DispositivoCairo::crearFuente(px, peso, cara);
    // px_ is indexed by id - 1, so the base class must hand out ids from 1. The size is kept here
    // because medir works from it and not from the font.
    if (static_cast<int>(px_.size()) < id) px_.resize(id, 0);
    px_[id - 1] = px;
    ops_.push_back({{"op", "font"}, {"id", id}, {"px", px}, {"weight", peso}, {"face", cara}});
    return id;
  }
  void liberarFuente(int f) override {
    DispositivoCairo::liberarFuente(f);
    // With the size back at 0, text in a released font measures as nothing. The release itself is
    // not recorded in ops_.
    if (f >= 1 && f <= static_cast<int>(px_.size())) px_[f - 1] = 0;
  }

  Medida medir(std::string_view t, int f) override {
    const int px = pxDe(f);
    if (t.empty() || px == 0) return {};
    return {anchoCaptura(t, px), px};
  }
  void texto(int x, int y, int f, std::string_view t) override {
    ops_.push_back({{"op", "text"}, {"x", x}, {"y", y}, {"font", f}, {"text", std::string(t)}});
    DispositivoCairo::texto(x, y, f, t);
  }
  void linea(int x1, int y1, int x2, int y2, int g) override {
    ops_.push_back({{"op", "line"}, {"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}, {"w", g}});
    DispositivoCairo::linea(x1, y1, x2, y2, g);
  }
  void rellenar(int x, int y, int w, int h) override {
    ops_.push_back({{"op", "rect"}, {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"rop", "BLACKNESS"}});
    DispositivoCairo::rellenar(x, y, w, h);
  }

 private:
  void op(const char* nombre) { ops_.push_back({{"op", nombre}}); }
  // A stray byte of invalid UTF-8 is written as U+FFFD.
  static std::string json(const nlohmann::ordered_json& j) {
    // The default handler would throw on invalid UTF-8, and one bad byte would cost the whole
    // document.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  int pxDe(int f) const { return f >= 1 && f <= static_cast<int>(px_.size()) ? px_[f - 1] : 0; }
  ColaCaptura& cola_;
  std::string impresora_;
  std::string titulo_;
  bool iniciado_ = false;
  std::vector<int> px_;  // by font id − 1; 0 once released
  nlohmann::ordered_json ops_ = nlohmann::ordered_json::array();
};

}  // namespace

// One character's width is rounded first and then multiplied, so the widths of two pieces add up
// to that of the whole. At 24 px, 0.6 × 24 = 14.4 rounds to 14, and "Año", four bytes but three
// code points, is 42 wide.
int anchoCaptura(std::string_view texto, int px) {
  return puntosDeCodigo(texto) * static_cast<int>(std::lround(0.6 * px));
}

std::unique_ptr<DispositivoDibujo> crearDispositivoCaptura(ColaCaptura& cola, const std::string& impresora) {
  return std::make_unique<DispositivoCaptura>(cola, impresora);
}

}  // namespace tarvo::impresion
