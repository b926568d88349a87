#pragma once
// The open local debts, as every receivables list selects them, with the
// values each list shows (the debt's when not empty, else its order's when
// not NULL, else a default).
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "core/base_datos/pool.h"

namespace tarvo {
class App;
}

namespace tarvo::closing::deudas {

struct DeudaLocal {
  std::string id, pedido_id, factura_nube_id, numero_documento;
  std::string cliente_id, nombre, cedula, telefono;
  double monto = 0;
  double total_original = 0;
  std::string fecha_venta;   // the debt's, else the order's closing, else its creation
  std::string fecha_compra;  // the debt's, else the order's creation: the debtors list's date
};

// 'pendiente', above 0.009, not before the cut-over, of this terminal's
// branch or none (every branch on an unlinked terminal); newest first by
// text. A failed query gives none. Only those of one customer id (the
// debt's, else its order's) when `cliente` is given. Read on a connection
// the caller holds, so that its reads join the caller's.
std::vector<DeudaLocal> leerDeudasAbiertas(bd::Enlace& con, const std::string& sede, const std::string* cliente);

// The same rows, each handed to `porFila` while the statement steps (the
// columns in DeudaLocal's order), for a list that needs only a few of them.
// False (logged) when the query fails; rows already handed stand.
bool recorrerDeudasAbiertas(App& app, const std::string& sede, const bd::PorFila& porFila);
namespace col_deuda {
enum : int { id, pedido_id, factura_nube_id, numero_documento, cliente_id, nombre, cedula, telefono, monto,
             total_original, fecha_venta, fecha_compra };
}

// The settings' branch, trimmed, and the session token.
struct SedeYToken {
  std::string sede, token;
};
SedeYToken sedeYToken(App& app);

// ObtenerDetalleDeudaClienteSede with the branch and token already read,
// for a payment spread over the list: no products read (null).
nlohmann::json detalleDeudaClienteSinProductos(App& app, const SedeYToken& st, const std::string& clave,
                                               const std::string& nombre);

// Starts the branch's refresh as a task of the App when it can reach the
// cloud; never awaited.
void lanzarRefrescoDeudas(App& app, const SedeYToken& st);

}  // namespace tarvo::closing::deudas
