#pragma once
// The ESC/POS kitchen and cancellation tickets of one station, one copy,
// always 32 columns. The kitchen dispatch of orders/ calls these; they
// print exactly what they are given.
#include <date/tz.h>

#include <optional>
#include <string>
#include <vector>

#include "core/configuracion/config_local.h"
#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"
#include "printing/comandas/comanda.h"
#include "printing/comandas/item_coordinacion.h"
#include "printing/configuracion/printer_config.h"
#include "printing/estaciones/estacion_impresion.h"

namespace tarvo {

class App;

// The bytes of a kitchen ticket at `ahora` (printed in the company zone of
// `zona_horaria`), with `apertura` as its "Apertura:" line when given.
std::string ticketComandaEscPos(const EntradaComanda& e, const ConfigLocal& cfg, const PrinterConfig& pc,
                                const EstacionImpresion& estacion, date::sys_seconds ahora,
                                const std::optional<std::string>& apertura);

// The bytes of a cancellation ticket; line comments are not printed.
std::string ticketCancelacionEscPos(const EntradaComanda& e, const ConfigLocal& cfg, const PrinterConfig& pc,
                                    const EstacionImpresion& estacion, date::sys_seconds ahora);

// Builds one kitchen ticket now and sends it; the result is ImprimirRaw's
// ("no hay impresora configurada" for an empty name). A reprint (round
// code −1) of a stored order carries the order's opening time.
Resultado<void> imprimirComandaEstacionRaw(App& app, const std::string& impresora, const std::string& ordenId,
                                           const std::vector<pos::ItemCarrito>& items, int64_t ronda,
                                           const ConfigLocal& cfg, const PrinterConfig& pc,
                                           const EstacionImpresion& estacion,
                                           const std::vector<ItemCoordinacion>& coordinacion, const std::string& mesa,
                                           const std::string& mesero, const std::vector<std::string>& otrasEstaciones);

Resultado<void> imprimirComandaCancelacionEstacionRaw(
    App& app, const std::string& impresora, const std::string& ordenId, const std::vector<pos::ItemCarrito>& items,
    const ConfigLocal& cfg, const PrinterConfig& pc, const EstacionImpresion& estacion, const std::string& mesa,
    const std::string& mesero, const std::vector<std::string>& otrasEstaciones);

}  // namespace tarvo
