#pragma once
// The printers and the receipt format: printer columns of row 1 of
// Configuracion_Local, read and saved as one record.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;

// Members are named as their columns, which are also the JSON keys, in this
// order. A default-made record is the all-empty one that callers which go
// on without the settings use: GetPrinterConfig(app).value_or(PrinterConfig{}).
struct PrinterConfig {
  std::string impresora_recibo;
  std::string impresora_cocina;
  std::string impresora_credito;
  std::string tipo_impresora_recibo;  // "escpos": raw tickets; anything else: drawn pages first
  std::string papel_recibo;           // "58mm" prints 32 columns, anything else 48
  int64_t copias_recibo = 0;
  int64_t copias_cocina = 0;
  std::string margen_recibo;  // JSON object of margins in millimetres
  std::string cabecera_recibo;
  std::string pie_recibo;
  std::string nombre_empresa;  // never stored here: tickets take it from the settings
  bool recibo_logo = false;
  bool logo_full_width = false;
  bool recibo_nombre = false;
  bool recibo_barras = false;
  std::string recibo_moneda;  // "usd", "bs" or "ambos"
  bool recibo_propina = false;
  std::string fuente_recibo;
  int64_t tamano_fuente_recibo = 0;  // percent
  int64_t tamano_fuente_cocina = 0;  // percent
};

// The most copies of one ticket any call, station or setting may ask for.
inline constexpr int64_t kMaxCopias = 10;
// A stored count as printed: 0 or less as `porDefecto`, at most kMaxCopias.
int64_t copiasGuardadas(int64_t n, int64_t porDefecto = 1);
// Copies asked for by an operation: more than kMaxCopias are refused.
Resultado<void> validarCopias(int64_t n);

nlohmann::ordered_json aJsonOrdenado(const PrinterConfig& c);
void to_json(nlohmann::json& j, const PrinterConfig& c);
// Missing or null keys read as empty, as the page may send a partial record.
void from_json(const nlohmann::json& j, PrinterConfig& c);

// One read of row 1, NULL columns as their defaults, copies as
// copiasGuardadas reads them, sizes as stored. A missing row is an error.
Resultado<PrinterConfig> GetPrinterConfig(App& app);

// Saves the nineteen stored fields (copies of 0 or less as 1; more than
// kMaxCopias refused, nothing saved), creating
// row 1 first when it is missing; then mirrors the kitchen printer (when
// named), copies and size (when above 0) into the principal station,
// statement by statement, their failures ignored.
Resultado<void> SavePrinterConfig(App& app, PrinterConfig cfg);

}  // namespace tarvo
