#pragma once
// The till's mirror of the branch's cloud credit invoices: one invoice at a
// time into Cuentas_Por_Cobrar (with its placeholder order and imported
// credit payment when the sale was not made here).
#include <string>

namespace tarvo {
class App;
}

namespace tarvo::closing::deudas {

// One cloud invoice as the mirror takes it; amounts in dollars.
struct FacturaDeuda {
  std::string factura_nube_id;
  std::string pedido_id;  // the sale's local order id (id_pos); empty: the cloud id
  std::string sede_id;
  std::string numero_documento;
  double total = 0;
  double saldo = 0;
  std::string cliente_id, nombre, cedula, telefono;
  std::string fecha_venta;
};

// The local debt's id, or "" when the invoice predates the cut-over (or
// nothing could be written). Never fails: a statement that fails is
// skipped. Each invoice is one write transaction, so its order, payment and
// debt stand together and two refreshes cannot both insert the same debt.
// A debt with a payment still waiting for the cloud is left as it is.
std::string guardarFacturaDeudaLocal(App& app, FacturaDeuda f);

}  // namespace tarvo::closing::deudas
