/*
 * Builds the name of a new account from the table text and the customer's name, using plain text
 * rules and no stored state. Comparisons are made in lower case, while the result keeps the
 * spelling given. A name the account already has overrides everything else.
 */
#include "waiter/manejadores/nombre_cuenta.h"

#include <array>

#include "core/texto/minusculas.h"
#include "platform/texto.h"

namespace tarvo::waiter {

namespace {

// An empty parte is found in any text, so callers test for an empty customer first.
bool contiene(std::string_view s, std::string_view parte) { return s.find(parte) != std::string_view::npos; }

// After a leading "mesa " in any case, trimmed; else the text itself.
std::string sinMesa(const std::string& texto) {
  if (minusculasUnicode(texto).starts_with("mesa ")) return recortar(std::string_view(texto).substr(5));
  return texto;
}

}  // namespace

// "A5" passes by its digit and "Terraza norte" by its prefix; "Ana" fails both.
bool esMesaFisica(std::string_view texto) {
  const std::string t = recortar(minusculasUnicode(texto));
  if (t.empty()) return false;
  for (char c : t)
    if (c >= '0' && c <= '9') return true;
  constexpr std::array<std::string_view, 10> kPrefijos{"mesa",   "m-",  "barra", "terraza", "salon",
                                                       "balcon", "vip", "piso",  "area",    "zona"};
  for (auto p : kPrefijos)
    if (t.starts_with(p)) return true;
  return false;
}

std::string mesaDeRonda(std::string_view mesaIdentificador) {
  std::string t = recortar(mesaIdentificador);
  const std::string m = minusculasUnicode(t);
  if (contiene(m, "sin asignar") || contiene(m, "sin_asignar")) return {};
  return t;
}

bool esPedidoSovantela(std::string_view mesaRonda, std::string_view meseroNombre) {
  return contiene(minusculasUnicode(mesaRonda), "sovantela") || contiene(minusculasUnicode(meseroNombre), "sovantela");
}

std::string nombreCuentaMesero(const DatosNombreCuenta& d) {
  if (!d.nombreGuardado.empty()) return d.nombreGuardado;
  const std::string& mesa = d.mesaRonda;
  const std::string cliente = recortar(d.cliente);
  const std::string mesaMin = minusculasUnicode(mesa);
  const std::string clienteMin = minusculasUnicode(cliente);
  const std::string numeroMin = minusculasUnicode(sinMesa(mesa));
  // These orders keep the table text as it is, with no "Mesa " put in front.
  if (d.sovantela) {
    if (cliente.empty() || contiene(mesaMin, clienteMin)) return mesa;
    return mesa + " - " + cliente;
  }
  const bool generica = mesa.empty() || mesaMin.starts_with("orden") || mesaMin.starts_with("pedido") ||
                        mesaMin.starts_with("delivery");
  // The "mesa " prefix is ignored on both sides, so table "Mesa 5" and customer "5" count as the
  // same.
  const bool iguales =
      !cliente.empty() && (mesaMin == clienteMin || numeroMin == minusculasUnicode(sinMesa(cliente)));
  if (generica || mesaMin.starts_with("mesa ") || iguales) {
    if (!cliente.empty() && (mesa.empty() || iguales)) {
      if (mesaMin.starts_with("mesa ")) return mesa;
      // Table "5" with customer "5" gives "Mesa 5"; an empty table with customer "Ana" falls
      // through to "Ana".
      if (esMesaFisica(mesa)) return "Mesa " + mesa;
      return cliente;
    }
    // The customer is added only when neither text repeats the other: "Mesa 5" and "Ana" give
    // "Mesa 5 - Ana", but "Ana mesa 5" leaves "Mesa 5".
    if (!cliente.empty() && !mesa.empty() && !contiene(mesaMin, clienteMin) && !contiene(clienteMin, numeroMin))
      return mesa + " - " + cliente;
    return mesa.empty() ? "Orden" : mesa;
  }
  // The table is not empty here and lacks the word, so "5" and "Ana" give "Mesa 5 - Ana".
  return cliente.empty() ? "Mesa " + mesa : "Mesa " + mesa + " - " + cliente;
}

}  // namespace tarvo::waiter
