/*
 * Reads screen names out of printer texts by their first colon and sorts stations into two cloud
 * kinds by name.
 */
#include "orders/pantallas/nombres.h"

#include "core/texto/minusculas.h"
#include "platform/texto.h"

namespace tarvo::orders {

std::string pantallaDeEnvio(std::string_view impresora) {
  std::string_view t = recortarEspacios(impresora);
  auto dos = t.find(':');
  if (dos == std::string_view::npos) return {};
  return recortar(t.substr(dos + 1));
}

std::string pantallaDeRegistro(std::string_view impresora, std::string_view nombreEstacion) {
  std::string_view t = recortarEspacios(impresora);
  // "pantalla: Barra" gives "Barra" and "Barra" stays whole, while "pantalla:" leaves nothing and
  // falls back to the station's name.
  std::string nombre = t.find(':') == std::string_view::npos ? std::string(t) : pantallaDeEnvio(t);
  return nombre.empty() ? recortar(nombreEstacion) : nombre;
}

std::string tipoEstacionNube(std::string_view nombreEstacion) {
  const std::string n = minusculasUnicode(nombreEstacion);
  // Substring match in lower case: "Pizzas" counts too.
  for (const char* caliente : {"cocina", "pizza", "parrilla"})
    if (n.find(caliente) != std::string::npos) return "COCINA";
  return "BARRA";
}

}  // namespace tarvo::orders
