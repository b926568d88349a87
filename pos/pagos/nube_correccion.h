#pragma once
// The cloud's copy of a corrected sale. Every correction goes through the
// outbox: its row carries the invoice's new figures and the payments that
// replace the cloud's, and the outbox's sender below applies them.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base_datos/pool.h"
#include "core/nube/destino.h"
#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// The bank data of a payment the correction left as it was.
struct DatosBancoPago {
  std::string referencia;
  std::string cuenta;
  std::string comprobante;
  bool verificado = false;
};

struct PagoNube {
  std::string id;    // "" draws a fresh one for the cloud
  std::string tipo;  // already defaulted
  double monto = 0;
  std::optional<DatosBancoPago> banco;  // only for a payment kept as it was
  std::string fecha;                    // its own date; "" takes the correction's
};

// Whether `id` may key the cloud's substring match of payment ids: only a
// plain id of letters, digits, "-" and "_", at most 64 long. Anything else
// could match payments of unrelated sales.
bool idAptoParaLike(std::string_view id);

// The query value "like.*<id>*" with LIKE's own wildcards in the id escaped
// and the id query-escaped.
std::string filtroLikeId(std::string_view id);

// The member of a correction's outbox row that lists its payments; a row
// without it only patches the invoice.
inline constexpr const char* kPagosCorreccion = "pagos";

// The payments as the row carries them, each as the cloud stores it but for
// its invoice and company, which the sender adds. The ids are drawn here,
// once, so a row sent twice posts the same payments.
nlohmann::json pagosParaNube(const std::vector<PagoNube>& pagos, const std::string& fecha);

// Sends a queued correction of the sale `pedidoId`: finds the cloud's
// invoice (by the till's id, else by its own id for a sale pulled from the
// cloud), deletes its payments, posts the row's, and patches the invoice with
// the row's other members. Sent again it leaves the same state. Without that
// invoice in the cloud it fails and sends nothing else: the row waits.
// Renews the session once on 401 or 403; the new token is left in `token`.
Resultado<void> enviarCorreccionNube(App& app, http::Cliente& cliente, const nube::DestinoNube& destino,
                                     std::string& token, const std::string& pedidoId, const nlohmann::json& fila);

// Queues on `tx` the sale's whole payment state for the cloud: `cifras`, the
// invoice's figures, and `pagos`, every payment it now has. Its earlier rows
// still waiting go: they would only bring back what this one replaced.
// Gives the row's id, for an immediate send once `tx` is confirmed.
Resultado<std::string> encolarPagosVenta(bd::Enlace& tx, const std::string& pedidoId, nlohmann::json cifras,
                                         const std::vector<PagoNube>& pagos, const std::string& fecha);

}  // namespace tarvo::pos
