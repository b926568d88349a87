#pragma once
// A manager's corrections of a finished sale's payments: the whole list of
// methods and amounts with the tip, the invoice left pending, or the method
// of one payment (or of all). Written locally with an audit row, then sent
// to the cloud in the background.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// One payment line of a correction.
struct PagoEdicion {
  std::string ID;  // empty for a new payment
  std::string Tipo;
  double Monto = 0;
};

void from_json(const nlohmann::json& j, PagoEdicion& p);
void to_json(nlohmann::json& j, const PagoEdicion& p);

// The tip and balance a correction stores.
struct CuadreCorreccion {
  double propina = 0;
  double pagado = 0;  // the payments' sum, rounded to cents
  double saldo = 0;
  bool conSaldo() const { return saldo > 0.009; }
};

// A negative tip asks for the excess over the total as tip; payments that
// cover exactly the consumption carry none.
CuadreCorreccion cuadrarCorreccion(double total, const std::vector<PagoEdicion>& pagos, double propina);

// Replaces the sale's payments and tip. The PIN must be a manager's.
Resultado<void> ActualizarPagosVentaCompleto(App& app, const std::string& pedidoId,
                                             const std::vector<PagoEdicion>& pagos, const std::string& pin,
                                             double propina);

// The correction with no payments and no tip: the whole total is owed.
Resultado<void> DejarFacturaPendiente(App& app, const std::string& pedidoId, const std::string& pin);

// An empty payment id changes every payment of the sale.
Resultado<void> CambiarMetodoPagoVenta(App& app, const std::string& pedidoId, const std::string& pagoId,
                                       const std::string& metodo, const std::string& pin);

}  // namespace tarvo::pos
