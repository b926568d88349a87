#pragma once
// The sale document the reconciliation rebuilds from the local tables for a
// sale the cloud lacks: the sale function's form, with a synthetic line and
// synthetic payments where the order has none, and a credit block for what
// is owed. It never carries the session token.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tarvo::sync::salida {

// One order as the reconciliation reads it; missing texts are "", missing
// numbers 0.
struct PedidoLocal {
  std::string id, sedeID, usuarioID, usuarioNombre, clienteID, nombreEventual, mesaIdentificador, meseroNombre,
      clienteCedula, clienteTelefono, fechaCierre, fechaCreacion, estadoMesa;
  double total = 0, tasaBCV = 0, descuento = 0, propina = 0, saldoPendiente = 0;
};

struct LineaLocal {
  std::string productoID, nombre;
  double cantidad = 1, precio = 0;
};

struct PagoLocal {
  std::string id, tipo, referencia, alias, comprobante;
  double monto = 0;
  bool verificado = false;
};

inline constexpr const char* kPagadaEnMesa = "PAGADA_EN_MESA";

// The first `n` characters (not bytes) of UTF-8 text.
std::string primerosCaracteres(const std::string& s, std::size_t n);

// `adeudado` is the amount owed (the larger of the balance and the pending
// receivable); `fechaVenta` the sale's stamp as sent; `sedeTerminal` the
// branch of an order that has none; `uuid` draws the new ids.
nlohmann::ordered_json documentoRehecho(const PedidoLocal& p, const std::vector<LineaLocal>& lineas,
                                        const std::vector<PagoLocal>& pagos, double adeudado,
                                        const std::string& fechaVenta, const std::string& sedeTerminal,
                                        const std::function<std::string()>& uuid);

}  // namespace tarvo::sync::salida
