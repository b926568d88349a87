// One debtor's debts read through the customer indexes are the rows, in the
// order, that testing every debt's customer gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closing/deudas/sentencias_deudas.h"
#include "closing/tests/closing_entorno.h"

namespace tarvo::closing {
namespace {

// The customer test alone, as every debt was read before the indexes.
std::string sentenciaPorPrueba() {
  std::string s(deudas::kDeudasAbiertasDeCliente);
  // The two markers must stand in the statement in this order. What lies between them, the
  // condition that goes through the indexes, is dropped, and the text from ORDER BY on is kept, so
  // both forms sort alike and take the same three values.
  const auto desde = s.find("AND c.rowid IN");
  const auto hasta = s.find("ORDER BY");
  return s.substr(0, desde) + s.substr(hasta);
}

class DeudasDeCliente : public pruebas::EntornoClosing {
 public:
  std::vector<std::string> filas(const std::string& s, const std::string& sede, const std::string& cliente) {
    std::vector<std::string> v;
    auto r = app.db()->consultar(s, {sede, sede, cliente}, [&](const bd::Fila& f) {
      std::string t;
      // A null is written as <nulo>, so it can't pass for an empty text when two rows are
      // compared. The bar closes each column, so "a" and "b" differ from "ab" and an empty column.
      for (int c = 0; c < f.columnas(); ++c) t += (f.esNulo(c) ? std::string("<nulo>") : f.texto(c)) + "|";
      v.push_back(std::move(t));
    });
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return v;
  }
};

TEST_F(DeudasDeCliente, LosIndicesDanLasMismasDeudasQueProbarCadaUna) {
  // B stands only on debts and C only on orders, so a customer can be found through either side
  // alone, through both, or through neither. With two copies of each pair this gives 4 x 4 x 2 =
  // 32 debts.
  const std::vector<bd::Valor> clientesDeuda = {bd::Valor{}, std::string(), std::string("A"), std::string("B")};
  const std::vector<bd::Valor> clientesPedido = {bd::Valor{}, std::string(), std::string("A"), std::string("C")};
  const std::vector<std::string> sedes = {"", "S1", "S2"};
  int n = 0;
  for (const auto& cd : clientesDeuda)
    for (const auto& cp : clientesPedido)
      for (int copia = 0; copia < 2; ++copia) {
        const std::string id = "d" + std::to_string(n++);
        // The branch of the order and that of its debt are one step apart in the list, so they
        // differ in each row: for n = 0 the order has "" and the debt "S1".
        sql("INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, total, tipo, estado, "
            "fecha_creacion, fecha_cierre) VALUES (?, ?, 'u1', ?, 'Ana', 12, 'venta_rapida', 'cobrado', ?, ?)",
            {"p" + id, sedes[n % 3], cp, "2026-11-0" + std::to_string(1 + n % 9), ""});
        // The remainders mix in rows the statement may have to leave out or sort specially: zero
        // amounts, paid debts and empty dates. Dates repeat every ten rows, as for n = 1, 11, 21
        // and 31, so the order among equal dates is compared too.
        sql("INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, cliente_id, monto_adeudado, estado, sede_id, fecha_venta) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, "p" + id, cd, n % 5 == 0 ? 0.0 : 7.5, n % 7 == 0 ? "pagado" : "pendiente", sedes[(n + 1) % 3],
             n % 4 == 0 ? std::string() : "2026-11-1" + std::to_string(n % 10)});
      }
  const std::string porPrueba = sentenciaPorPrueba();
  std::size_t leidas = 0;
  // Z is on no row, and the empty customer checks that both forms treat debts without a customer
  // alike.
  for (const char* cliente : {"A", "B", "C", "", "Z"})
    for (const char* sede : {"", "S1"}) {
      SCOPED_TRACE(std::string("cliente '") + cliente + "' sede '" + sede + "'");
      const auto esperado = filas(porPrueba, sede, cliente);
      leidas += esperado.size();
      EXPECT_EQ(filas(std::string(deudas::kDeudasAbiertasDeCliente), sede, cliente), esperado);
    }
  // Two empty lists are equal as well, so without this count the comparisons could pass having
  // read nothing.
  EXPECT_GT(leidas, 20u);
}

}  // namespace
}  // namespace tarvo::closing
