#pragma once
// The cloud's copy of a corrected sale, rewritten directly after the local
// commit. Every answer is ignored: the queued patch catches up later.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Deletes the sale's cloud payments, posts `pagos` (none: no post) and
// patches the invoice with `factura`, on a task of the App. `conLike` says
// whether the substring delete may be sent.
void reescribirVentaEnNube(App& app, const std::string& pedidoId, std::vector<PagoNube> pagos, const std::string& fecha,
                           const nlohmann::json& factura, bool conLike);

// Patches the method of one cloud payment (or all of the sale's), on a task.
void cambiarMetodoEnNube(App& app, const std::string& pedidoId, const std::string& pagoId, const std::string& metodo,
                         bool conLike);

}  // namespace tarvo::pos
