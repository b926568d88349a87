#pragma once
// Telling the cloud a waiter's request was taken in, and the payment alerts
// the page lists and dismisses.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resultado.h"
#include "waiter/recepcion/comanda_remota.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}

namespace tarvo::waiter {

// Adds the handled mark to Comandas_Externas when missing. Until it stands
// (a failure is logged and tried again by the next call) no request may be
// handled: without the mark a repeat would be applied twice.
Resultado<void> asegurarColumnaManejado(App& app);

// Marks the local row handled, then tells the cloud (its function, else the
// table); 'recibido' locally once the cloud has answered. Never fails.
void marcarComandaRecibida(App& app, const std::string& id);

// The handled mark taken inside the handler's own transaction, before it
// writes anything: true when this transaction now holds it (the request is
// filed here if its filing was lost), false when an earlier run handled the
// request (the caller then changes nothing). An error when the mark cannot
// be written.
Resultado<bool> reclamarComanda(bd::Enlace& tx, const ComandaRemota& c);

// The cloud half of the above, once the handler's commit stands.
void acusarComandaEnNube(App& app, const std::string& id);

// For the length of one intake run: every acknowledgement of the run goes
// where the run's settings say, over a few kept connections, instead of
// reading the settings and connecting again for each request. They are sent
// beside the run, so a request's handling never waits for the cloud's
// answer to the one before; the run ends once every one is sent (each once),
// and the rows the cloud took are marked 'recibido' together.
class VueltaDeAcuses {
 public:
  explicit VueltaDeAcuses(App& app);
  ~VueltaDeAcuses();
  VueltaDeAcuses(const VueltaDeAcuses&) = delete;
  VueltaDeAcuses& operator=(const VueltaDeAcuses&) = delete;

 private:
  App& app_;
};

// A request that cannot be applied: marked handled here, logged with its
// reason and acknowledged to the cloud as refused, with the reason in its
// row. Nothing of it is applied.
void rechazarComanda(App& app, const std::string& id, const std::string& motivo);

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
