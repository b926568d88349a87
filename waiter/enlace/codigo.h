#pragma once
// The pairing code a waiter types once on a phone ("MESA-" and four
// characters), kept in the settings row and published on the branch's cloud
// row with the till's instance and effective rate.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

inline constexpr std::string_view kAlfabetoCodigo = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// `n` characters of the alphabet, each from one cryptographic byte.
std::string generarCodigoAleatorio(std::size_t n);

// The stored code as it is; else a new one stored and uploaded in the background.
Resultado<std::string> GenerarCodigoTerminal(App& app);
// A new code (waiters reconnect with it); the old one when it cannot be cleared.
Resultado<std::string> RegenerarCodigoTerminal(App& app);
Resultado<std::string> ObtenerCodigoTerminal(App& app);

// "DEVICE:%s|TASA:%.4f|PUNTOS:%.2f".
std::string estadoSistemaPos(const std::string& instancia, double tasaBcvNube, double puntosAjuste);

// PATCH of the branch's `sedes` row; logged, never reported.
void subirCodigoTerminalNube(App& app, const std::string& codigo);

}  // namespace tarvo::waiter
