#pragma once
// What the kitchen round and the cancellation dispatch share: the reads,
// the walk over the jobs with its pauses and labels, the drawn-then-raw
// retries, the "DESPACHO" printer and the background screen send.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/configuracion/config_local.h"
#include "orders/cocina/despacho_cocina.h"
#include "orders/cocina/rutas_comanda.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo::orders {

struct LecturaDespacho {
  PrinterConfig pc;
  ConfigLocal cfg;
  std::vector<EstacionImpresion> estaciones;  // empty also when unreadable
};
LecturaDespacho leerDespacho(App& app);

// For each job with lines and a printer: the 600 ms pause before every job
// but the first, then `f` with the job, its printer and its label. `f`
// answers true when the printer did not answer: the walk's later jobs on
// that printer are skipped, since each would wait as long.
void recorrerTrabajos(App& app, const LecturaDespacho& l, const std::vector<TrabajoComanda>& trabajos,
                      const std::function<bool(const TrabajoComanda&, const std::string& impresora,
                                               const std::string& etiqueta)>& f);

// Up to three drawn attempts (unless `soloCruda`), then up to two raw ones;
// the drawn errors are never reported, only the last raw one. A printer
// that did not answer within the job bound is tried no more: its error
// returns at once.
Resultado<void> imprimirConRespaldo(App& app, bool soloCruda, const std::function<Resultado<void>()>& dibujada,
                                    const std::function<Resultado<void>()>& cruda);

inline bool sinRespuesta(const Resultado<void>& r) { return !r && r.error().tipo == TipoError::SinRespuesta; }

bool soloEscPos(const EstacionImpresion& e, const PrinterConfig& pc);

// The kitchen printer, else the receipt printers, untrimmed; "" for none.
std::string impresoraDespacho(const LecturaDespacho& l);
inline constexpr const char* kSinImpresoraDespacho = "debes configurar una impresora en los Ajustes";
// The station the raw "DESPACHO" ticket prints as.
EstacionImpresion estacionDespacho(const PrinterConfig& pc);

// Started on the App's tasks and never awaited; its failure is logged by
// the send itself.
void lanzarEnvioPantalla(App& app, const std::string& pedidoId, std::vector<pos::ItemCarrito> deEstacion,
                         std::vector<pos::ItemCarrito> deRonda, const std::string& mesa, const std::string& mesero,
                         EstacionImpresion estacion, bool esCancelacion, std::string comentario);

}  // namespace tarvo::orders
