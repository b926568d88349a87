/*
 * Lists the active bank accounts from the local table, and asks the cloud only while a till has
 * none and has not yet completed its first inward sync. The settings row supplies the branch that
 * filters the local read, the company the cloud is asked for and the sync stamp that decides
 * whether to ask. Accounts that arrive are stored and returned in the same call, so the next call
 * can find them locally. Failures are logged or passed over and shorten the list; none is reported
 * to the caller.
 */
#include "pos/metodos_pago/cuentas_bancarias.h"

#include "core/app/app.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"
#include "platform/puente/lector_json.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/metodos_pago/filtro_sede.h"
#include "pos/servicios_pos.h"

namespace tarvo::pos {

namespace {

// NULLs become empty text, so "never set" and "empty" take the same path in cuentasBancarias.
constexpr std::string_view kAjustes =
    "SELECT IFNULL(sede_id, ''), IFNULL(empresa_id, ''), IFNULL(ultima_sync_down, '') FROM Configuracion_Local "
    "WHERE id = 1";

// Ends inside its WHERE on purpose: locales appends the branch condition and then the ordering. It
// holds no placeholders, so the filter's arguments are the statement's only ones.
constexpr std::string_view kCuentasActivas =
    "SELECT id, alias, canal, banco, IFNULL(cedula_rif, ''), IFNULL(telefono, ''), "
    "IFNULL(correo_o_identificador, ''), IFNULL(titular, ''), IFNULL(sede_id, ''), activo FROM Cuentas_Bancarias "
    "WHERE activo = 1";
// The rowid keeps accounts with the same alias in a fixed order.
constexpr std::string_view kOrden = " ORDER BY alias ASC, rowid";

// The inward sync owns the full rows; a fetch only fills what it lacks and
// keeps the stored document, phone, identifier and holder.
constexpr std::string_view kGuardarDeNube =
    "INSERT INTO Cuentas_Bancarias (id, alias, canal, banco, cedula_rif, telefono, correo_o_identificador, titular, "
    "sede_id, activo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1) ON CONFLICT(id) DO UPDATE SET alias = excluded.alias, "
    "canal = excluded.canal, banco = excluded.banco, sede_id = excluded.sede_id, activo = 1";

struct Ajustes {
  std::string sede, empresa, ultimaSyncDown;
};

std::vector<CuentaBancaria> locales(bd::Pool& db, const std::string& sede) {
  const FiltroSede filtro = filtroSede(sede);
  std::vector<CuentaBancaria> cuentas;
  auto r = db.consultar(std::string(kCuentasActivas) + filtro.condicion + std::string(kOrden), filtro.args,
                        [&](const bd::Fila& f) {
                          if (f.esNulo(0)) return;
                          // Values are placed by position, so the SELECT's columns and the fields
                          // of CuentaBancaria must keep the same order; a change to one needs the
                          // other.
                          cuentas.push_back({f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.texto(5),
                                             f.texto(6), f.texto(7), f.texto(8), f.entero(9) == 1});
                        });
  // A failed read returns an empty list, which cuentasBancarias cannot tell from an empty table,
  // so it may go on to ask the cloud.
  if (!r) {
    logf("[Cuentas] Error consultando cuentas bancarias locales: {}", r.error().mensaje);
    return {};
  }
  return cuentas;
}

// The cloud's rows, or nothing when the answer is not a list of accounts.
std::vector<CuentaBancaria> decodificar(const std::string& cuerpo) {
  auto j = nlohmann::json::parse(cuerpo, nullptr, false);
  if (!j.is_array()) return {};
  std::vector<CuentaBancaria> cuentas;
  for (const auto& e : j) {
    CuentaBancaria c;
    puente::LectorJson l(e);
    l.texto("id", c.id);
    l.texto("alias", c.alias);
    l.texto("canal", c.canal);
    l.texto("banco", c.banco);
    l.texto("cedula_rif", c.cedula_rif);
    l.texto("telefono", c.telefono);
    l.texto("correo_o_identificador", c.correo_o_identificador);
    l.texto("titular", c.titular);
    l.texto("sede_id", c.sede_id);
    l.logico("activo", c.activo);
    // Checked once all fields have been read. One row with a field error or no id rejects the
    // whole answer, so a partly understood list is neither stored nor shown.
    if (l.error() || c.id.empty()) return {};
    cuentas.push_back(std::move(c));
  }
  return cuentas;
}

// An empty list covers no configured cloud, a lost connection, a status other than 200 and an
// unreadable body alike. The caller then simply has nothing to store.
std::vector<CuentaBancaria> traerDeNube(App& app, const std::string& empresa, std::chrono::milliseconds limite) {
  const nube::DestinoNube d = nube::destinoDe(app);
  if (!d.configurado()) return {};
  const std::string url = d.url + "/rest/v1/empresas_cuentas_bancarias?empresa_id=eq." +
                          nube::escaparConsulta(empresa) + "&activo=eq.true";
  http::Cliente cliente(limite);
  // Read with the publishable key alone: a terminal may have no session yet.
  auto r = cliente.enviar(http::Peticion{"GET", url, nube::cabecerasNube(d, d.clave), {}});
  if (!r) {
    logf("[Cuentas] No se pudieron traer las cuentas bancarias de la nube: {}", r.error().mensaje);
    return {};
  }
  if (r->estado != 200) {
    logf("[Cuentas] La nube respondió HTTP {} al pedir las cuentas bancarias", r->estado);
    return {};
  }
  return decodificar(r->cuerpo);
}

}  // namespace

// The keys are the same ones decodificar reads, so an account written here can be read back by it.
void to_json(nlohmann::json& j, const CuentaBancaria& c) {
  j = nlohmann::json{{"id", c.id},
                     {"alias", c.alias},
                     {"canal", c.canal},
                     {"banco", c.banco},
                     {"cedula_rif", c.cedula_rif},
                     {"telefono", c.telefono},
                     {"correo_o_identificador", c.correo_o_identificador},
                     {"titular", c.titular},
                     {"sede_id", c.sede_id},
                     {"activo", c.activo}};
}

// The usual entry, with the default wait; cuentasBancarias takes the limit as an argument for
// callers that need another.
std::vector<CuentaBancaria> ObtenerCuentasBancarias(App& app) { return cuentasBancarias(app, kLimiteCuentasNube); }

std::vector<CuentaBancaria> cuentasBancarias(App& app, std::chrono::milliseconds limiteNube) {
  auto db = app.db();
  if (!db) return {};
  // If the settings row is missing or unreadable, all three texts stay empty. The local read then
  // runs with an empty branch, and the empty company stops the call before any request.
  Ajustes a;
  (void)db->consultarFila(kAjustes, {}, [&](const bd::Fila& f) { a = {f.texto(0), f.texto(1), f.texto(2)}; });

  auto cuentas = locales(*db, a.sede);
  // A single local account is enough to end here: the cloud fills an empty list and does not top
  // up a short one.
  if (!cuentas.empty()) return cuentas;
  // In this order: the breaker, no inward sync completed yet, a known company.
  if (!serviciosPos(app).allowRequest()) return cuentas;
  // Once an inward sync has completed, an empty local list is taken as the answer, and no request
  // is made on each call.
  if (!recortar(a.ultimaSyncDown).empty()) return cuentas;
  const std::string empresa = recortar(a.empresa);
  if (empresa.empty()) return cuentas;

  auto deNube = traerDeNube(app, empresa, limiteNube);
  // Each account is saved on its own, so one failed write is logged and the rest still go in. The
  // list returned below includes the one that could not be stored.
  for (const auto& c : deNube) {
    // The nine values follow the placeholders in order; activo has none, as the statement sets it
    // to 1 itself.
    auto r = db->ejecutar(kGuardarDeNube, {c.id, c.alias, c.canal, c.banco, c.cedula_rif, c.telefono,
                                           c.correo_o_identificador, c.titular, c.sede_id});
    if (!r) logf("[Cuentas] No se pudo guardar la cuenta bancaria {}: {}", c.id, r.error().mensaje);
  }
  return deNube;
}

}  // namespace tarvo::pos
