#pragma once
// Kitchen orders sent to the display screens through the cloud: one call per
// send, never retried or queued.
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"
#include "printing/estaciones/estacion_impresion.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

inline constexpr std::chrono::seconds kLimiteEnvioPantalla{6};

// The station's lines, then the rest of the round for reference (matched by
// product, name and comment, as a multiset). Each line carries the order and
// its round, so a screen that gets one send twice can tell it is a repeat.
nlohmann::ordered_json itemsParaPantalla(const std::vector<pos::ItemCarrito>& deEstacion,
                                         const std::vector<pos::ItemCarrito>& deRonda, const std::string& pedidoId);

Resultado<void> EnviarComandaPantallaDigital(App& app, const std::string& pedidoId,
                                             const std::vector<pos::ItemCarrito>& deEstacion,
                                             const std::vector<pos::ItemCarrito>& deRonda, const std::string& mesa,
                                             const std::string& mesero, const EstacionImpresion& estacion,
                                             bool esCancelacion, const std::string& comentarioGeneral);

// A finished sale: every line is the screens' own.
Resultado<void> EnviarComandaDirectaKDS(App& app, const std::string& pedidoId,
                                        const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                        const std::string& mesero);

}  // namespace tarvo::orders
