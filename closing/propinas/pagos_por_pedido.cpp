/*
 * Groups payments by order through an open-addressing table whose slots point into the list of
 * groups.
 */
#include "closing/propinas/pagos_por_pedido.h"

namespace tarvo::closing {

// Needs a table whose size is a power of two, for the mask, and at least one empty slot, or the
// search for an absent order would never end.
uint32_t& PagosPorPedido::ranura(std::string_view pedido, std::size_t hash) {
  const std::size_t mascara = ranuras_.size() - 1;
  for (std::size_t i = hash & mascara;; i = (i + 1) & mascara) {
    uint32_t& r = ranuras_[i];
    if (r == 0) return r;
    const Grupo& g = grupos_[r - 1];
    if (g.hash == hash && g.pedido == pedido) return r;
  }
}

// Kept at most half full, so that a probe ends soon.
void PagosPorPedido::crecer() {
  std::vector<uint32_t> antes(ranuras_.empty() ? 1024 : ranuras_.size() * 2, 0);
  ranuras_.swap(antes);
  for (uint32_t i = 0; i < grupos_.size(); ++i) ranura(grupos_[i].pedido, grupos_[i].hash) = i + 1;
}

void PagosPorPedido::anadir(std::string pedido, PropinaPagoItem pago) {
  // An order's payments usually come one after another.
  if (!grupos_.empty() && grupos_.back().pedido == pedido) {
    grupos_.back().pagos.push_back(std::move(pago));
    return;
  }
  // Growing comes before the slot is taken, since it replaces the table and would leave the
  // reference dangling. With 1024 slots, the 513th order doubles them: 513 * 2 = 1026.
  if ((grupos_.size() + 1) * 2 > ranuras_.size()) crecer();
  const std::size_t hash = std::hash<std::string_view>{}(pedido);
  uint32_t& r = ranura(pedido, hash);
  if (r == 0) {
    grupos_.push_back({std::move(pedido), hash, {}});
    r = static_cast<uint32_t>(grupos_.size());
  }
  grupos_[r - 1].pagos.push_back(std::move(pago));
}

std::vector<PropinaPagoItem>* PagosPorPedido::de(std::string_view pedido) {
  // Without groups the table may have no slots at all, which `ranura` cannot search.
  if (grupos_.empty()) return nullptr;
  const uint32_t r = ranura(pedido, std::hash<std::string_view>{}(pedido));
  return r == 0 ? nullptr : &grupos_[r - 1].pagos;
}

void PagosPorPedido::vaciar() {
  grupos_.clear();
  ranuras_.clear();
}

}  // namespace tarvo::closing
