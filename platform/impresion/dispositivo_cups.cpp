/*
 * Prints one drawn document as a PDF job on a CUPS queue. Opening looks up the destination and
 * reads its default resolution and width; after that the drawing calls inherited from the base
 * only add to the cairo recording. Starting the document creates an empty job, and ending it
 * renders the recording and hands the bytes to the sender, which waits for the result. The job id
 * is shared state: non-zero means a job is open and still has to be sent or cancelled.
 */
#include "platform/impresion/dispositivo_cups.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/impresion/lienzo_cairo.h"
#include "platform/impresion/trabajo_cups.h"

namespace tarvo::impresion {

namespace {

// Dots per inch; a value given per centimetre is converted, so 80 per cm gives 203.2 and returns
// 203.
int resolucionDe(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  ipp_attribute_t* a = cupsFindDestDefault(http, dest, info, "printer-resolution");
  if (!a || ippGetValueTag(a) != IPP_TAG_RESOLUTION) return 0;
  ipp_res_t unidades;
  int y = 0;
  ippGetResolution(a, 0, &y, &unidades);
  return unidades == IPP_RES_PER_CM ? static_cast<int>(std::lround(y * 2.54)) : y;
}

// Sizes come in hundredths of a millimetre.
int anchoDe(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int dpi) {
  cups_size_t medio;
  if (dpi <= 0 || !cupsGetDestMediaDefault(http, dest, info, 0, &medio)) return 0;
  // The side margins come off first: 8000 wide with margins of 400 each leaves 7200, and at 203
  // dpi 7200 × 203 ÷ 2540 rounds to 575 pixels.
  const int util = medio.width - medio.left - medio.right;
  return util > 0 ? static_cast<int>(std::lround(util * dpi / 2540.0)) : 0;
}

class DispositivoCups final : public DispositivoCairo {
 public:
  DispositivoCups(std::string impresora, std::chrono::seconds limite) : impresora_(std::move(impresora)), limite_(limite) {}
  // A document begun but never ended leaves its id here, so destroying the device cancels the
  // empty job instead of leaving it in the queue.
  ~DispositivoCups() override {
    if (trabajo_ != 0) cancelarTrabajo(impresora_, trabajo_);
  }

  Resultado<void> abrir() {
    if (!c_) return fallo(fmt::format(kNoAbre, impresora_, kSinServicio), TipoError::Red);
    cups_dest_t* dest = cupsGetNamedDest(c_.get(), impresora_.c_str(), nullptr);
    if (!dest) return fallo(fmt::format(kNoAbre, impresora_, razonCups()), TipoError::NoEncontrado);
    // A destination that gives no details still opens; both measures then stay 0.
    if (cups_dinfo_t* info = cupsCopyDestInfo(c_.get(), dest)) {
      // Resolution comes before width, because the width is worked out from it.
      dpi_ = resolucionDe(c_.get(), dest, info);
      ancho_ = anchoDe(c_.get(), dest, info, dpi_);
      cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return {};
  }

  int resolucion() const override { return dpi_; }
  int ancho() const override { return ancho_; }

  Resultado<void> iniciarDocumento(const std::string& titulo) override {
    titulo_ = titulo;
    trabajo_ = cupsCreateJob(c_.get(), impresora_.c_str(), titulo_.c_str(), 0, nullptr);
    if (trabajo_ == 0) return fallo(fmt::format(kNoInicia, impresora_, razonCups()));
    return {};
  }
  // Page boundaries do nothing: all drawing lands in the one recording, which becomes a single
  // page.
  void iniciarPagina() override {}
  void terminarPagina() override {}

  Resultado<void> terminarDocumento(const Disposicion& d) override {
    if (trabajo_ == 0) return fallo(fmt::format(kNoInicia, impresora_, "el documento no empezó"));
    const int trabajo = std::exchange(trabajo_, 0);  // from here every way out cancels it itself
    const std::string pdf = lienzo_.pdf(d);
    if (pdf.empty()) {
      cancelarTrabajo(impresora_, trabajo);
      return fallo(fmt::format(kNoEnvia, impresora_, "no se pudo componer la página"));
    }
    return enviarDocumento(c_.get(), impresora_, trabajo, titulo_.c_str(), CUPS_FORMAT_PDF, pdf, limite_);
  }

 private:
  std::string impresora_;
  std::chrono::seconds limite_;
  Conexion c_;  // this document's own
  int dpi_ = 0;
  int ancho_ = 0;
  int trabajo_ = 0;
  std::string titulo_;
};

}  // namespace

Resultado<std::unique_ptr<DispositivoDibujo>> abrirDispositivoCups(const std::string& impresora,
                                                                     std::chrono::seconds limiteTrabajo) {
  auto d = std::make_unique<DispositivoCups>(impresora, limiteTrabajo);
  if (auto r = d->abrir(); !r) return fallo(r.error());
  return std::unique_ptr<DispositivoDibujo>(std::move(d));
}

}  // namespace tarvo::impresion
