// The payments of a month grouped by order: every order keeps its own
// payments in the order they came, however they interleave and however many
// orders push the table to grow.
#include <gtest/gtest.h>

#include <string>

#include "closing/propinas/pagos_por_pedido.h"

namespace tarvo::closing {
namespace {

std::string pedido(int i) { return "p" + std::to_string(i); }

TEST(PagosPorPedido, CadaPedidoGuardaLosSuyosEnOrdenAunqueSeIntercalen) {
  // 3,000 orders (past the first table's size): each gets one payment in a
  // first pass, then a second one in reverse order, and the multiples of 7 a
  // third right after it.
  constexpr int kPedidos = 3000;
  PagosPorPedido g;
  for (int i = 0; i < kPedidos; ++i) g.anadir(pedido(i), {pedido(i) + "a", "Efectivo USD", 1, 0});
  for (int i = kPedidos - 1; i >= 0; --i) {
    g.anadir(pedido(i), {pedido(i) + "b", "Zelle", 2, 0});
    if (i % 7 == 0) g.anadir(pedido(i), {pedido(i) + "c", "Pago Móvil", 3, 0});
  }
  EXPECT_EQ(g.pedidos(), static_cast<std::size_t>(kPedidos));
  for (int i = 0; i < kPedidos; ++i) {
    auto* p = g.de(pedido(i));
    ASSERT_NE(p, nullptr) << pedido(i);
    ASSERT_EQ(p->size(), i % 7 == 0 ? 3u : 2u) << pedido(i);
    EXPECT_EQ((*p)[0].id, pedido(i) + "a");
    EXPECT_EQ((*p)[1].id, pedido(i) + "b");
    if (i % 7 == 0) EXPECT_EQ((*p)[2].id, pedido(i) + "c");
  }
  // A prefix or an extension of a known id is another order.
  for (const char* otro : {"p", "p30000", "p1 ", ""}) EXPECT_EQ(g.de(otro), nullptr) << otro;
}

TEST(PagosPorPedido, VacioNoTieneNingunPedido) {
  PagosPorPedido g;
  EXPECT_EQ(g.de("p1"), nullptr);
  g.anadir("p1", {"x", "Zelle", 1, 0});
  ASSERT_NE(g.de("p1"), nullptr);
  g.vaciar();
  EXPECT_EQ(g.de("p1"), nullptr);
  EXPECT_EQ(g.pedidos(), 0u);
}

}  // namespace
}  // namespace tarvo::closing
