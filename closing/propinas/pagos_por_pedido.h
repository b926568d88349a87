#pragma once
// A month's payments grouped by their order id, for tens of thousands of
// orders: the groups in one list and a flat table of slots, so that adding a
// payment and finding an order's touch a few contiguous entries instead of a
// node each.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "closing/propinas/reporte.h"

namespace tarvo::closing {

class PagosPorPedido {
 public:
  void anadir(std::string pedido, PropinaPagoItem pago);
  // The order's payments, or null when it has none.
  std::vector<PropinaPagoItem>* de(std::string_view pedido);
  std::size_t pedidos() const { return grupos_.size(); }
  void vaciar();

 private:
  struct Grupo {
    std::string pedido;
    std::size_t hash = 0;
    std::vector<PropinaPagoItem> pagos;
  };
  // The slot holding `pedido`, or the empty one where it would go.
  uint32_t& ranura(std::string_view pedido, std::size_t hash);
  void crecer();

  std::vector<Grupo> grupos_;
  std::vector<uint32_t> ranuras_;  // a group's index + 1; 0 is empty
};

}  // namespace tarvo::closing
