#pragma once
// The CUPS device's drawing, with the PDF made in memory and kept instead of
// sent: a drawn page's whole cost without a scheduler.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/impresion/cola.h"
#include "platform/impresion/lienzo_cairo.h"

namespace tarvo::bench {

class DispositivoPdf final : public impresion::DispositivoCairo {
 public:
  int resolucion() const override { return 203; }
  int ancho() const override { return 575; }
  Resultado<void> iniciarDocumento(const std::string&) override { return {}; }
  void iniciarPagina() override {}
  void terminarPagina() override {}
  Resultado<void> terminarDocumento(const impresion::Disposicion& d) override {
    const std::string pdf = lienzo_.pdf(d);
    benchmark::DoNotOptimize(pdf.data());
    if (pdf.empty()) return fallo("sin pdf");
    return {};
  }
};

class ColaPdf final : public impresion::ColaImpresion {
 public:
  std::vector<std::string> destinos() override { return {"caja"}; }
  Resultado<void> imprimirRaw(const std::string&, std::string_view) override { return {}; }
  Resultado<std::unique_ptr<impresion::DispositivoDibujo>> abrirDispositivo(const std::string&) override {
    return std::make_unique<DispositivoPdf>();
  }
};

}  // namespace tarvo::bench
