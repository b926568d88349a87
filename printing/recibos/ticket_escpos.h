#pragma once
// The receipt and the pre-bill as ESC/POS bytes: functions of their inputs
// and the time, so that a whole document can be compared.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracion/config_local.h"
#include "pos/registros/item_carrito.h"
#include "printing/configuracion/printer_config.h"
#include "printing/recibos/datos_ticket.h"

namespace tarvo {

// 32 columns on "58mm" paper, 48 on any other.
int columnasTicket(std::string_view papel);

// The lines, the article count, the subtotal and discount when the lines
// add up to more than the total, and the total, in the currencies asked;
// `conNotas` prints each line's comment under it.
void escribirItemsYTotalesESCPOS(std::string& buf, const std::vector<pos::ItemCarrito>& lineas, int ancho,
                                 std::string_view separador, bool dolares, bool bolivares, double total, double tasa,
                                 bool conNotas = false);

// `cfg` gives the receipt format (name, header, footer, currency, tip
// suggestion), `pc` the paper and the font size; `ahora` is the company's
// wall-clock time. `d.precuenta` chooses the pre-bill.
std::string ticketESCPOS(const DatosTicket& d, const ConfigLocal& cfg, const PrinterConfig& pc, const std::tm& ahora);

}  // namespace tarvo
