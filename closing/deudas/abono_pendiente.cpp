/*
 * Counts the payments still waiting in the outbox for a debt, and settles a debt only when there
 * are none. Both ids are escaped before the search, and the count runs on the settling transaction
 * itself.
 */
#include "closing/deudas/abono_pendiente.h"

#include <string>

#include "closing/deudas/sentencias_deudas.h"

namespace tarvo::closing::deudas {

namespace {


// Without the escape, the underscore in "a_1" would match any character; it becomes "a\_1".
std::string escaparLike(std::string_view v) {
  std::string r;
  r.reserve(v.size());
  for (char c : v) {
    if (c == '\\' || c == '%' || c == '_') r.push_back('\\');
    r.push_back(c);
  }
  return r;
}

constexpr std::string_view kSaldarDeuda =
    "UPDATE Cuentas_Por_Cobrar SET estado = 'pagado', monto_adeudado = 0 WHERE id = ? AND estado = 'pendiente'";

}  // namespace

int64_t abonosPendientes(bd::Enlace& c, std::string_view id1, std::string_view id2) {
  if (id1.empty() && id2.empty()) return 0;
  const std::string a = escaparLike(id1), b = escaparLike(id2);
  int64_t n = 0;
  auto r = c.consultarFila(kContarAbonosPendientes, {a, a, b, b}, [&](const bd::Fila& f) { n = f.entero(0); });
  return r ? n : 1;
}

bool saldarSinAbonoPendiente(bd::Pool& db, const std::string& id, std::string_view nube, std::string_view pedido) {
  auto tx = db.transaccion();
  if (!tx || abonosPendientes(*tx, nube, pedido) > 0) return false;
  // Zero rows changed means the debt was not pending, which reads as not settled.
  auto r = tx->ejecutar(kSaldarDeuda, {id});
  return r && *r > 0 && tx->confirmar().has_value();
}

}  // namespace tarvo::closing::deudas
