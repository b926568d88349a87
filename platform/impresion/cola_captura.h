#pragma once
// The capture backend: documents written into a folder instead of reaching
// a spooler, for tests and the test tools outside the repository, which
// read these exact names and formats.
//
//   TARVO_PRINT_CAPTURE_DIR       the folder; setting it selects this backend
//   TARVO_PRINT_CAPTURE_PRINTERS  the printers that exist, comma-separated, in order
//   TARVO_PRINT_CAPTURE_FAIL      steps made to fail: "printer:kind" (every time) or
//                                 "printer:kind@k" (only its k-th time, counted per
//                                 printer and kind from 1), comma-separated; kinds are
//                                 open, startdoc, write, gdi-open, gdi-startdoc, gdi-enddoc,
//                                 and timeout (a document, raw or drawn, whose printer
//                                 never answered: it ends as the job bound ends one)
//   TARVO_PRINT_CAPTURE_DPI       the resolution drawn pages are told (0 when unset)
//   TARVO_PRINT_CAPTURE_WIDTH     their printable width in pixels (0 when unset)
//
// Each raw document becomes NNNNNN.raw (its bytes) and NNNNNN.json
// ({"printer", "doc_name", "datatype", "pages"}); each drawn document
// NNNNNN.pdf and NNNNNN.json (see dispositivo_captura.h). One counter per
// backend numbers both kinds, from 000001 in an empty folder and otherwise
// after the highest number already there. The files are written under a
// temporary name and renamed, the .json last, so a reader that sees the
// .json finds the whole document; a failed document leaves no files. The
// printer name is only ever inside the .json, never in a file name.
#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/impresion/cola.h"

namespace tarvo::impresion {

enum class PasoCaptura { Abrir, IniciarDocumento, Escribir, GdiAbrir, GdiIniciarDocumento, GdiTerminarDocumento, SinRespuesta };

struct ReglaFallo {
  std::string impresora;
  PasoCaptura paso = PasoCaptura::Abrir;
  int vez = 0;  // 0: every time
};

struct OpcionesCaptura {
  std::filesystem::path carpeta;
  std::vector<std::string> impresoras;
  std::vector<ReglaFallo> fallos;
  int dpi = 0;
  int ancho = 0;
};

// Entries that do not parse are left out (and logged).
std::vector<ReglaFallo> analizarFallosCaptura(std::string_view texto);
OpcionesCaptura opcionesCapturaDeEntorno();

class ColaCaptura final : public ColaImpresion {
 public:
  explicit ColaCaptura(OpcionesCaptura o);

  std::vector<std::string> destinos() override;
  Resultado<void> imprimirRaw(const std::string& impresora, std::string_view datos) override;
  Resultado<std::unique_ptr<DispositivoDibujo>> abrirDispositivo(const std::string& impresora) override;

  bool existe(const std::string& impresora) const;
  // Counts this occurrence of `paso` for `impresora` and tells whether it
  // is one of those made to fail.
  bool fallaAhora(const std::string& impresora, PasoCaptura paso);
  const OpcionesCaptura& opciones() const { return o_; }

  // One document under the next number: each part is (extension, bytes),
  // written in order; the last should be the ".json". False, with nothing
  // left behind, when the folder refuses one.
  bool guardar(std::initializer_list<std::pair<std::string_view, std::string_view>> partes);

 private:
  OpcionesCaptura o_;
  std::atomic<int> ultimo_{0};
  std::mutex m_;
  std::map<std::pair<std::string, PasoCaptura>, int> veces_;
};

}  // namespace tarvo::impresion
