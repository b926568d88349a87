#pragma once
// Which sender carries each outbox row. The table is held per App: each
// sender's owner installs its slot at start-up, and tests put recording
// fakes in its place.
//
// Rules, the first that matches wins (texts compared exactly):
//   1 `cuadre`:             entity "cuadre_detallado" or "cierres_caja"
//   2 `abonoCredito`:       entity "abono_credito"
//   3 `anulacion`:          entity "anular_venta_rpc" or "anulacion_pos"
//   4 `correccionPagos`:    UPDATE whose entity contains "ventas_facturas?" and whose
//                           payload lists the payments under "pagos" (pos::enviarCorreccionNube)
//   5 `actualizacionVenta`: UPDATE whose entity contains "ventas_facturas?"
//   6 `venta`:              a top-level "factura" in the payload, or entity "ventas_facturas"
//   7 `rest`:               anything else (enviarViaREST)
//
// Installing a sender: fill its slot from the start-up of the subsystem that
// owns it. Sync's own (rules 3 to 7) are the table's defaults. A sender of a subsystem
// below sync that sync must not include (the debt payment of closing/) is
// installed by the composition root, app/, after the subsystems have started:
//
//   sync::salida::emisoresSalida(app).abonoCredito = [](App& a, const sync::salida::OutboxItem& f,
//       const nlohmann::json&, http::Cliente& c, const std::string& url, const std::string& clave,
//       std::string& token) {
//     return closing::deudas::enviarAbonoCreditoNube(c, url, clave, token, f.Payload);
//   };
//
// Until a slot is filled its placeholder fails with "sin emisor para
// <entidad> todavía": neither transient nor permanent, so the row waits by
// back-off and is paused, never quarantined or lost.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"
#include "sync/salida/fila.h"

namespace tarvo {
class App;
namespace bd {
class Pool;
}
}  // namespace tarvo

namespace tarvo::sync::salida {

class BajasDeRonda;

// A sender sends one row with `token` as bearer and returns nothing only when
// the cloud accepted it. A renewal it makes leaves the new token in `token`.
using Emisor = std::function<Resultado<void>(App& app, const OutboxItem& fila, const nlohmann::json& payload,
                                             http::Cliente& cliente, const std::string& url,
                                             const std::string& clave, std::string& token)>;

struct EmisoresSalida {
  EmisoresSalida();
  Emisor cuadre;
  Emisor abonoCredito;
  Emisor anulacion;
  Emisor correccionPagos;
  Emisor actualizacionVenta;
  Emisor venta;
  Emisor rest;
};

EmisoresSalida& emisoresSalida(App& app);

enum class Regla { Cuadre = 1, AbonoCredito, Anulacion, CorreccionPagos, ActualizacionVenta, Venta, Rest };

Regla reglaDeSalida(const OutboxItem& fila, const nlohmann::json& payload);

// Calls exactly one sender, the one the rules pick, with the row held
// against the other path (worker or immediate flush): a row read before
// being held that has left `db` meanwhile (sent by the other path, or made
// moot by a newer state) is not sent and counts as accepted, and an
// accepted row leaves `db` (with the older rows it supersedes) before it is
// let go, so no earlier read of it sends it again. A row of a whole-state
// entity goes in that entity's turn (en_serie.h), and a copy of it with a
// newer row of the entity queued is dropped unsent, as accepted. The
// payment corrections of one sale go one at a time too: two replacements
// of its payments sent at once would leave both. With `bajas`, an accepted
// sale's removal joins them instead (bajas_ronda.h); a row noted there
// counts as gone too.
Resultado<void> despacharSalida(App& app, bd::Pool& db, const OutboxItem& fila, const nlohmann::json& payload,
                                http::Cliente& cliente, const std::string& url, const std::string& clave,
                                std::string& token, BajasDeRonda* bajas = nullptr);

// One row as the worker and the immediate flush send it: its payload read
// as a JSON object (else "payload JSON inválido"), sent by despacharSalida,
// and a failure classed by clasificarFallo. A failure always has a text
// ("error sin texto" at least): the row keeps it as its last error.
Resultado<void> enviarFila(App& app, bd::Pool& db, const OutboxItem& fila, http::Cliente& cliente,
                           const std::string& url, const std::string& clave, std::string& token,
                           BajasDeRonda* bajas = nullptr);

}  // namespace tarvo::sync::salida
