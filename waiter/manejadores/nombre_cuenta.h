#pragma once
// The name a waiter's round gives a new account, from the table the waiter
// typed and the customer's name.
#include <string>
#include <string_view>

namespace tarvo::waiter {

// Whether the text names a physical table: any digit, or a leading "mesa",
// "m-", "barra", "terraza", "salon", "balcon", "vip", "piso", "area", "zona".
bool esMesaFisica(std::string_view texto);

// The table text trimmed; "" when it says the table is not assigned.
std::string mesaDeRonda(std::string_view mesaIdentificador);

// The online channel's orders carry its word in the table or the waiter's name.
bool esPedidoSovantela(std::string_view mesaRonda, std::string_view meseroNombre);

struct DatosNombreCuenta {
  std::string nombreGuardado;  // the found account's name, "" without one
  bool sovantela = false;
  std::string mesaRonda;  // mesaDeRonda()
  std::string cliente;    // the parsed customer name
};

std::string nombreCuentaMesero(const DatosNombreCuenta& d);

}  // namespace tarvo::waiter
