#pragma once
// Telling the cloud a waiter's request was taken in, and the payment alerts
// the page lists and dismisses.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}

namespace tarvo::waiter {

// Adds the handled mark to Comandas_Externas once per App (the column is
// created when missing).
void asegurarColumnaManejado(App& app);

// Marks the local row handled, then tells the cloud (its function, else the
// table); 'recibido' locally once the cloud has answered. Never fails.
void marcarComandaRecibida(App& app, const std::string& id);

// The two halves of the above, for a handler that writes the mark with its
// own writes (after asegurarColumnaManejado) and before its tasks start, so
// no task of its own holds the write lock it would wait for.
void anotarComandaManejada(bd::Enlace& e, const std::string& id);
void acusarComandaEnNube(App& app, const std::string& id);

// `pagada`: the waiter took the money at the table.
void emitirAlertaPago(App& app, const std::string& mesa, const std::string& mesero, const std::string& cliente,
                      const std::string& metodo, const std::string& id, bool pagada = false);

struct AlertaPago {
  std::string id, mesa, mesero, cliente, metodo_pago_sugerido, fecha;
  // The waiter took the money at the table: the cashier must not charge it.
  bool pagada_en_mesa = false;
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(AlertaPago, id, mesa, mesero, cliente, metodo_pago_sugerido, fecha, pagada_en_mesa)
};

Resultado<std::vector<AlertaPago>> ObtenerAlertasPago(App& app);
Resultado<void> DismissAlertaPago(App& app, std::string id);
Resultado<int64_t> GetAlertasPagoCount(App& app);

}  // namespace tarvo::waiter
