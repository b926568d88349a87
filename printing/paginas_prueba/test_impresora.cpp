/*
 * Runs the printer test, choosing between the drawn page and raw ESC/POS bytes and falling back
 * from the first to the second.
 */
#include "printing/paginas_prueba/test_impresora.h"

#include <fmt/format.h>

#include "core/zona_horaria/reloj.h"
#include "platform/registro.h"
#include "printing/cola_app.h"
#include "printing/configuracion/printer_config.h"
#include "printing/escpos/codificacion.h"
#include "printing/escpos/comandos.h"
#include "printing/escpos/imprimir_raw.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"

namespace tarvo {

using namespace std::string_view_literals;

// Builds the whole page as one byte string. Commands go in as they are and the fixed texts pass
// through encodeESCPOS; the scale and date lines are plain ASCII.
std::string paginaPruebaEscPos(long long porcentaje, const std::tm& t) {
  std::string b;
  b += escpos::kInicializar;
  b += escpos::bandaTamano(porcentaje);
  b += escpos::kCentrar;
  b += escpos::kNegritaActiva;
  b += encodeESCPOS("=== TARVO POS ===\n");
  b += escpos::kNegritaInactiva;
  b += escpos::kIzquierda;
  b += encodeESCPOS("Pagina de prueba\n");
  b += fmt::format("Escala: {}%\n", porcentaje);
  b += fechaHora24(t) + "\n";
  b += escpos::kCentrar;
  b += encodeESCPOS("Impresora OK!\n");
  // Three feeds, not the tickets' five, then the cut.
  b += "\x0A\x0A\x0A\x1D\x56\x41\x03"sv;
  return b;
}

Resultado<void> TestImpresora(App& app, const std::string& impresora) {
  if (impresora.empty()) return fallo("debes seleccionar una impresora primero", TipoError::Validacion);
  // A failed settings read does not stop the test: it goes on with default settings.
  const PrinterConfig cfg = GetPrinterConfig(app).value_or(PrinterConfig{});
  if (cfg.tipo_impresora_recibo != "escpos") {
    auto dibujada = TestImpresoraGDI(app, impresora, cfg);
    if (dibujada) return {};
    // The drawn page's error ends here in the log; the caller gets the raw sender's result
    // instead.
    logf("[Impresion] página de prueba dibujada fallida en '{}', se envía la ESC/POS: {}", impresora,
         dibujada.error().mensaje);
  }
  return ImprimirRaw(colaDe(app), impresora, paginaPruebaEscPos(tipoPrueba(impresora, cfg).escala, horaLocal()));
}

}  // namespace tarvo
