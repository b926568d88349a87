#pragma once
// The open account a waiter's request refers to: by the account reference
// first (each kind with its own window), then by the table's names among the
// accounts of the last 18 hours.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "waiter/recepcion/comanda_remota.h"

namespace tarvo {
class App;
}
namespace tarvo::bd {
class Enlace;
}

namespace tarvo::waiter {

enum class ClaseSolicitud { ronda, cancelacion, alerta, liberacion, precuenta };

struct CuentaEncontrada {
  std::string id;
  double total = 0, propina = 0, total_pagado = 0;
  std::string estado_mesa;
  std::string nombre_eventual, mesero_nombre;  // '' when NULL
};

// One open account of the last 18 hours, as the name match reads it.
struct CandidataNombre {
  std::string id, mesa_identificador, nombre_eventual;
};

// The first candidate (newest first) whose names match the table; the
// release and the pre-bill first take one whose id is the table text.
// Waiter text is compared as text, never as a pattern.
std::optional<std::size_t> elegirPorNombres(const std::vector<CandidataNombre>& candidatas, const MesaComanda& mesa,
                                            ClaseSolicitud clase);

// None when no open account matches, or when the database cannot be read.
std::optional<CuentaEncontrada> buscarCuentaDeComanda(App& app, const ComandaRemota& c, ClaseSolicitud clase);
// The same on a connection the caller holds (its reads join the caller's).
std::optional<CuentaEncontrada> buscarCuentaDeComanda(bd::Enlace& con, const ComandaRemota& c, ClaseSolicitud clase);

}  // namespace tarvo::waiter
